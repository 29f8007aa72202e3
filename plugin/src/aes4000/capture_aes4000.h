// RdCaptureAES4000: the capture object of the AES4000 readers ("Au40").
#pragma once

#include "capture/capture_object.h"

class RdCaptureAES4000 : public RdCaptureObject {
 public:
  RdCaptureAES4000();
  static const CaptureFamily kFamily;
};
