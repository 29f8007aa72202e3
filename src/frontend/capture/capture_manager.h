// The capture manager: the registry of capture objects by name, the "File"
// device, routing of sensor ids, and the recording of the application's
// callbacks. One per process, made by the first RdCapInitialize or
// RdCapAddPlugin (with plug-in discovery) and never destroyed.
//
// Initialising and finalising run on one thread at a time, the capture
// lifecycle's runner, which may be a thread of the library finishing what
// a callback asked for. The registry, the "File" device and the
// initialised flag are read and written under a short lock of the
// manager's own, never held while an object or the application is called;
// the other capture exports first wait, on application threads, for the
// runner's queued work (CaptureLifecycle::awaitQueuedWork). Capture objects
// call the relays from any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/capture/capture_file.h"
#include "ridgel/ridgel_capture.h"

namespace ridgel {

class CaptureManager {
 public:
  // The manager, or null before the first RdCapInitialize / RdCapAddPlugin.
  static CaptureManager* instance();
  // The manager, made with plug-in discovery when missing. It is made once
  // however many threads ask at the same time, and published only once
  // discovery has registered the plug-ins' objects: other threads wait
  // for it meanwhile.
  static CaptureManager& obtain();
  // True on the thread making the manager, while plug-in discovery runs: a
  // capture call nested in it must not wait for a runner on another
  // thread, which may itself wait in obtain() for discovery to end.
  static bool beingMadeOnThisThread();

  // Registers object under its name, replacing an earlier object of that
  // name; initialises it at once while capture is initialised. 0, or -5 for
  // a null object or one without a name.
  int addPlugin(RdCaptureBase* object);

  // Makes a new "File" device for images up to 1280 x 1280 and registers it,
  // initialising it while capture is initialised. The device it replaces
  // is destroyed once no load runs on it any more.
  void addFileDevice();

  // Stores status as the application's and initialises every object, also
  // those added while it runs; nothing when already initialised.
  void initializeAll(RdCapStatusCallback status);
  // Finalises every object; nothing when not initialised. An object that
  // refuses because this is one of its own threads is kept for
  // finalizeRefused, to be called from another thread.
  void finalizeAll();
  // Finalises the objects kept by finalizeAll; those refusing again stay.
  void finalizeRefused();
  // Runner only.
  bool hasRefusedFinalize() const { return !refused_.empty(); }

  // Public codes: -5 id longer than 11 characters, -204 no object for the
  // id's first 4 characters, else the object's result mapped.
  int startCapture(const char* idSensor, RdCapFingerCallback finger, RdCapImageCallback image);
  // As startCapture; -107 when called from inside an application callback
  // while a relay of that sensor waits for the callback to end.
  int stopCapture(const char* idSensor);
  // -2 when the manager's "File" device is missing or no longer registered;
  // -107 when the image relay dropped the image (capture is being stopped,
  // or "File" has no place in the full sensor table); else the device's
  // result mapped.
  int loadImageFromFile(const char* path, int res);

  bool initialized() const;

  // Tests only: forgets the manager and clears the relays' state, as if no
  // capture call had been made. Registered objects are not touched.
  static void TEST_discard();

 private:
  // A registered object. Those of plug-ins and of the application are not
  // owned (the deleter does nothing); "File" devices are, and live while
  // registered, kept as the manager's device, or in use by a call.
  using ObjectRef = std::shared_ptr<RdCaptureBase>;

  CaptureManager() = default;
  // Registers object under name; the object it replaces is handed back, to
  // be released once mutex_ is. mutex_ held.
  ObjectRef registerLocked(const char* name, ObjectRef object);
  // The object for a sensor id's first 4 characters, or null.
  ObjectRef route(const char* idSensor) const;
  // The registered object after the name given (the first one when first
  // is set), in ascending order of name; null after the last.
  ObjectRef nextObject(bool first, std::string* name) const;

  mutable std::mutex mutex_;
  std::map<std::string, ObjectRef> registry_;
  bool initialized_ = false;
  std::shared_ptr<RdCaptureFile> fileDevice_;
  // Objects whose finalize was refused; runner only.
  std::vector<ObjectRef> refused_;
};

}  // namespace ridgel
