// The "File" device: BMP files in, image callbacks out.
#include "frontend/capture/capture_file.h"

#include <cstdlib>
#include <fstream>
#include <memory>

#include "features/image/image_format.h"
#include "frontend/capture/bmp_reader.h"

namespace ridgel {

namespace {

// Implements a capture device that delivers BMP files as images. startCapture stores the finger
// and image callbacks, and stopCapture clears them. loadImage reads a grey BMP, checks it against
// the device's size limits and passes it to the stored image callback, so it only delivers after
// startCapture. A process-wide counter tracks how many devices exist.
std::atomic<int> liveDevices{0};

// -1 asks for the file's resolution, rounded to the nearest value, so 499.6 dpi becomes 500. An
// explicit value, or a file with no resolution, is passed through unchanged.
int resolutionFrom(int requested, float fromFile) {
  if (requested != -1 || fromFile == 0.0f) return requested;
  return static_cast<int>(fromFile + 0.5f);
}

}  // namespace

RdCaptureFile::RdCaptureFile(int maxWidth, int maxHeight) : maxWidth_(maxWidth), maxHeight_(maxHeight) {
  ++liveDevices;
}

RdCaptureFile::~RdCaptureFile() { --liveDevices; }

int RdCaptureFile::TEST_liveDevices() { return liveDevices.load(); }

int RdCaptureFile::startCapture(const char*, RdCapFingerCallback finger, RdSensorImageCallback image, int) {
  finger_ = finger;
  image_ = image;
  return RD_CAP_OK;
}

int RdCaptureFile::stopCapture(const char*) {
  finger_ = nullptr;
  image_ = nullptr;
  return RD_CAP_OK;
}

int RdCaptureFile::initialize(RdCapStatusCallback status) {
  if (status == nullptr) return RD_CAP_FAILED;
  status(name_, RD_SENSOR_PLUG);
  return RD_CAP_OK;
}

int RdCaptureFile::loadImage(const char* path, int resX, int resY) {
  if (path == nullptr) return RD_CAP_NO_FILE_NAME;
  std::ifstream file(path, std::ios::binary);
  if (!file) return RD_CAP_FAILED;
  const int type = detectImageFormat(file);
  // The stream state is cleared and the stream rewound after format detection, so readBmp starts
  // at byte 0 whatever the detection left behind.
  file.clear();
  file.seekg(0);
  if (type != kImageBmp) return RD_CAP_NOT_SUPPORTED;

  unsigned char* raw = nullptr;
  int width = 0, height = 0;
  float xDpi = 0, yDpi = 0;
  const int rc = readBmp(file, BmpPixelMode::kGrey, &raw, &width, &height, &xDpi, &yDpi);
  if (rc == kBmpOutOfMemory) return RD_CAP_OUT_OF_MEMORY;
  if (rc != kBmpReadOk) return RD_CAP_FAILED;
  // Owning the malloc buffer here frees it on every later return, including the size-limit
  // failure.
  const std::unique_ptr<unsigned char, decltype(&std::free)> pixels(raw, &std::free);
  // -1 means no limit in that dimension.
  if ((maxWidth_ != -1 && width > maxWidth_) || (maxHeight_ != -1 && height > maxHeight_)) {
    return RD_CAP_FAILED;
  }
  resX = resolutionFrom(resX, xDpi);
  resY = resolutionFrom(resY, yDpi);
  file.close();
  // Copied first: the callback may stop this device or load another file.
  const RdSensorImageCallback image = image_.load();
  if (image == nullptr) return RD_CAP_NOT_CAPTURING;
  image(name_, width, height, pixels.get(), resX, resY);
  return RD_CAP_OK;
}

}  // namespace ridgel
