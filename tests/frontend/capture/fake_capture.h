// A capture object for the capture manager tests: records what the host
// asks of it, answers with a chosen result and sends events on demand
// through the relays the host gave it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "frontend/capture/capture_object_base.h"

namespace ridgel::test {

class FakeCapture : public ridgel::CaptureObjectBase {
 public:
  explicit FakeCapture(const char* name, std::vector<std::string>* journal = nullptr)
      : name_(name), journal_(journal) {}

  int startResult = 0;
  int stopResult = 0;
  std::vector<std::string> started;
  std::vector<std::string> stopped;
  int initializeCalls = 0;
  int finalizeCalls = 0;
  RdCapStatusCallback status = nullptr;
  RdCapFingerCallback finger = nullptr;
  RdSensorImageCallback image = nullptr;

  // Thread-safe: callbacks may restart sensors while other threads touch.
  int startCapture(const char* id, RdCapFingerCallback f, RdSensorImageCallback i, int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    started.push_back(id);
    finger = f;
    image = i;
    return startResult;
  }
  int stopCapture(const char* id) override {
    stopped.push_back(id);
    return stopResult;
  }
  int initialize(RdCapStatusCallback s) override {
    ++initializeCalls;
    status = s;
    if (journal_ != nullptr) journal_->push_back(name_);
    if (s != nullptr) s(name_.c_str(), RD_SENSOR_PLUG);
    return 0;
  }
  int finalize() override {
    ++finalizeCalls;
    return 0;
  }
  const char* getName() override { return name_.c_str(); }

  // Sends one touch: finger down, an image of width x height, finger up.
  void touch(const char* id, int width, int height, unsigned char* pixels) {
    RdCapFingerCallback f;
    RdSensorImageCallback i;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      f = finger;
      i = image;
    }
    f(id, RD_FINGER_DOWN);
    i(id, width, height, pixels, 500, 501);
    f(id, RD_FINGER_UP);
  }

 private:
  std::string name_;
  std::vector<std::string>* journal_;
  std::mutex mutex_;
};

}  // namespace ridgel::test
