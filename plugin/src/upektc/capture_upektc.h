// RdCaptureUpekTC: the capture object of the UpekTC readers ("UpTC").
#pragma once

#include "capture/capture_object.h"

class RdCaptureUpekTC : public RdCaptureObject {
 public:
  RdCaptureUpekTC();
  static const CaptureFamily kFamily;
};
