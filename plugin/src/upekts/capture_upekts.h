// RdCaptureUpekTS: the capture object of the UpekTS readers ("UpTS"). It is
// complete, but the plug-in's entry table does not create it.
#pragma once

#include "capture/capture_object.h"

class RdCaptureUpekTS : public RdCaptureObject {
 public:
  RdCaptureUpekTS();
  static const CaptureFamily kFamily;
};
