// Discovery of capture plug-ins: shared objects beside the library whose
// file names begin with "CapPlugin" and end with ".so".
#pragma once

#include <string>

namespace ridgel {

class CaptureManager;

// True for a file name that begins with "CapPlugin" and ends with ".so".
bool isCapturePluginFileName(const char* name);

// Loads every capture plug-in in the library's own folder and registers its
// objects with manager. Nothing is loaded when the library's file cannot be
// located (never from the current folder).
void loadCapturePlugins(CaptureManager& manager);

// Loads the plug-ins of folder, in directory order. A folder that cannot be
// listed loads nothing.
void loadCapturePluginsFrom(const std::string& folder, CaptureManager& manager);

// Opens one plug-in file (all symbols bound at once) and registers the
// objects its getCapPlugins returns. Files that do not open, lack the entry
// point or throw are skipped; objects without a name are skipped. Opened
// files stay loaded. Returns the number of objects registered.
int loadCapturePlugin(const std::string& path, CaptureManager& manager);

}  // namespace ridgel
