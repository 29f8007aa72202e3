// The capture plug-in of the Java binding test, loaded from the test's
// library folder as CapPluginJavaTest.so. Its one object "JvTs":
//   initialize  reports "JvTs00" on the caller's thread, then "JvTs01" from
//               a thread of its own;
//   startCapture  sends finger down, a 400 x 300 image (pixel (x, y) holds
//               (x + 3y) mod 256) and finger up from a capture thread.
#include <string>
#include <thread>
#include <vector>

#include "frontend/capture/capture_object_base.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class JavaTestCapture : public ridgel::CaptureObjectBase {
 public:
  ~JavaTestCapture() override { joinAll(); }

  int startCapture(const char* idSensor, RdCapFingerCallback finger, RdSensorImageCallback image,
                   int) override {
    joinAll();
    const std::string id(idSensor);
    threads_.emplace_back([id, finger, image] {
      std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = (x + 3 * y) & 0xff;
      }
      finger(id.c_str(), RD_FINGER_DOWN);
      image(id.c_str(), kWidth, kHeight, pixels.data(), 500, 500);
      finger(id.c_str(), RD_FINGER_UP);
    });
    return RD_CAP_OK;
  }
  int stopCapture(const char*) override {
    joinAll();
    return RD_CAP_OK;
  }
  int initialize(RdCapStatusCallback status) override {
    joinAll();
    status("JvTs00", RD_SENSOR_PLUG);
    threads_.emplace_back([status] { status("JvTs01", RD_SENSOR_PLUG); });
    return RD_CAP_OK;
  }
  int finalize() override {
    joinAll();
    return RD_CAP_OK;
  }
  const char* getName() override { return "JvTs"; }

 private:
  void joinAll() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  std::vector<std::thread> threads_;
};

JavaTestCapture object;
RdCaptureBase* objects[] = {&object, nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) RdCaptureBase** getCapPlugins() { return objects; }
