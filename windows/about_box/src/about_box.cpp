// Natives of plexidor.Corbelin: an "About ..." item in the system menu of the
// application's main window, and a flag that tells the Java side the user
// picked it. A message hook on the window's thread sets the flag; Java reads
// and clears it from its own threads, so the flag is touched only through
// interlocked operations.
#include <jni.h>
#include <stdint.h>
#include <stdio.h>
#include <windows.h>

namespace {

const char kWindowTitle[] = "Plexidor";
const char kAboutItemText[] = "About ...";
constexpr UINT kAboutItemId = 1001;
constexpr UINT kAboutItemPosition = 7;

volatile LONG g_aboutFlag = 0;
HWND g_window = nullptr;
DWORD g_windowThread = 0;
HHOOK g_hook = nullptr;

// Runs on the window's thread for every message it takes from its queue; the
// message goes on unchanged, so the window procedure sees the command too.
LRESULT CALLBACK aboutMenuHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && message != nullptr && message->message == WM_SYSCOMMAND &&
      message->wParam == kAboutItemId) {
    InterlockedExchange(&g_aboutFlag, 1);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

extern "C" {

// Adds the item to the system menu of the window titled "Plexidor" and hooks
// that window's thread. Returns the hook handle, 0 when no hook was set.
JNIEXPORT jlong JNICALL Java_plexidor_Corbelin_AboutboxmenuInserted(JNIEnv*, jobject) {
  g_window = FindWindowA(nullptr, kWindowTitle);
  HMENU systemMenu = g_window != nullptr ? GetSystemMenu(g_window, FALSE) : nullptr;
  if (systemMenu != nullptr) {
    InsertMenuA(systemMenu, kAboutItemPosition, MF_BYPOSITION | MF_STRING, kAboutItemId,
                kAboutItemText);
  } else {
    fputs("No System Menu Found", stdout);
    fflush(stdout);
  }
  g_windowThread = g_window != nullptr ? GetWindowThreadProcessId(g_window, nullptr) : 0;
  // Thread 0 would ask for a hook on every thread of the desktop.
  g_hook = g_windowThread != 0
               ? SetWindowsHookExW(WH_GETMESSAGE, aboutMenuHook, nullptr, g_windowThread)
               : nullptr;
  return static_cast<jlong>(reinterpret_cast<intptr_t>(g_hook));
}

JNIEXPORT jboolean JNICALL Java_plexidor_Corbelin_AboutFlagGet(JNIEnv*, jobject) {
  return InterlockedCompareExchange(&g_aboutFlag, 0, 0) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_plexidor_Corbelin_AboutFlagSet(JNIEnv*, jobject) {
  InterlockedExchange(&g_aboutFlag, 0);
  return JNI_FALSE;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
