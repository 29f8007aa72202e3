// UpekTS framing and checksum.
#include "upekts/upekts_protocol.h"

#include <cstring>

namespace upekts {

// Each byte is XORed into the high byte, then eight shifts apply the polynomial 0x1021 whenever
// the top bit was set. For the single byte 0x01 the register goes 0x0100, 0x0200, and so on to
// 0x8000, then 0x1021 on the eighth shift.
uint16_t crc16Xmodem(const uint8_t* bytes, int count) {
  uint16_t crc = 0;
  for (int i = 0; i < count; ++i) {
    crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

// Length must stay within kMaxPayload, since only 12 bits are stored. Byte 5 keeps the high nibble
// of flags and length bits 8 to 11, and byte 6 keeps the low byte. For length 300 (0x12C), byte 5
// is flags | 0x01 and byte 6 is 0x2C.
std::vector<uint8_t> buildFrame(uint8_t type, uint8_t flags, const uint8_t* payload, int length) {
  std::vector<uint8_t> frame(static_cast<size_t>(length + kFrameOverhead));
  std::memcpy(frame.data(), kMagic, sizeof kMagic);
  frame[4] = type;
  frame[5] = static_cast<uint8_t>((flags & 0xF0) | ((length >> 8) & 0x0F));
  frame[6] = static_cast<uint8_t>(length & 0xFF);
  if (length > 0) std::memcpy(frame.data() + kHeaderBytes, payload, static_cast<size_t>(length));
  // The CRC skips the magic and covers the type, both length bytes and the payload (length + 3
  // bytes from offset 4). It is stored low byte first.
  const uint16_t crc = crc16Xmodem(frame.data() + 4, length + 3);
  frame[kHeaderBytes + length] = static_cast<uint8_t>(crc & 0xFF);
  frame[kHeaderBytes + length + 1] = static_cast<uint8_t>(crc >> 8);
  return frame;
}

// Bytes 3 and 4 stay zero from the vector's initialisation. For count 1 the length field is 0x04
// 0x00 and the payload is 7 bytes.
std::vector<uint8_t> buildCommandPayload(uint8_t subcode, const uint8_t* data, int count) {
  std::vector<uint8_t> payload(static_cast<size_t>(count + kCommandHeaderBytes), 0);
  payload[0] = kCommandMarker;
  payload[1] = static_cast<uint8_t>((count + 3) & 0xFF);
  payload[2] = static_cast<uint8_t>(((count + 3) >> 8) & 0xFF);
  payload[5] = subcode;
  if (count > 0)
    std::memcpy(payload.data() + kCommandHeaderBytes, data, static_cast<size_t>(count));
  return payload;
}

}  // namespace upekts
