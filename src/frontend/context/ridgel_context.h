// The engine behind one context id: owns the extractor, the matcher session,
// the enrollment set and the two matcher parameter sets, and maps their codes
// to the public ones.
#pragma once

#include <memory>

#include "features/extract/extract_options.h"
#include "frontend/context/ridgel_context_base.h"
#include "matching/enrollment/enrollment_set.h"
#include "matching/session/parametros_identificador.h"
#include "matching/session/rd_sessao_identificacao.h"

namespace ridgel {

class RdModuleExtract;

// A copy of a parameter set with another decision threshold.
constexpr ParametrosIdentificador withThreshold(ParametrosIdentificador set, int32_t threshold) {
  set.limiarDecisao = threshold;
  return set;
}

// Not thread-safe: the ContextTable's slot mutex serialises every call.
class RidgelContext : public RidgelContextBase {
 public:
  // What the last successful matching call was, read by the display.
  enum LastOperation : unsigned char { kNone = 0, kVerify = 1, kIdentify = 2 };

  // Identify and verify sets a new context starts with: the defaults with
  // thresholds 35 and 20.
  static constexpr ParametrosIdentificador kInitialIdentifySet =
      withThreshold(parametrosIdentificacaoPadrao, 35);
  static constexpr ParametrosIdentificador kInitialVerifySet =
      withThreshold(parametrosVerificacaoPadrao, 20);

  RidgelContext();
  ~RidgelContext() override;

  int initialize() override;
  int extract(const unsigned char* raw, int width, int height, int res, unsigned char* tpt,
              int* tptSize, int format) override;
  int convertTemplate(const unsigned char* tpt, unsigned char* newTpt, int* newTptSize,
                      int format) override;
  int verify(const unsigned char* queryTpt, const unsigned char* referenceTpt,
             int* score) override;
  int identifyPrepare(const unsigned char* queryTpt) override;
  int identify(const unsigned char* referenceTpt, int* score) override;
  int setIdentifyParameters(int threshold, int rotationMax) override;
  int setVerifyParameters(int threshold, int rotationMax) override;
  int getIdentifyParameters(int* threshold, int* rotationMax) override;
  int getVerifyParameters(int* threshold, int* rotationMax) override;
  int reserved12() override { return 0; }
  int startEnroll() override;
  int enroll(const unsigned char* raw, int width, int height, int res, unsigned char* tpt,
             int* tptSize, int* quality, int format) override;

  int lastMatch(MatchedPairs* out) override;

  LastOperation lastOperation() const { return lastOperation_; }
  // The matcher session, null until initialize; the display reads the last
  // match from it.
  RdSessaoIdentificacao* matcher() { return matcher_.get(); }
  // The enrollment samples and the last consolidation.
  const EnrollmentSet& enrollmentSet() const { return *enrollmentSet_; }
  // The extraction options every context writes: no classification,
  // centring, ridge map, cores and deltas or enhancement; minimum quality 2,
  // reliable minutiae first, 30 minutiae to fill, limits 500 x 500, 100
  // minutiae, 1000 segments.
  static ExtractOptions contextExtractOptions();
  const ExtractOptions& extractOptions() const { return extractOptions_; }

 private:
  // Extracts one enrollment sample and adds it to the set: 0 when added,
  // else the code of the refusal (nothing added).
  int addEnrollmentSample(const unsigned char* raw, int width, int height, int res);
  // Consolidates the samples held and writes the result in the caller's
  // format: the enrollment class, 0 with nothing written when too few
  // samples merge, or the code of a refusal.
  int consolidateInto(unsigned char* tpt, int* tptSize, int* quality, int format);

  // Applies an API parameter change to one set: out-of-range values reset
  // the whole set to its defaults (returns 3), else stores them (returns 0).
  static int setParameters(ParametrosIdentificador& set, const ParametrosIdentificador& defaults,
                           int threshold, int rotationMax);

  std::unique_ptr<ParametrosIdentificador> identifyParameters_;
  std::unique_ptr<ParametrosIdentificador> verifyParameters_;
  ExtractOptions extractOptions_;
  std::unique_ptr<EnrollmentSet> enrollmentSet_;
  LastOperation lastOperation_ = kNone;
  std::unique_ptr<RdModuleExtract> extractor_;
  std::unique_ptr<RdSessaoIdentificacao> matcher_;
};

}  // namespace ridgel
