// The UpekTS reader's framed messages: "Ciao", a type, a flags nibble and a
// 12-bit payload length, the payload and a CRC-16/XMODEM (low byte first)
// over the type, the length bytes and the payload. Commands travel in type-0
// messages whose payload is 0x28, the data length + 3 (little-endian), two
// zero bytes, a subcode and the data.
#pragma once

#include <cstdint>
#include <vector>

namespace upekts {

constexpr uint8_t kMagic[4] = {'C', 'i', 'a', 'o'};
constexpr int kHeaderBytes = 7;
constexpr int kCrcBytes = 2;
constexpr int kFrameOverhead = kHeaderBytes + kCrcBytes;  // 9
constexpr int kMaxPayload = 4095;
constexpr int kFirstReadBytes = 64;
constexpr int kPayloadInFirstRead = kFirstReadBytes - kFrameOverhead;  // 55

constexpr uint8_t kCommandMarker = 0x28;
constexpr int kCommandHeaderBytes = 6;  // marker, length, two zeros, subcode

// Message types.
constexpr uint8_t kTypeCommand = 0;
constexpr uint8_t kTypeReady = 1;
constexpr uint8_t kTypeOpenAnswer = 3;
constexpr uint8_t kTypeOpen = 4;
constexpr uint8_t kTypeOpenDone = 5;
constexpr uint8_t kTypeClose = 7;
constexpr uint8_t kTypeKeepAlive = 8;
constexpr uint8_t kTypeKeepAliveAnswer = 9;

// Subcodes and their data.
constexpr uint8_t kSubPoll = 0;
constexpr uint8_t kSubImage = 2;
constexpr uint8_t kSubArm = 2;
constexpr uint8_t kOpenPayload[] = {0x01, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xFF, 0x07};
constexpr uint8_t kCommand6Data[] = {0x04};
constexpr uint8_t kCommand7Data[] = {0x04};
// The opening block: its first four bytes are known; the 21 fixed bytes that
// follow are PLACEHOLDER zeros, to be replaced with the reader's values.
constexpr uint8_t kCommand8Data[25] = {0x04, 0x83, 0x00, 0x2C};
constexpr uint8_t kCommand12Data[] = {0x04, 0x03, 0x00, 0x00, 0x00};
constexpr uint8_t kCommand11Data[] = {
    0x04, 0x03, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x01, 0x00,
    0x00, 0x64, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x0A, 0x00, 0x64, 0x00, 0xF4, 0x01,
    0x32, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00};
static_assert(sizeof kCommand11Data == 105, "the configuration block has 105 bytes");
constexpr uint8_t kArmData[] = {0x02, 0xC0, 0xD4, 0x01, 0x00, 0x04, 0x00, 0x08};
constexpr uint8_t kPollData[] = {0x30, 0x01};
constexpr uint8_t kImagePrefix[] = {0x12, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr int kPollReplyBytes = 14;
constexpr int kPollStatusOffset = 5;

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
uint16_t crc16Xmodem(const uint8_t* bytes, int count);
// The whole frame of one message (length at most kMaxPayload).
std::vector<uint8_t> buildFrame(uint8_t type, uint8_t flags, const uint8_t* payload, int length);
// The payload of a command message.
std::vector<uint8_t> buildCommandPayload(uint8_t subcode, const uint8_t* data, int count);
inline int payloadLengthOf(const uint8_t* frame) { return (frame[5] & 0x0F) << 8 | frame[6]; }

}  // namespace upekts
