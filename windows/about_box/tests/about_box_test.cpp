// Drives Corbelinx64.dll as the Java side would: the natives looked up by
// name and called from the main thread, while a window titled "Plexidor"
// runs its message loop on a thread of its own, as a Java toolkit's window
// does. Needs a display (run under Xvfb).
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <jni.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "test_cases.h"

namespace {

typedef jlong(JNICALL* InsertMethod)(JNIEnv*, jobject);
typedef jboolean(JNICALL* FlagMethod)(JNIEnv*, jobject);

constexpr UINT kAboutItemId = 1001;
// How long the test waits for the window's thread: far longer than even a
// loaded machine (or a wine prefix starting its desktop) needs.
constexpr DWORD kWaitLimitMs = 60000;

HMODULE g_dll;
InsertMethod g_aboutboxmenuInserted;
FlagMethod g_aboutFlagGet;
FlagMethod g_aboutFlagSet;

bool loadDll() {
  g_dll = LoadLibraryA("Corbelinx64.dll");
  if (g_dll == nullptr) return false;
  g_aboutboxmenuInserted = reinterpret_cast<InsertMethod>(reinterpret_cast<void*>(
      GetProcAddress(g_dll, "Java_plexidor_Corbelin_AboutboxmenuInserted")));
  g_aboutFlagGet = reinterpret_cast<FlagMethod>(
      reinterpret_cast<void*>(GetProcAddress(g_dll, "Java_plexidor_Corbelin_AboutFlagGet")));
  g_aboutFlagSet = reinterpret_cast<FlagMethod>(
      reinterpret_cast<void*>(GetProcAddress(g_dll, "Java_plexidor_Corbelin_AboutFlagSet")));
  return g_aboutboxmenuInserted && g_aboutFlagGet && g_aboutFlagSet;
}

bool flag() { return g_aboutFlagGet(nullptr, nullptr) != JNI_FALSE; }

// Calls AboutboxmenuInserted and returns what it printed to standard output.
std::string insertCapturingOutput(jlong* hook) {
  char path[MAX_PATH];
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  GetTempFileNameA(folder, "abx", 0, path);
  fflush(stdout);
  int saved = _dup(1);
  int file = _open(path, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
  _dup2(file, 1);
  *hook = g_aboutboxmenuInserted(nullptr, nullptr);
  fflush(stdout);
  _dup2(saved, 1);
  _close(saved);

  std::string printed;
  char buffer[256];
  _lseek(file, 0, SEEK_SET);
  for (int n; (n = _read(file, buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
  _close(file);
  DeleteFileA(path);
  return printed;
}

// The "Plexidor" window and the thread that owns it.
class PlexidorWindow {
 public:
  PlexidorWindow() {
    created_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    commandSeen_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, run, this, 0, &threadId_);
    WaitForSingleObject(created_, kWaitLimitMs);
  }
  ~PlexidorWindow() {
    if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread_, kWaitLimitMs);
    CloseHandle(thread_);
    CloseHandle(created_);
    CloseHandle(commandSeen_);
  }

  HWND handle() const { return window_; }
  DWORD threadId() const { return threadId_; }

  // Posts a system command and waits until the window procedure has it.
  bool pick(WPARAM command) {
    PostMessageA(window_, WM_SYSCOMMAND, command, 0);
    return WaitForSingleObject(commandSeen_, kWaitLimitMs) == WAIT_OBJECT_0 &&
           lastCommand_ == command;
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PlexidorWindow* self =
        reinterpret_cast<PlexidorWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_SYSCOMMAND && wParam < 0xF000) {
      self->lastCommand_ = wParam;
      SetEvent(self->commandSeen_);
      return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
  }

  static DWORD WINAPI run(void* argument) {
    PlexidorWindow* self = static_cast<PlexidorWindow*>(argument);
    WNDCLASSA type = {};
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = "PlexidorTestFrame";
    RegisterClassA(&type);
    self->window_ = CreateWindowA("PlexidorTestFrame", "Plexidor", WS_OVERLAPPEDWINDOW, 0, 0, 320,
                                  240, nullptr, nullptr, type.hInstance, nullptr);
    if (self->window_ != nullptr) {
      SetWindowLongPtrA(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    SetEvent(self->created_);
    MSG message;
    while (self->window_ != nullptr && GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    return 0;
  }

  HANDLE created_, commandSeen_, thread_;
  DWORD threadId_ = 0;
  HWND window_ = nullptr;
  volatile WPARAM lastCommand_ = 0;
};

void withoutWindowPrintsNoMenuAndSetsNoHook() {
  jlong hook = -1;
  std::string printed = insertCapturingOutput(&hook);
  CHECK_STREQ("No System Menu Found", printed.c_str());
  CHECK_EQ(0, hook);
  CHECK(!flag());
}

void itemInsertedAndPickSetsFlag() {
  PlexidorWindow window;
  if (window.handle() == nullptr) return CHECK(window.handle() != nullptr);

  jlong hook = -1;
  std::string printed = insertCapturingOutput(&hook);
  CHECK_STREQ("", printed.c_str());
  CHECK(hook != 0);

  HMENU menu = GetSystemMenu(window.handle(), FALSE);
  char text[64] = {};
  CHECK(GetMenuStringA(menu, kAboutItemId, text, sizeof text, MF_BYCOMMAND) > 0);
  CHECK_STREQ("About ...", text);
  int count = GetMenuItemCount(menu);
  CHECK_EQ(kAboutItemId, GetMenuItemID(menu, count > 7 ? 7 : count - 1));

  // Another system command leaves the flag alone; the item's command sets it
  // and still reaches the window procedure.
  CHECK(window.pick(1002));
  CHECK(!flag());
  CHECK(window.pick(kAboutItemId));
  CHECK(flag());
  CHECK(flag());  // reading does not clear it
  CHECK_EQ(JNI_FALSE, g_aboutFlagSet(nullptr, nullptr));
  CHECK(!flag());
  CHECK(window.pick(1002));
  CHECK(!flag());
  CHECK(window.pick(kAboutItemId));
  CHECK(flag());
  g_aboutFlagSet(nullptr, nullptr);
}

}  // namespace

int main() {
  if (!loadDll()) {
    printf("Corbelinx64.dll or its natives not found\n");
    return 1;
  }
  const testing_support::TestCase cases[] = {
      {"withoutWindowPrintsNoMenuAndSetsNoHook", withoutWindowPrintsNoMenuAndSetsNoHook},
      {"itemInsertedAndPickSetsFlag", itemInsertedAndPickSetsFlag},
  };
  return testing_support::runTestCases("about_box", cases, sizeof cases / sizeof cases[0]);
}
