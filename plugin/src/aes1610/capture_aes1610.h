// RdCaptureAES1610: the capture object of the AES1610 readers ("Au16").
#pragma once

#include "capture/capture_object.h"

class RdCaptureAES1610 : public RdCaptureObject {
 public:
  RdCaptureAES1610();
  static const CaptureFamily kFamily;
};
