// The UpekTS message layer, capture step and capture loop.
#include "upekts/sensor_upekts.h"

#include <cstring>
#include <mutex>

#include "usb_mutex.h"

namespace {

constexpr int kTimeoutMs = 5000;
constexpr int kInvalidArgument = -22;
constexpr int kNoDevice = -19;

// Opening control request: vendor request 12 to the device.
constexpr int kOpenRequestType = 0x40;
constexpr int kOpenRequest = 12;
constexpr int kOpenValue = 0x0100;
constexpr int kOpenIndex = 0x0400;
constexpr uint8_t kOpenData = 0x10;

constexpr uint8_t kCloseByte = 0;

// Poll statuses.
constexpr int kStatusReady = 0;
constexpr int kStatusArmed = 32;

}  // namespace

RdSensorUpekTS::RdSensorUpekTS(usb_dev_handle* handle, const char* id, const char* info)
    : RdSensorDriver(handle, id, info) {}

RdSensorUpekTS::~RdSensorUpekTS() { stopCapture(); }

int RdSensorUpekTS::writeMessage(uint8_t type, uint8_t flags, const uint8_t* payload, int length) {
  if ((payload == nullptr && length != 0) || length < 0 || length > upekts::kMaxPayload) {
    return kInvalidArgument;
  }
  std::vector<uint8_t> frame = upekts::buildFrame(type, flags, payload, length);
  const int size = static_cast<int>(frame.size());
  const int written = usb_bulk_write(usbHandle(), kOutEndpoint,
                                     reinterpret_cast<char*>(frame.data()), size, kTimeoutMs);
  if (written < 0) return written;
  // Only a frame written whole gives 0. sendCommand advances the sequence only on that result.
  return written < size ? RD_CAP_SHORT_TRANSFER : 0;
}

int RdSensorUpekTS::writePlain(uint8_t type, const uint8_t* payload, int length) {
  return writeMessage(type, 0, payload, length);
}

bool RdSensorUpekTS::readMessage(std::vector<uint8_t>* frame) {
  // The frame's length is known only after its header arrives, so the first read always asks for
  // kFirstReadBytes.
  frame->assign(upekts::kFirstReadBytes, 0);
  const int got = usb_bulk_read(usbHandle(), kInEndpoint, reinterpret_cast<char*>(frame->data()),
                                upekts::kFirstReadBytes, kTimeoutMs);
  if (got <= 8) return false;
  if (std::memcmp(frame->data(), upekts::kMagic, sizeof upekts::kMagic) != 0) return false;
  const int length = upekts::payloadLengthOf(frame->data());
  const int frameBytes = length + upekts::kFrameOverhead;
  // A read shorter than the kFirstReadBytes asked for, but longer than the frame it describes,
  // holds extra bytes and is refused.
  if (got != upekts::kFirstReadBytes && got > frameBytes) return false;
  // The first read must hold the whole frame, or fill its 64 bytes when the
  // frame is longer: the checksum never covers bytes that did not arrive.
  if (got < (frameBytes < upekts::kFirstReadBytes ? frameBytes : upekts::kFirstReadBytes)) {
    return false;
  }
  // Payload beyond what the first read can hold comes in a second read placed right after the
  // first kFirstReadBytes. It must return exactly the remaining count.
  if (length > upekts::kPayloadInFirstRead) {
    frame->resize(static_cast<size_t>(frameBytes));
    const int rest = length - upekts::kPayloadInFirstRead;
    const int more = usb_bulk_read(usbHandle(), kInEndpoint,
                                   reinterpret_cast<char*>(frame->data() + upekts::kFirstReadBytes),
                                   rest, kTimeoutMs);
    if (more != rest) return false;
  }
  const uint8_t* bytes = frame->data();
  // The checksum covers length + 3 bytes from offset 4. Its low byte is stored first, right after
  // the payload.
  const uint16_t crc = upekts::crc16Xmodem(bytes + 4, length + 3);
  const int at = upekts::kHeaderBytes + length;
  if (bytes[at] != (crc & 0xFF) || bytes[at + 1] != (crc >> 8)) return false;
  // This trims a full first read down to the frame, dropping bytes past the checksum.
  frame->resize(static_cast<size_t>(frameBytes));
  return true;
}

