// The built-in "File" capture device: turns BMP files into the image events
// a reader would send, on the caller's thread.
#pragma once

#include <atomic>

#include "frontend/capture/capture_object_base.h"

namespace ridgel {

class RdCaptureFile : public CaptureObjectBase {
 public:
  // -1 for either maximum means no limit.
  RdCaptureFile(int maxWidth, int maxHeight);
  ~RdCaptureFile() override;
  RdCaptureFile(const RdCaptureFile&) = delete;
  RdCaptureFile& operator=(const RdCaptureFile&) = delete;

  // Tests only: devices made and not yet destroyed.
  static int TEST_liveDevices();

  void setMaximumSize(int maxWidth, int maxHeight) {
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
  }

  // Reads the BMP file at path as grey and hands it to the recorded image
  // callback before returning. resX / resY of -1 take the file's resolution
  // (rounded), or stay -1 when the file gives none. Returns 0; -14 no path;
  // -1 the file cannot be opened or read, or is larger than the maxima; -6
  // not a BMP file; -2 out of memory; -12 no image callback recorded.
  int loadImage(const char* path, int resX, int resY);

  int startCapture(const char* idSensor, RdCapFingerCallback finger, RdSensorImageCallback image,
                   int reserved) override;
  int stopCapture(const char* idSensor) override;
  // Sends ("File", RD_SENSOR_PLUG) at once, on the calling thread.
  int initialize(RdCapStatusCallback status) override;
  int finalize() override { return RD_CAP_OK; }
  const char* getName() override { return name_; }

 private:
  char name_[8] = {'F', 'i', 'l', 'e', 0, 0, 0, 0};
  int maxWidth_;
  int maxHeight_;
  // Atomic: one thread may start or stop the device while another loads.
  std::atomic<RdSensorImageCallback> image_{nullptr};
  std::atomic<RdCapFingerCallback> finger_{nullptr};
};

}  // namespace ridgel
