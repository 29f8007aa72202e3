#!/usr/bin/env python3
"""Writes the seeds of usb_capture_fuzz for the AES swipe readers and the
DPMS, URU2000, Hlv, UpekTC, UpekTS and BioI drivers into
fuzz/seeds/usb_capture_fuzz/.

Each seed answers the transfers of one driver's capture loop in the order the
driver makes them (see usb_capture_fuzz.cpp for the answer codes): its
set-up, then touches whose frames are filled with a pattern that the finger
detector takes for a finger, then an empty frame (the finger lifted). The
input then runs out and the loop ends on -19. Run from the project root.
"""
import binascii
import os
import struct

OUT = os.path.join("fuzz", "seeds", "usb_capture_fuzz")

# Reader choice (first byte), as listed in usb_driver_passes.h.
AES1610, AES2501, AES4000 = 0, 1, 2
DPMS1, DPMS3, URU2000, HLV0, HLV1, UPEKTC, UPEKTS, BIOI = 3, 4, 5, 6, 7, 8, 9, 10

TIMEOUT = b"\x00"
IO_ERROR = b"\x02"
OK = b"\x04\x00"  # a whole transfer; a read gets zeros (no finger)
FINGER = b"\x04\x07" + bytes([0, 0, 0, 255, 255, 255, 255])  # stripes in rows and columns


def short(reply):
    assert len(reply) <= 255
    return b"\x03" + bytes([len(reply)]) + reply


def pattern(bytes_):
    return b"\x04" + bytes([len(bytes_)]) + bytes_


def aes_swipe(finger_transfers, blank_transfers):
    # Every write and read answered whole: packets striped while the finger
    # slides, then blank until the reader reports the strip empty for long
    # enough and the frames are stitched.
    return FINGER * finger_transfers + OK * blank_transfers


def aes2501_frames(frames):
    # One 11-byte pattern answers every transfer; in each 1705-byte frame
    # packet it puts the register-dump marker (0x80) at offset 1579, the
    # histogram marker (0xde) at 1537 and first bin 0 at 1626, so that the
    # packets pass their checks and show a finger. A last packet with an
    # empty histogram ends the swipe, and the frames are stitched.
    packet = bytes([0x00, 0x77, 0x07, 0x70, 0x00, 0x77, 0x80, 0x07, 0xDE, 0x00, 0x70])
    assert packet[1579 % 11] == 0x80 and packet[1537 % 11] == 0xDE and packet[1626 % 11] == 0
    empty = bytearray(1705)
    empty[1537], empty[1579] = 0xDE, 0x80
    calibration = 10  # writes and reads of the reader's set-up
    capture_start = 6  # the two start steps and their replies
    frame_transfers = 2 * frames + 1  # request and packet per frame, the last request
    return (pattern(packet) * (calibration + capture_start + frame_transfers) + b"\x05" +
            bytes(empty))


def dpms(model_setup):
    touch = short(b"\x01\x01")
    image_cycle = OK + FINGER + OK * 2  # arm, frame, read, done
    flash = OK * 10 if model_setup == 33 else b""  # models 3 to 6 ramp the level
    cycle = OK + touch + image_cycle + flash + OK * 2  # quiet packet, touch, frame, idle and wait
    return OK * model_setup + cycle + TIMEOUT + cycle + OK + touch + OK + OK + OK * 4


def uru2000():
    def status(kind, value):
        return short(bytes([kind, value, 0, 0, 0, 0, 0, 0]))

    after_status = OK * 3  # register 0x0F, register 0x0A, block 0x2E
    image = status(1, 0) + OK + OK + pattern(bytes([0x00, 0x0F, 0xF0, 0xFF, 0x3C])) + OK
    return (OK * 23 + TIMEOUT + status(2, 1) + after_status + image + status(2, 0) + after_status +
            short(b"\x02") + after_status + image)


def hlv(big):
    start = OK * 2  # probe and its reply
    if big:
        start += OK * 4 + OK + FINGER  # 'l', 'P', the full frame request and the frame
    request = OK
    frames = (request + FINGER + request + FINGER + request + FINGER + request + OK + TIMEOUT +
              request + TIMEOUT)
    return start + frames


def upektc(finger):
    return OK * 85 + OK + (FINGER if finger else short(b"\x10" * 40))


def ciao(type_, flags, payload):
    head = bytes([type_, flags | (len(payload) >> 8), len(payload) & 0xFF]) + payload
    crc = binascii.crc_hqx(head, 0)
    return b"Ciao" + head + struct.pack("<H", crc)


def upekts_reply(sequence, subcode, data=b""):
    payload = bytes([0x28]) + struct.pack("<H", len(data) + 3) + b"\x00\x00" + bytes([subcode]) + data
    return ciao(0, sequence, payload)


def upekts_message(frame):
    if len(frame) <= 64:
        return short(frame)
    return short(frame[:64]) + short(frame[64:])


def upekts():
    seq = 0xF0
    out = OK + upekts_message(ciao(3, 0, b"")) + OK + upekts_message(ciao(5, 0, b""))
    out_keepalive = upekts_message(ciao(8, 0, b"")) + OK  # answered with type 9
    for subcode in (6, 7, 8, 12, 11):
        seq = (seq + 0x10) & 0xFF
        out += OK + (out_keepalive if subcode == 8 else b"") + upekts_message(upekts_reply(seq, subcode))
    seq = (seq + 0x10) & 0xFF
    out += OK + upekts_message(upekts_reply(seq, 0))  # arm
    for status in (32, 0):
        seq = (seq + 0x10) & 0xFF
        poll = bytes([0, 0, 0, 0, 0, status]) + bytes(8)
        out += OK + upekts_message(upekts_reply(seq, 0, poll))
    seq = (seq + 0x10) & 0xFF
    image = b"\x12\xff\xff\xff\xff" + bytes(range(100))  # shorter than a whole image
    out += OK + upekts_message(upekts_reply(seq, 2, image)) + OK + upekts_message(ciao(1, 0, b""))
    return out


def bioi():
    setup = OK * 20
    frame = lambda content: content + OK  # the frame, then the command that follows it
    return (setup + frame(FINGER) + frame(FINGER) + frame(FINGER) + frame(OK) + frame(TIMEOUT) +
            frame(short(b"\x01" * 10)) + IO_ERROR)


SEEDS = {
    "aes1610_swipe_stitched": bytes([AES1610]) + aes_swipe(60, 400),
    "aes2501_swipe_stitched": bytes([AES2501]) + aes2501_frames(24),
    "aes4000_striped_image": bytes([AES4000]) + aes_swipe(40, 10),
    "dpms_model1_touches": bytes([DPMS1]) + dpms(15),
    "dpms_model3_touches": bytes([DPMS3]) + dpms(33),
    "uru2000_statuses_and_image": bytes([URU2000]) + uru2000(),
    "hlv_model0_touch": bytes([HLV0]) + hlv(False),
    "hlv_model1_touch": bytes([HLV1]) + hlv(True),
    "upektc_finger_image": bytes([UPEKTC]) + upektc(True),
    "upektc_short_image": bytes([UPEKTC]) + upektc(False),
    "upekts_open_poll_image": bytes([UPEKTS]) + upekts(),
    "bioi_touch": bytes([BIOI]) + bioi(),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")
