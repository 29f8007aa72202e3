// A capture object with threads of its own, as the readers' objects have:
// initialize starts a polling thread that reports its sensor ("Poll1", 21)
// again and again; startCapture starts a capture thread that sends touches
// (finger down, a 4 x 4 image, finger up) again and again; both pause
// between rounds (200 us unless the constructor says). finalize ends
// and joins both; it refuses on either thread (-10), as stopCapture does on
// the capture thread. initialize answers -7 while initialised and finalize
// -9 while not: the host never asks for either, and refusals() counts them.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "frontend/capture/capture_object_base.h"

namespace ridgel::test {

class PollingCapture : public ridgel::CaptureObjectBase {
 public:
  explicit PollingCapture(std::chrono::microseconds pause = std::chrono::microseconds(200)) : pause_(pause) {}
  ~PollingCapture() override { stopThreads(); }

  int initialize(RdCapStatusCallback status) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (poller_.joinable()) return refuse(RD_CAP_ALREADY_INITIALIZED);
    ++initializeCalls_;
    stopPolling_ = false;
    poller_ = startThread([this, status] {
      while (!stopPolling_) {
        if (status != nullptr) status("Poll1", RD_SENSOR_PLUG);
        pause();
      }
    });
    return 0;
  }

  int finalize() override {
    if (onOwnThread) return RD_CAP_FROM_CAPTURE_THREAD;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!poller_.joinable()) return refuse(RD_CAP_NOT_INITIALIZED);
      ++finalizeCalls_;
    }
    stopThreads();
    return 0;
  }

  int startCapture(const char*, RdCapFingerCallback finger, RdSensorImageCallback image, int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (capturer_.joinable()) return RD_CAP_ALREADY_CAPTURING;
    stopCapturing_ = false;
    capturer_ = startThread([this, finger, image] {
      unsigned char pixels[16] = {};
      while (!stopCapturing_) {
        finger("Poll1", RD_FINGER_DOWN);
        image("Poll1", 4, 4, pixels, 500, 500);
        finger("Poll1", RD_FINGER_UP);
        pause();
      }
    });
    return 0;
  }

  int stopCapture(const char*) override {
    if (onOwnThread) return RD_CAP_FROM_CAPTURE_THREAD;
    stopCapturing_ = true;
    std::thread capturer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      capturer.swap(capturer_);
    }
    if (capturer.joinable()) capturer.join();
    return 0;
  }

  const char* getName() override { return "Poll"; }

  // Threads of this object that have started and not yet ended.
  int liveThreads() const { return liveThreads_.load(); }
  int initializeCalls() const { return initializeCalls_.load(); }
  int finalizeCalls() const { return finalizeCalls_.load(); }
  int refusals() const { return refusals_.load(); }

 private:
  template <typename Body>
  std::thread startThread(Body body) {
    ++liveThreads_;
    return std::thread([this, body] {
      onOwnThread = true;
      body();
      --liveThreads_;
    });
  }

  void pause() const { std::this_thread::sleep_for(pause_); }

  int refuse(int code) {
    ++refusals_;
    return code;
  }

  void stopThreads() {
    stopPolling_ = true;
    stopCapturing_ = true;
    std::thread poller;
    std::thread capturer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      poller.swap(poller_);
      capturer.swap(capturer_);
    }
    if (poller.joinable()) poller.join();
    if (capturer.joinable()) capturer.join();
  }

  static inline thread_local bool onOwnThread = false;
  const std::chrono::microseconds pause_;
  std::mutex mutex_;
  std::thread poller_;
  std::thread capturer_;
  std::atomic<bool> stopPolling_{false};
  std::atomic<bool> stopCapturing_{false};
  std::atomic<int> liveThreads_{0};
  std::atomic<int> initializeCalls_{0};
  std::atomic<int> finalizeCalls_{0};
  std::atomic<int> refusals_{0};
};

}  // namespace ridgel::test
