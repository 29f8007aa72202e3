// The capture manager: the registry of capture objects by name, the "File"
// device, routing of sensor ids, and the recording of the application's
// callbacks. One per process, made by the first RdCapInitialize or
// RdCapAddPlugin (with plug-in discovery) and never destroyed.
//
// Initialising and finalising run on one thread at a time, the capture
// lifecycle's runner. The registry and the initialised flag are not
// otherwise guarded: applications add, start, stop and load from one
// thread at a time, and not while another thread initialises. Capture
// objects call the relays from any thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/capture/capture_file.h"
#include "ridgel/ridgel_capture.h"

namespace ridgel {

class CaptureManager {
 public:
  // The manager, or null before the first RdCapInitialize / RdCapAddPlugin.
  static CaptureManager* instance();
  // The manager, made (and published before plug-in discovery) when missing.
  static CaptureManager& obtain();

  // Registers object under its name, replacing an earlier object of that
  // name; initialises it at once while capture is initialised. 0, or -5 for
  // a null object or one without a name.
  int addPlugin(RdCaptureBase* object);

  // Makes a new "File" device for images up to 1280 x 1280 and registers it.
  void addFileDevice();

  // Stores status as the application's and initialises every object;
  // nothing when already initialised.
  void initializeAll(RdCapStatusCallback status);
  // Finalises every object; nothing when not initialised. An object that
  // refuses because this is one of its own threads is kept for
  // finalizeRefused, to be called from another thread.
  void finalizeAll();
  // Finalises the objects kept by finalizeAll; those refusing again stay.
  void finalizeRefused();
  bool hasRefusedFinalize() const { return !refused_.empty(); }

  // Public codes: -5 id longer than 11 characters, -204 no object for the
  // id's first 4 characters, else the object's result mapped.
  int startCapture(const char* idSensor, RdCapFingerCallback finger, RdCapImageCallback image);
  // As startCapture; -107 when called from inside an application callback
  // while a relay of that sensor waits for the callback to end.
  int stopCapture(const char* idSensor);
  // -2 when the manager's "File" device is missing or no longer registered.
  int loadImageFromFile(const char* path, int res);

  bool initialized() const { return initialized_; }

  // Tests only: forgets the manager and clears the relays' state, as if no
  // capture call had been made. Registered objects are not touched.
  static void TEST_discard();

 private:
  CaptureManager() = default;
  RdCaptureBase* route(const char* idSensor) const;

  std::map<std::string, RdCaptureBase*> registry_;
  bool initialized_ = false;
  std::vector<RdCaptureBase*> refused_;
  RdCaptureFile* fileDevice_ = nullptr;
  // Every "File" device made; a replaced one may still be delivering an
  // image on the caller's thread, so none is deleted.
  std::vector<std::unique_ptr<RdCaptureFile>> fileDevices_;
};

}  // namespace ridgel
