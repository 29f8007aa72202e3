// The simulated UpekTS reader.
#include "support/upekts_simulator.h"

#include <cstring>

#include "support/driver_helpers.h"
#include "upekts/upekts_protocol.h"

namespace plugintest {

void UpekTsSimulator::queueStatuses(const std::vector<int>& statuses) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Appends to any statuses not yet used; each poll takes one from the front.
  statuses_.insert(statuses_.end(), statuses.begin(), statuses.end());
}

void UpekTsSimulator::setImage(std::vector<uint8_t> image) {
  std::lock_guard<std::mutex> lock(mutex_);
  image_ = std::move(image);
}

void UpekTsSimulator::corruptNextReply() {
  std::lock_guard<std::mutex> lock(mutex_);
  corruptNext_ = true;
}

void UpekTsSimulator::keepAliveBeforeNextReply() {
  std::lock_guard<std::mutex> lock(mutex_);
  keepAliveNext_ = true;
}

int UpekTsSimulator::keepAliveAnswers() {
  std::lock_guard<std::mutex> lock(mutex_);
  return keepAliveAnswers_;
}

// Callers must hold mutex_, as transfer does when it calls this directly or through answerCommand.
void UpekTsSimulator::queueFrame(uint8_t type, uint8_t flags, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame =
      upekts::buildFrame(type, flags, payload.data(), static_cast<int>(payload.size()));
  if (corruptNext_) {
    // Flipping bits of the last byte breaks the trailing checksum. The flag is cleared, so only
    // one frame is corrupted.
    frame.back() ^= 0x55;
    corruptNext_ = false;
  }
  // A frame is split into a first chunk of up to 64 bytes and one chunk with the rest, and each
  // read returns one chunk. A 200-byte payload makes a 209-byte frame, which becomes chunks of 64
  // and 145.
  const size_t first = frame.size() < 64 ? frame.size() : 64;
  chunks_.emplace_back(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(first));
  if (frame.size() > first)
    chunks_.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(first), frame.end());
}

void UpekTsSimulator::answerCommand(uint8_t flags, uint8_t subcode) {
  if (keepAliveNext_) {
    // The keep-alive frame is queued ahead of the reply, so the driver reads it first.
    queueFrame(upekts::kTypeKeepAlive, 0, {});
    keepAliveNext_ = false;
  }
  std::vector<uint8_t> data;
  uint8_t replySubcode = subcode;
  if (subcode == upekts::kSubArm) {
    replySubcode = 0;
  } else if (subcode == upekts::kSubPoll) {
    // A poll with no status queued answers 11.
    int status = 11;
    if (!statuses_.empty()) {
      status = statuses_.front();
      statuses_.pop_front();
    }
    // An image poll is answered as an image reply: the prefix, then the set image bytes. Any other
    // status goes in byte 5 of 14 zero bytes.
    if (status == kImageStatus) {
      replySubcode = upekts::kSubImage;
      data.assign(std::begin(upekts::kImagePrefix), std::end(upekts::kImagePrefix));
      data.insert(data.end(), image_.begin(), image_.end());
    } else {
      data.assign(14, 0);
      data[5] = static_cast<uint8_t>(status);
    }
  }
  // Subcodes other than arm and poll are echoed back with empty data. The reply carries the
  // command's high flags nibble, so its sequence matches the command's.
  const std::vector<uint8_t> payload =
      upekts::buildCommandPayload(replySubcode, data.data(), static_cast<int>(data.size()));
  queueFrame(upekts::kTypeCommand, flags, payload);
}

int UpekTsSimulator::transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
                              int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A control request on 12 queues the open answer and succeeds for any size.
  if (kind == fakeusb::Kind::Control && endpoint == 12) {
    queueFrame(upekts::kTypeOpenAnswer, 0, {0x00});
    return size;
  }
  if (kind == fakeusb::Kind::BulkWrite && endpoint == 2) {
    // Writes shorter than 9 bytes or without the magic are accepted and get no answer.
    if (size < 9 || std::memcmp(out, upekts::kMagic, 4) != 0) return size;
    const uint8_t type = out[4];
    if (type == upekts::kTypeOpen) queueFrame(upekts::kTypeOpenDone, 0, {});
    if (type == upekts::kTypeClose) queueFrame(upekts::kTypeReady, 0, {});
    if (type == upekts::kTypeKeepAliveAnswer) ++keepAliveAnswers_;
    // A command's subcode sits at byte 12, so only writes of 13 bytes or more are answered. The
    // high nibble of byte 5 goes back as the reply flags.
    if (type == upekts::kTypeCommand && size >= 13) answerCommand(out[5] & 0xF0, out[12]);
    return size;
  }
  if (kind == fakeusb::Kind::BulkRead && endpoint == 0x81) {
    // A read with nothing queued times out.
    if (chunks_.empty()) return fakeusb::kTimeout;
    std::vector<uint8_t> chunk = std::move(chunks_.front());
    chunks_.pop_front();
    // The chunk is popped whole: bytes beyond the read size are dropped, not kept for the next
    // read.
    const int n = static_cast<int>(chunk.size()) < size ? static_cast<int>(chunk.size()) : size;
    std::memcpy(in, chunk.data(), static_cast<size_t>(n));
    return n;
  }
  return fakeusb::kIoError;
}

std::shared_ptr<UpekTsSimulator> plugUpekTs(uint8_t deviceNumber, int* key) {
  return plugWithModel<UpekTsSimulator>(fakeusb::bulkDevice(0x0483, 0x2016, deviceNumber), key);
}

}  // namespace plugintest
