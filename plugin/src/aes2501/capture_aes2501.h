// RdCaptureAES2501: the capture object of the AES2501 readers ("Au25").
#pragma once

#include "capture/capture_object.h"

class RdCaptureAES2501 : public RdCaptureObject {
 public:
  RdCaptureAES2501();
  static const CaptureFamily kFamily;
};
