// A simulated Hlv scanner for the fake libusb: it answers the probe and
// start-up commands and every image request with one reply (leading bytes,
// then 320 x 480 pixels with or without a finger), sent in chunks. Requests
// past the queued frames get blank replies.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "fake_libusb.h"

namespace plugintest {

class HlvSimulator : public fakeusb::DeviceModel {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 480;

  // extra is the number of 0x77 bytes before an image's pixels; chunk is the most bytes any one
  // read returns.
  HlvSimulator(int extra, int chunk) : extra_(extra), chunk_(chunk) {}

  void queueFrames(const std::vector<bool>& fingers) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.insert(frames_.end(), fingers.begin(), fingers.end());
  }
  // Each of the next count image-request writes (0x6A) is logged and times out without replacing
  // the pending reply.
  void timeOutRequestWrites(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    requestTimeouts_ = count;
  }
  void silenceProbe() {
    std::lock_guard<std::mutex> lock(mutex_);
    silentProbe_ = true;
  }
  void failReads() {
    std::lock_guard<std::mutex> lock(mutex_);
    failReads_ = true;
  }
  int framesLeft() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(frames_.size());
  }
  // Image requests that found no queued frame: the first one means the
  // driver has finished with every queued frame.
  int requestsPastQueue() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requestsPastQueue_;
  }
  // Every command written, in order.
  std::vector<std::vector<uint8_t>> commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  int probeWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    return probes_;
  }

  static std::vector<uint8_t> fingerPixels() {
    std::vector<uint8_t> p(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        p[static_cast<size_t>(y) * kWidth + x] =
            static_cast<uint8_t>(((x + y) / 4) % 2 == 0 ? 20 + y % 9 : 220 - x % 11);
      }
    }
    return p;
  }

  int transfer(fakeusb::Kind kind, int, const uint8_t* out, uint8_t* in, int size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind == fakeusb::Kind::BulkWrite) {
      // Assumes a write of at least one byte; the first byte is taken as the command.
      if (out[0] == 0x6A && requestTimeouts_ > 0) {
        --requestTimeouts_;
        commands_.emplace_back(out, out + size);
        return fakeusb::kTimeout;
      }
      commands_.emplace_back(out, out + size);
      if (out[0] == 0xE0) ++probes_;
      // Any new command drops whatever part of the previous reply is still unread.
      startReply(out[0]);
      return size;
    }
    if (kind != fakeusb::Kind::BulkRead) return fakeusb::kProtocolError;
    if (failReads_) return fakeusb::kIoError;
    if (pending_.empty()) return fakeusb::kTimeout;
    // A read returns the smallest of what remains, chunk_ and size. With extra 10 and chunk 4096,
    // an image reply of 153610 bytes takes 37 full reads and a final read of 2058 bytes.
    int n = static_cast<int>(pending_.size()) - sent_;
    if (n > chunk_) n = chunk_;
    if (n > size) n = size;
    std::memcpy(in, pending_.data() + sent_, static_cast<size_t>(n));
    sent_ += n;
    // Once the reply is fully sent, later reads time out until the next command.
    if (sent_ == static_cast<int>(pending_.size())) pending_.clear();
    return n;
  }

 private:
  void startReply(uint8_t command) {
    pending_.clear();
    sent_ = 0;
    if (command == 0xE0) {
      // A silenced probe leaves pending_ empty, so the probe's reads time out.
      if (!silentProbe_) pending_.assign(64, 0x11);
    } else if (command == 0x6C || command == 0x50) {
      pending_.assign(512, 0x22);
    } else if (command == 0xFE || command == 0x6A) {
      // 0xFE always gets a blank image and leaves the queue alone; only 0x6A consumes queued
      // frames. Other commands leave no reply.
      bool finger = false;
      if (command == 0x6A && !frames_.empty()) {
        finger = frames_.front();
        frames_.pop_front();
      } else if (command == 0x6A) {
        ++requestsPastQueue_;
      }
      pending_.assign(static_cast<size_t>(extra_), 0x77);
      if (finger) {
        const std::vector<uint8_t> p = fingerPixels();
        pending_.insert(pending_.end(), p.begin(), p.end());
      } else {
        pending_.insert(pending_.end(), static_cast<size_t>(kWidth) * kHeight, 200);
      }
    }
  }

  std::mutex mutex_;
  const int extra_;
  const int chunk_;
  std::deque<bool> frames_;
  std::vector<uint8_t> pending_;
  int sent_ = 0;
  int requestTimeouts_ = 0;
  int probes_ = 0;
  int requestsPastQueue_ = 0;
  bool silentProbe_ = false;
  bool failReads_ = false;
  std::vector<std::vector<uint8_t>> commands_;
};

}  // namespace plugintest