int RdSensorUpekTS::receiveMessage(int* kind, int* subcode, std::vector<uint8_t>* data) {
  std::vector<uint8_t> frame;
  for (;;) {
    if (!readMessage(&frame)) return RD_CAP_FAILED;
    // For command replies, the flags nibble carries the sequence that expectReply compares with
    // sequence_.
    const uint8_t type = frame[4];
    const int flags = frame[5] & 0xF0;
    const int length = upekts::payloadLengthOf(frame.data());
    const uint8_t* payload = frame.data() + upekts::kHeaderBytes;
    if (type == upekts::kTypeCommand) {
      if (length <= upekts::kCommandHeaderBytes - 1 || payload[0] != upekts::kCommandMarker ||
          payload[3] != 0 || payload[4] != 0) {
        return RD_CAP_FAILED;
      }
      // The announced data length must be what the payload carries.
      const int dataLength = (payload[1] | payload[2] << 8) - 3;
      if (dataLength != length - upekts::kCommandHeaderBytes) return RD_CAP_FAILED;
      if (kind != nullptr) *kind = flags;
      if (subcode != nullptr) *subcode = payload[5];
      if (data != nullptr) {
        data->assign(payload + upekts::kCommandHeaderBytes, payload + length);
      }
      // The result tells the kind of message: 2 for a command reply, 1 for any other message.
      // Callers compare these values exactly.
      return 2;
    }
    if (flags != 0) return RD_CAP_FAILED;
    if (type == upekts::kTypeKeepAlive) {
      // A keep-alive is answered and another frame is read, so callers never receive keep-alives.
      writeMessage(upekts::kTypeKeepAliveAnswer, 0, nullptr, 0);
      continue;
    }
    if (kind != nullptr) *kind = type;
    if (data != nullptr) data->assign(payload, payload + length);
    return 1;
  }
}

int RdSensorUpekTS::sendCommand(uint8_t subcode, const uint8_t* data, int count) {
  const std::vector<uint8_t> payload = upekts::buildCommandPayload(subcode, data, count);
  // The sequence lives in the high nibble and wraps at 8 bits: 0xF0 + 0x10 gives 0x00. It is kept
  // only when the write succeeded, so expectReply matches the last command that actually went out.
  const uint8_t next = static_cast<uint8_t>(sequence_ + 0x10);
  const int result =
      writeMessage(upekts::kTypeCommand, next, payload.data(), static_cast<int>(payload.size()));
  if (result == 0) sequence_ = next;
  return result;
}

int RdSensorUpekTS::expectReply(int subcode, std::vector<uint8_t>* data) {
  int kind = -1;
  int replySubcode = -1;
  if (receiveMessage(&kind, &replySubcode, data) != 2) return RD_CAP_FAILED;
  return replySubcode == subcode && kind == sequence_ ? 0 : RD_CAP_FAILED;
}

int RdSensorUpekTS::checkReady() {
  // Succeeds only when the one-byte close message is answered by a plain message of type
  // kTypeReady.
  const int result = writeMessage(upekts::kTypeClose, 0, &kCloseByte, 1);
  if (result < 0) return result;
  int kind = -1;
  return receiveMessage(&kind, nullptr, nullptr) == 1 && kind == upekts::kTypeReady ? 0
                                                                                    : RD_CAP_FAILED;
}

int RdSensorUpekTS::openReader() {
  char request = static_cast<char>(kOpenData);
  // The vendor control request comes first. The reader must answer with kTypeOpenAnswer before the
  // open message is sent, then with kTypeOpenDone.
  int result = usb_control_msg(usbHandle(), kOpenRequestType, kOpenRequest, kOpenValue, kOpenIndex,
                               &request, 1, kTimeoutMs);
  if (result < 0) return result;
  int kind = -1;
  if (receiveMessage(&kind, nullptr, nullptr) != 1 || kind != upekts::kTypeOpenAnswer) {
    return RD_CAP_FAILED;
  }
  result = writeMessage(upekts::kTypeOpen, 0, upekts::kOpenPayload, sizeof upekts::kOpenPayload);
  if (result < 0) return result;
  if (receiveMessage(&kind, nullptr, nullptr) != 1 || kind != upekts::kTypeOpenDone) {
    return RD_CAP_FAILED;
  }
  struct Command {
    uint8_t subcode;
    const uint8_t* data;
    int count;
  };
  // The commands go in this order, 12 before 11. Each must be answered with its own subcode and
  // the new sequence, or opening fails.
  const Command commands[] = {{6, upekts::kCommand6Data, sizeof upekts::kCommand6Data},
                              {7, upekts::kCommand7Data, sizeof upekts::kCommand7Data},
                              {8, upekts::kCommand8Data, sizeof upekts::kCommand8Data},
                              {12, upekts::kCommand12Data, sizeof upekts::kCommand12Data},
                              {11, upekts::kCommand11Data, sizeof upekts::kCommand11Data}};
  for (const Command& command : commands) {
    result = sendCommand(command.subcode, command.data, command.count);
    if (result < 0) return result;
    if (expectReply(command.subcode, nullptr) != 0) return RD_CAP_FAILED;
  }
  return 0;
}

int RdSensorUpekTS::pollUntilFinal() {
  // Statuses 0 and 12–14 end polling only after status 32 has been seen; before that, polling
  // continues.
  bool seen32 = false;
  // A reader that never reaches a final status is left when capture stops.
  while (running() || notOnCaptureThread()) {
    int result = sendCommand(upekts::kSubPoll, upekts::kPollData, sizeof upekts::kPollData);
    if (result < 0) return result;
    std::vector<uint8_t> reply;
    if (expectReply(upekts::kSubPoll, &reply) != 0 ||
        static_cast<int>(reply.size()) != upekts::kPollReplyBytes) {
      return RD_CAP_FAILED;
    }
    // For example, 32 then 0 fetches the image; 0 before any 32 polls again; 13 after 32 gives
    // kStepNoImage. Statuses 11, 28 and 35 give 100, 30 gives 101, 36 gives 102 and 15 gives 103.
    // Any status not listed fails the step.
    switch (reply[upekts::kPollStatusOffset]) {
      case kStatusReady:
        if (seen32) return fetchImage();
        break;
      case 11:
      case 28:
      case 35:
        return 100;
      case 12:
      case 13:
      case 14:
        if (seen32) return kStepNoImage;
        break;
      case 15:
        return 103;
      case 30:
        return 101;
      case kStatusArmed:
        seen32 = true;
        break;
      case 36:
        return 102;
      default:
        return RD_CAP_FAILED;
    }
  }
  return RD_CAP_FAILED;
}

