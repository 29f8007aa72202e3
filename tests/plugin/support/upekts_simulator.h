// A simulated UpekTS reader for the fake libusb: it decodes the framed
// messages the driver writes and answers them as the reader does (opening,
// command replies with the command's sequence flags, poll statuses from a
// queue, images, closing), 64 bytes per first read.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "fake_libusb.h"

namespace plugintest {

class UpekTsSimulator : public fakeusb::DeviceModel {
 public:
  static constexpr int kImageStatus = -1;  // a poll answered with the image

  // Statuses the next polls answer; once empty, polls answer 11 (final).
  void queueStatuses(const std::vector<int>& statuses);
  // Image bytes after the prefix for kImageStatus polls.
  void setImage(std::vector<uint8_t> image);
  // The next reply frame carries a wrong CRC.
  void corruptNextReply();
  // A type-8 message goes before the next command reply.
  void keepAliveBeforeNextReply();
  // Type-9 messages received.
  int keepAliveAnswers();
  int transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
               int size) override;

 private:
  void queueFrame(uint8_t type, uint8_t flags, const std::vector<uint8_t>& payload);
  void answerCommand(uint8_t flags, uint8_t subcode);

  std::mutex mutex_;
  std::deque<std::vector<uint8_t>> chunks_;  // what the next reads return
  std::deque<int> statuses_;
  std::vector<uint8_t> image_;
  bool corruptNext_ = false;
  bool keepAliveNext_ = false;
  int keepAliveAnswers_ = 0;
};

std::shared_ptr<UpekTsSimulator> plugUpekTs(uint8_t deviceNumber, int* key = nullptr);

}  // namespace plugintest
