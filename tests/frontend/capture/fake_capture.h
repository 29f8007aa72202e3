// A capture object for the capture manager tests: records what the host
// asks of it, answers with a chosen result and sends events on demand
// through the relays the host gave it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ridgel/ridgel_capture.h"

namespace ridgel::test {

class FakeCapture : public RdCaptureBase {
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

  int startCapture(const char* id, RdCapFingerCallback f, RdSensorImageCallback i, int) override {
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
    finger(id, RD_FINGER_DOWN);
    image(id, width, height, pixels, 500, 501);
    finger(id, RD_FINGER_UP);
  }

  int getSensorInfo(const char*, const char**) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved8(const char*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved9(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved10(const char*, void*) override { return RD_CAP_NOT_SUPPORTED; }
  int setSensorOption(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int getSensorOption(const char*, unsigned char*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved13(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved14(const char*, void*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved15(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved16(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved17(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved18(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved19(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved20(const char*, void*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved21(const char*, unsigned char, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved22(const char*, void*, void*) override { return RD_CAP_NOT_SUPPORTED; }

 private:
  std::string name_;
  std::vector<std::string>* journal_;
};

}  // namespace ridgel::test
