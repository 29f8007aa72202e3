// The interface of the engine behind one context id: the thirteen operations
// the exports reach through the ContextTable, in their fixed slot order.
#pragma once

#include "frontend/context/matched_pairs.h"

namespace ridgel {

// Every operation runs with the context's slot mutex held by the caller;
// implementations take no lock of their own and let no exception out.
class RidgelContextBase {
 public:
  virtual ~RidgelContextBase() = default;

  // Makes the engine ready; 0, or -7 when a part cannot be made.
  virtual int initialize() = 0;
  virtual int extract(const unsigned char* raw, int width, int height, int res,
                      unsigned char* tpt, int* tptSize, int format) = 0;
  virtual int convertTemplate(const unsigned char* tpt, unsigned char* newTpt, int* newTptSize,
                              int format) = 0;
  virtual int verify(const unsigned char* queryTpt, const unsigned char* referenceTpt,
                     int* score) = 0;
  virtual int identifyPrepare(const unsigned char* queryTpt) = 0;
  virtual int identify(const unsigned char* referenceTpt, int* score) = 0;
  virtual int setIdentifyParameters(int threshold, int rotationMax) = 0;
  virtual int setVerifyParameters(int threshold, int rotationMax) = 0;
  virtual int getIdentifyParameters(int* threshold, int* rotationMax) = 0;
  virtual int getVerifyParameters(int* threshold, int* rotationMax) = 0;
  // No export reaches it; returns 0.
  virtual int reserved12() = 0;
  virtual int startEnroll() = 0;
  virtual int enroll(const unsigned char* raw, int width, int height, int res,
                     unsigned char* tpt, int* tptSize, int* quality, int format) = 0;

  // Not one of the slots above: the biometric display reads the pairs of
  // the last successful verification or identification through it. 0 with
  // *out filled, or -107 when the context has neither verified nor
  // identified yet.
  virtual int lastMatch(MatchedPairs* out) {
    (void)out;
    return -107;
  }

 protected:
  RidgelContextBase() = default;
  RidgelContextBase(const RidgelContextBase&) = delete;
  RidgelContextBase& operator=(const RidgelContextBase&) = delete;
};

}  // namespace ridgel
