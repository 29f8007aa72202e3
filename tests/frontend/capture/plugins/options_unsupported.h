// A capture object of a test plug-in, built against the public capture
// header only: sensor information, options and the reserved operations
// answer RD_CAP_NOT_SUPPORTED; each plug-in gives the rest.
#pragma once

#include "ridgel/ridgel_capture.h"

// Base of the test plug-ins that answers RD_CAP_NOT_SUPPORTED for sensor information, both options
// and every reserved operation. The classes built on it supply startCapture, stopCapture,
// initialize, finalize and getName.
class OptionsUnsupported : public RdCaptureBase {
 public:
  // The output pointer is left unwritten, so a caller must check the answer before reading it.
  int getSensorInfo(const char*, const char**) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved8(const char*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved9(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved10(const char*, void*) override { return RD_CAP_NOT_SUPPORTED; }
  // Both option calls refuse; getSensorOption does not write its out parameter.
  int setSensorOption(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int getSensorOption(const char*, unsigned char*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved13(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved14(const char*, void*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved15(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved16(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved17(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved18(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved19(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved20(const char*, void*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved21(const char*, unsigned char, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved22(const char*, void*, void*) override { return RD_CAP_NOT_SUPPORTED; }
};
