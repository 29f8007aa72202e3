// Plug-in discovery with scandir and dlopen.
#include "frontend/capture/plugin_loader.h"

#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "frontend/capture/capture_manager.h"
#include "frontend/capture/self_location.h"
#include "ridgel/ridgel_capture.h"

namespace ridgel {

namespace {

constexpr char kPrefix[] = "CapPlugin";
constexpr char kSuffix[] = ".so";
constexpr char kEntryPoint[] = "getCapPlugins";

}  // namespace

bool isCapturePluginFileName(const char* name) {
  // sizeof counts the NUL, hence the minus one: prefix is 9 and suffix 3, so the shortest name
  // that matches is "CapPlugin.so" itself, 12 characters.
  const std::size_t prefix = sizeof kPrefix - 1;
  const std::size_t suffix = sizeof kSuffix - 1;
  const std::size_t length = std::strlen(name);
  return length >= prefix + suffix && std::strncmp(name, kPrefix, prefix) == 0 &&
         std::strcmp(name + length - suffix, kSuffix) == 0;
}

int loadCapturePlugin(const std::string& path, CaptureManager& manager) {
  void* handle = dlopen(path.c_str(), RTLD_NOW);
  if (handle == nullptr) return 0;
  const auto entry = reinterpret_cast<RdGetCapPluginsFunction>(dlsym(handle, kEntryPoint));
  // The handle stays open here too, as it does for every file opened.
  if (entry == nullptr) return 0;
  int registered = 0;
  try {
    RdCaptureBase** objects = entry();
    // The list ends at a null element, and a null list registers nothing.
    for (RdCaptureBase** it = objects; it != nullptr && *it != nullptr; ++it) {
      // Only objects that addPlugin answers with 0 are counted; a refused one is skipped and the
      // loop goes on.
      if (manager.addPlugin(*it) == 0) ++registered;
    }
  } catch (...) {
    // A plug-in that throws registers what it handed over before.
  }
  return registered;
}

void loadCapturePluginsFrom(const std::string& folder, CaptureManager& manager) {
  dirent** entries = nullptr;
  // Without filter or comparator every entry comes back, "." and ".." included, and the name test
  // below does all the filtering.
  const int count = scandir(folder.c_str(), &entries, nullptr, nullptr);
  if (count < 0) return;
  for (int i = 0; i < count; ++i) {
    if (isCapturePluginFileName(entries[i]->d_name)) {
      loadCapturePlugin(folder + "/" + entries[i]->d_name, manager);
    }
  }
  // scandir allocates each entry and the array with malloc, so each entry is freed before the
  // array.
  for (int i = 0; i < count; ++i) std::free(entries[i]);
  std::free(entries);
}

void loadCapturePlugins(CaptureManager& manager) {
  // folderOf reads the path that locateLibrary just stored; its "." fallback applies only if
  // another location call replaced that path meanwhile.
  if (!locateLibrary()) return;
  loadCapturePluginsFrom(folderOf("."), manager);
}

}  // namespace ridgel
