// RdCaptureBioI: the capture object of the BioI readers ("BIOI").
#pragma once

#include "capture/capture_object.h"

class RdCaptureBioI : public RdCaptureObject {
 public:
  RdCaptureBioI();
  static const CaptureFamily kFamily;
};