int RdSensorUpekTS::fetchImage() {
  // The poll command is sent again, but its reply must carry the kSubImage subcode.
  int result = sendCommand(upekts::kSubPoll, upekts::kPollData, sizeof upekts::kPollData);
  if (result < 0) return result;
  std::vector<uint8_t> reply;
  if (expectReply(upekts::kSubImage, &reply) != 0) return RD_CAP_FAILED;
  constexpr int kPrefixBytes = static_cast<int>(sizeof upekts::kImagePrefix);
  // Only a whole image is kept: the detector and the callback read all of it.
  result = RD_CAP_FAILED;
  if (static_cast<int>(reply.size()) == kPrefixBytes + kImageBytes &&
      std::memcmp(reply.data(), upekts::kImagePrefix, kPrefixBytes) == 0) {
    image_.assign(reply.begin() + kPrefixBytes, reply.end());
    result = 1;
  }
  // The close message is sent whether or not the image was kept. Its answer is read, and what it
  // says does not change the result.
  if (writeMessage(upekts::kTypeClose, 0, &kCloseByte, 1) == 0) {
    receiveMessage(nullptr, nullptr, nullptr);
  }
  return result;
}

int RdSensorUpekTS::captureStep(bool begin) {
  if (begin) {
    int result = openReader();
    if (result < 0) return result;
    // The arm command's reply carries the poll subcode, not kSubArm.
    result = sendCommand(upekts::kSubArm, upekts::kArmData, sizeof upekts::kArmData);
    if (result < 0) return result;
    if (expectReply(upekts::kSubPoll, nullptr) != 0) return RD_CAP_FAILED;
  }
  return pollUntilFinal();
}

int RdSensorUpekTS::run() {
  FingerDetector detector(kWidth, kHeight);
  // Sequence numbering restarts with each capture.
  sequence_ = kFirstSequence;
  int state = 0;
  // noImageSteps is −1 when not counting and becomes 0 at the next loop start. Each kStepNoImage
  // result adds 1; an image or a failed step resets it to −1. After kMaxNoImageSteps no-image
  // steps in a row, the next loop start gives the reader up before capturing.
  int noImageSteps = -1;  // not counting
  int lostSteps = 0;
  int outcome = 0;
  const auto lifted = [this, &state] {
    if (state != 0) notifyFinger(RD_FINGER_UP);
    state = 0;
  };
  while (running()) {
    if (noImageSteps < 0) {
      noImageSteps = 0;
    } else if (noImageSteps >= kMaxNoImageSteps) {
      // The reader keeps answering without an image: give it up, so the
      // capture object replaces it.
      markReaderLost();
      outcome = kInvalidArgument;
      break;
    }
    int result;
    {
      std::lock_guard<UsbMutex> lock(usbMutex);
      // Each step reopens and rearms the reader, and the whole step runs under usbMutex.
      result = captureStep(true);
    }
    // An unplugged reader fails every step with -19: after a few in a row
    // it is given up, so that the capture object reports it removed.
    lostSteps = result == kNoDevice ? lostSteps + 1 : 0;
    if (lostSteps >= kLostStepsToGiveUp) {
      markReaderLost();
      break;
    }
    if (result < 0) {
      noImageSteps = -1;
    } else if (result == 1) {
      noImageSteps = -1;
      if (detector.detect(image_.data(), kDetectorFactor, kDetectorFactor)) {
        // state is 0 with no finger, 1 once down is reported, and 2 once an image is delivered.
        // For example, detected, detected, detected, not detected gives down, then one image from
        // the second capture, then nothing, then up.
        if (state == 0) {
          notifyFinger(RD_FINGER_DOWN);
          state = 1;
        } else if (state == 1) {
          notifyImage(kWidth, kHeight, image_.data(), kResolution, kResolution);
          state = 2;
        }
      } else {
        lifted();
      }
    } else if (result == kStepNoImage) {
      ++noImageSteps;
      lifted();
    } else if (result >= kStepFirstFinal && result <= kStepLastFinal) {
      lifted();
    } else {
      // Any other non-negative result ends capture with −22 as the exit value.
      outcome = kInvalidArgument;
      break;
    }
    // Failed steps are paced too, so a reader that keeps failing (unplugged)
    // does not keep a core and the USB lock busy.
    if (!pace()) break;
  }
  // The exit value is 0 when capture stops or the reader is lost after −19 steps, and −22 after
  // too many no-image steps or an unexpected step result.
  return outcome;
}
