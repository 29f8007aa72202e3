// RdCaptureHlv: the capture object of the Hlv scanners ("Hlvn").
#pragma once

#include "capture/capture_object.h"

class RdCaptureHlv : public RdCaptureObject {
 public:
  RdCaptureHlv();
  static const CaptureFamily kFamily;
};
