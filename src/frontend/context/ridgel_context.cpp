// The engine context: parameter sets and the operations the exports reach.
#include "frontend/context/ridgel_context.h"

#include <vector>

#include "features/extract/rd_module_extract.h"
#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "features/template/template_records.h"
#include "frontend/context/code_maps.h"
#include "matching/segment/resultados_log.h"

namespace ridgel {

namespace {

// Extraction on a context whose initialize() has not made the extractor.
// The context table never hands such a context out, so it is a failure
// without a code of its own (RD_ERROR_UNEXPECTED).
constexpr int kNoExtractor = -113;

// Arena of the matcher session, in kilobytes.
constexpr int32_t kMatcherArenaKB = 256;

// Working buffer of an enrollment sample's template in format 1 (the
// enrollment set's own format).
constexpr int kEnrollBufferSize = 10000;
// Resolution of the extractor's work image.
constexpr int kWorkImageDpi = 500;
// What enroll answers once the set is full.
constexpr int kEnrollmentFull = 4;
// What enroll answers for a sample the enrollment refuses, and extract for
// an image whose template the requested format cannot hold (no segments
// for formats 1 and 3): both mean the image is not good enough.
constexpr int kSampleRefused = -115;
// What convertTemplate answers for a template the requested format cannot
// hold.
constexpr int kNotStorableInFormat = -208;

}  // namespace

RidgelContext::RidgelContext() : enrollmentSet_(std::make_unique<EnrollmentSet>()) {}

RidgelContext::~RidgelContext() {
  identifyParameters_.reset();
  verifyParameters_.reset();
  matcher_.reset();
  extractor_.reset();
  enrollmentSet_.reset();
}

ExtractOptions RidgelContext::contextExtractOptions() {
  ExtractOptions o;
  o.minQuality = 2;
  o.reservedFlagA = 1;
  o.reservedFlagB = 1;
  o.reservedValueA = 8;
  o.reservedRadius = 4;
  o.classify = 0;
  o.classConfidenceMin = 85;
  o.classifierFolder[0] = '\0';
  o.reliabilityFilter = 1;
  o.centre = 0;
  o.minMinutiae = 30;
  o.reservedValueB = 50;
  o.limits = kContextTemplateLimits;
  o.ridgeMap = 0;
  o.singularPoints = 0;
  o.fftEnhance = 0;
  return o;
}

int RidgelContext::initialize() {
  try {
    extractOptions_ = contextExtractOptions();
    extractor_ = std::make_unique<RdModuleExtract>(&extractOptions_, nullptr);
    identifyParameters_ = std::make_unique<ParametrosIdentificador>(kInitialIdentifySet);
    verifyParameters_ = std::make_unique<ParametrosIdentificador>(kInitialVerifySet);
    matcher_ = std::make_unique<RdSessaoIdentificacao>(
        identifyParameters_.get(), verifyParameters_.get(), &extractOptions_.limits,
        kMatcherArenaKB);
  } catch (...) {
    return -7;
  }
  return 0;
}

int RidgelContext::extract(const unsigned char* raw, int width, int height, int res,
                           unsigned char* tpt, int* tptSize, int format) {
  try {
    if (!extractor_) return kNoExtractor;
    const int result = extractor_->extract(raw, width, height, res, res);
    if (result != kExtractOk) return mapExtractResult(result);
    const int code = mapPublicFormat(format);
    if (code < 0) return code;
    if (extractor_->serializeTemplate(tpt, code, tptSize) == kExtractNotSerialized) {
      return mapWriteFailure(extractor_->requiredLength(code), *tptSize, kSampleRefused);
    }
    return qualityClass(static_cast<signed char>(extractor_->quality));
  } catch (...) {
    return -113;
  }
}

int RidgelContext::convertTemplate(const unsigned char* tpt, unsigned char* newTpt,
                                   int* newTptSize, int format) {
  try {
    RdTemplate stored;
    if (stored.deserializa(tpt) == nullptr) return -208;
    const int code = mapPublicFormat(format);
    if (code < 0) return code;
    if (stored.serializaFormato(newTpt, newTptSize, code) == nullptr) {
      return mapWriteFailure(stored.requiredLength(code), *newTptSize, kNotStorableInFormat);
    }
    return 0;
  } catch (...) {
    return -113;
  }
}

int RidgelContext::verify(const unsigned char* queryTpt, const unsigned char* referenceTpt,
                          int* score) {
  try {
    int32_t points = *score;
    const int result = mapMatcherResult(matcher_->verifica(queryTpt, referenceTpt, &points));
    *score = points;
    if (result >= 0) lastOperation_ = kVerify;
    return result;
  } catch (...) {
    return -113;
  }
}

int RidgelContext::identifyPrepare(const unsigned char* queryTpt) {
  try {
    return mapMatcherResult(matcher_->preparaIdentificacao(queryTpt));
  } catch (...) {
    return -113;
  }
}

int RidgelContext::identify(const unsigned char* referenceTpt, int* score) {
  try {
    int32_t points = 0;
    const int result = mapMatcherResult(matcher_->identifica(referenceTpt, &points));
    *score = points;
    if (result >= 0) lastOperation_ = kIdentify;
    return result;
  } catch (...) {
    return -113;
  }
}

int RidgelContext::lastMatch(MatchedPairs* out) {
  out->matcherMinutiae = matcher_->limites().maxMinutiae;
  switch (lastOperation_) {
    case kVerify:
      out->pairs = matcher_->obtemParesVerificacao();
      out->minutiae = matcher_->logVerificacao().minuciasCasadas;
      out->segments = matcher_->logVerificacao().segmentosCasados;
      return 0;
    case kIdentify:
      out->pairs = matcher_->obtemParesIdentificacao();
      out->minutiae = matcher_->logIdentificacao().minuciasCasadas;
      out->segments = matcher_->logIdentificacao().segmentosCasados;
      return 0;
    case kNone:
      break;
  }
  return -107;
}

int RidgelContext::setParameters(ParametrosIdentificador& set,
                                 const ParametrosIdentificador& defaults, int threshold,
                                 int rotationMax) {
  if (threshold < 10 || threshold > 200 || rotationMax < 0 || rotationMax > 180) {
    set = defaults;
    return 3;
  }
  set.limiarDecisao = threshold;
  set.toleranciaRotacao = rotationMax;
  return 0;
}

int RidgelContext::setIdentifyParameters(int threshold, int rotationMax) {
  const int result = setParameters(*identifyParameters_, parametrosIdentificacaoPadrao, threshold,
                                   rotationMax);
  matcher_->defineParametrosIdentificacao(identifyParameters_.get());
  return result;
}

int RidgelContext::setVerifyParameters(int threshold, int rotationMax) {
  const int result =
      setParameters(*verifyParameters_, parametrosVerificacaoPadrao, threshold, rotationMax);
  matcher_->defineParametrosVerificacao(verifyParameters_.get());
  return result;
}

int RidgelContext::getIdentifyParameters(int* threshold, int* rotationMax) {
  *threshold = identifyParameters_->limiarDecisao;
  *rotationMax = identifyParameters_->toleranciaRotacao;
  return 0;
}

int RidgelContext::getVerifyParameters(int* threshold, int* rotationMax) {
  *threshold = verifyParameters_->limiarDecisao;
  *rotationMax = verifyParameters_->toleranciaRotacao;
  return 0;
}

int RidgelContext::startEnroll() {
  enrollmentSet_->reset();
  return 0;
}

int RidgelContext::enroll(const unsigned char* raw, int width, int height, int res,
                          unsigned char* tpt, int* tptSize, int* quality, int format) {
  if (enrollmentSet_->sampleCount() >= EnrollmentSet::kCapacity) return kEnrollmentFull;
  // An unsupported format is refused before a sample is taken, so that
  // every sample answers it, the first two too.
  const int formatCode = mapPublicFormat(format);
  if (formatCode < 0) return formatCode;
  const int added = addEnrollmentSample(raw, width, height, res);
  if (added != 0) return added;
  if (enrollmentSet_->sampleCount() <= 2) return 0;
  // A call that is refused from here on takes its sample back, so that
  // calling again (with a bigger buffer, say) merges what a first call
  // with a big enough buffer would have merged.
  const int result = consolidateInto(tpt, tptSize, quality, format);
  if (result < 0) enrollmentSet_->removeNewestSample();
  return result;
}

int RidgelContext::addEnrollmentSample(const unsigned char* raw, int width, int height,
                                       int res) {
  try {
    if (!extractor_) return kNoExtractor;
    const int result = extractor_->extract(raw, width, height, res, res);
    if (result != kExtractOk) return mapExtractResult(result);
    // A template format 1 cannot hold (no minutiae or no segments) gives no
    // sample the enrollment could read: it is refused like any unreadable
    // one. The working buffer holds any template of the context's limits,
    // so the caller's buffer plays no part here.
    std::vector<unsigned char> sample(kEnrollBufferSize);
    int sampleSize = kEnrollBufferSize;
    if (extractor_->serializeTemplate(sample.data(), kFormat1, &sampleSize) ==
        kExtractNotSerialized) {
      return kSampleRefused;
    }
    // The minutiae lie in the frame of the extractor's 500 dpi work image
    // (the caller's image resampled), so the masks come from that image.
    const WorkImage& work = extractor_->workImage();
    if (enrollmentSet_->addSample(work.data(), work.width(), work.height(), kWorkImageDpi,
                                  sample.data(), size_t(sampleSize),
                                  static_cast<signed char>(extractor_->quality)) < 0) {
      return kSampleRefused;
    }
    return 0;
  } catch (...) {
    return -113;
  }
}

int RidgelContext::consolidateInto(unsigned char* tpt, int* tptSize, int* quality, int format) {
  try {
    // Room for the largest format 1 record: only the conversion into the
    // caller's buffer below can find a buffer too small.
    const int32_t mergedCapacity =
        static_cast<int32_t>(serializadorPorCodigo(kFormat1)->maxRecordLength());
    std::vector<unsigned char> merged(static_cast<size_t>(mergedCapacity));
    int32_t mergedSize = mergedCapacity;
    int32_t coverage = 0;
    int32_t mergedQuality = 0;
    const int r = enrollmentSet_->consolidate(merged.data(), &mergedSize, &coverage,
                                              &mergedQuality);
    if (r < 0) return mapConsolidateResult(r);
    const int converted = convertTemplate(merged.data(), tpt, tptSize, format);
    if (converted != 0) return converted;
    // Written with the template only: a refused call leaves it as it was.
    *quality = mergedQuality;
    return enrollmentClass(r, mergedQuality, coverage);
  } catch (...) {
    return -113;
  }
}

}  // namespace ridgel
