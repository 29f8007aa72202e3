// The extractor's construction, state reset and extraction pipeline.
#include "features/extract/rd_module_extract.h"

#include <algorithm>
#include <cstdlib>

#include "features/extract/border_filter.h"
#include "features/extract/extract_parameters.h"
#include "features/extract/fft_enhance.h"
#include "features/extract/minutia_import.h"
#include "features/extract/quality_score.h"
#include "features/extract/ridge_map.h"
#include "features/image/normalize_resolution.h"
#include "nbis/lfs_binarize.h"
#include "nbis/pcasys/pcasys_lib.h"

namespace ridgel {

namespace ep = extract_parameters;

// Builds the extractor from optional options and LFS parameters, copying each (or the defaults
// when null) so the caller's structs need not outlive it. The detector starts as
// detectMinutiaeNbis until setDetector replaces it.
RdModuleExtract::RdModuleExtract(const ExtractOptions* options, const nbis::LFSPARMS* lfsParms)
    : RdTemplate(options != nullptr ? &options->limits : nullptr),
      lfsParms_(lfsParms != nullptr ? *lfsParms : nbis::kLfsParmsProduct),
      pixelDepth_(ep::kPixelDepth),
      pixelsPerMm_(ep::kPixelsPerMm),
      options_(options != nullptr ? *options : ExtractOptions{}),
      detector_(detectMinutiaeNbis) {
  // With null options, options_ holds a default-constructed limits block, so it takes the base
  // template's limits instead and both agree on the frame.
  if (options == nullptr) options_.limits = limits;
  // reliabilityMin_ is the threshold handed to importMinutiae; it is 0.0 when the reliability
  // filter is off.
  reliabilityMin_ = options_.reliabilityFilter != 0 ? ep::kReliableMinutia : 0.0;
  limits.maxMinutiae = std::min(limits.maxMinutiae, ep::kMaxTemplateMinutiae);
  // Forces a terminator into the last byte of the copied folder name, so pcasys_lib_init never
  // reads past the array even when the caller filled it completely.
  options_.classifierFolder[ExtractOptions::kFolderLength - 1] = '\0';
}

RdModuleExtract::~RdModuleExtract() {
  // classifierReady_ is set only after a successful pcasys_lib_init in extract, so only an
  // extractor that initialised the library frees it.
  if (classifierReady_ != 0) nbis::pcasys_lib_free();
}

void RdModuleExtract::classify() {
  int index = -1;
  float confidence = 0.0f;
  const int found = nbis::pcasys_classify(workImage_.data(), workImage_.width(),
                                          workImage_.height(), &index, &confidence);
  // confidence is multiplied by 100 before it is compared with classConfidenceMin. With a minimum
  // of 60, a confidence of 0.55 gives 55, so the class stays unknown. A nonzero return from
  // pcasys_classify also gives unknown.
  if (found != 0 || options_.classConfidenceMin > 100.0 * confidence) {
    fingerprintClass = kClassUnknown;
    return;
  }
  // PCASYS's class order is "ALRSTW".
  static constexpr int32_t kByPcasysIndex[] = {kClassArch,  kClassLeftLoop,   kClassRightLoop,
                                               kClassScar,  kClassTentedArch, kClassWhorl};
  // Indexes outside the six table entries map to unknown instead of reading past the table.
  fingerprintClass = index >= 0 && index < 6 ? kByPcasysIndex[index] : kClassUnknown;
}

void RdModuleExtract::releaseDisplayImages() {
  qualityImage_ = {};
  directionImage_ = {};
  curveImage_ = {};
  // The display size is zeroed together with the buffers, so no stale width or height outlives its
  // image.
  displayWidth_ = displayHeight_ = 0;
}

void RdModuleExtract::clearResults() {
  // limpa resets the base template first. The fields that follow are the extractor's own results,
  // and each is layered on top of that base state.
  limpa();
  quality = 0;
  fingerprintClass = kClassUnknown;
  offsetX_ = offsetY_ = 0;
  // The curve array and its count are reset together, so later code never sees a count without an
  // array.
  curves.reset();
  curveCount = 0;
  detection_.release();
  releaseDisplayImages();
}

// Every failing step after detection goes through here, so a failed extraction never leaves a
// partial template behind.
int RdModuleExtract::fail(int code) {
  clearResults();
  return code;
}

int RdModuleExtract::extract(const unsigned char* image, int imageWidth, int imageHeight,
                             int xres, int yres) {
  // Results are cleared before normalisation, so an early return leaves empty results instead of
  // those of the previous image.
  clearResults();
  width = imageWidth;
  height = imageHeight;

  // The image is resampled into workImage_, bounded by limits.maxX x limits.maxY. A non-OK code is
  // returned unchanged without fail(), because the results are already clear.
  const int normalized = normalizeResolution(workImage_, image, imageWidth, imageHeight, xres,
                                             yres, limits.maxX, limits.maxY);
  if (normalized != kNormalizeOk) return normalized;
  if (options_.fftEnhance != 0) {
    // The mask and its size are reset before enhancement, so if enhanceFft throws, the stored mask
    // and its recorded size never disagree.
    foregroundMask_ = {};
    foregroundWidth_ = foregroundHeight_ = 0;
    foregroundMask_ = enhanceFft(workImage_.data(), workImage_.width(), workImage_.height(),
                                 kFftEnhancePower);
    // The size of the work image is recorded with the mask, so removeMinutiaeOutsideMask can
    // reject the mask after binarizeOnly replaces the work image.
    foregroundWidth_ = workImage_.width();
    foregroundHeight_ = workImage_.height();
  }
  if (options_.classify != 0) {
    // The classifier is initialised lazily, once per extractor. After a failed initialisation
    // classifierReady_ stays 0, so the next extract tries again.
    if (classifierReady_ == 0) {
      if (nbis::pcasys_lib_init(options_.classifierFolder) < 0) {
        return kExtractClassifierUnavailable;
      }
      classifierReady_ = 1;
    }
    classify();
  }

  // The detector fills a local result, which is moved into detection_ only on success.
  NbisDetection found;
  if (detector_(workImage_.data(), workImage_.width(), workImage_.height(), pixelDepth_,
                pixelsPerMm_, lfsParms_, found) != 0) {
    return fail(kExtractDetectionFailed);
  }
  detection_ = std::move(found);

  // quality is stored before the threshold check, but on the low-quality path fail() resets it to
  // 0. A caller therefore sees the score only after a successful extraction.
  const int score = computeQuality();
  quality = static_cast<uint8_t>(score);
  if (score < options_.minQuality) return fail(kExtractLowQuality);

  // The order matters: the border filter works on the imported minutiae, segments are built from
  // the minutiae that remain, singular points are added before the sort, and buildRidges links
  // minutiae after they are sorted.
  importMinutiae();
  removeBorderMinutiae();
  geraSegmentosPadrao();
  if (options_.singularPoints != 0) addSingularPoints();
  ordenaMinucias();
  if (options_.ridgeMap != 0) buildRidges();
  if (options_.centre != 0) {
    // Centring shifts the template into the middle of the frame. For example, maxX 800 and a work
    // width of 500 give offsetX 150. The getters later subtract that offset.
    offsetX_ = (limits.maxX - workImage_.width()) / 2;
    offsetY_ = (limits.maxY - workImage_.height()) / 2;
    translada(offsetX_, offsetY_);
  }
  return kExtractOk;
}

std::unique_ptr<RdTemplate> RdModuleExtract::extractAndCopy(const unsigned char* image,
                                                            int imageWidth, int imageHeight,
                                                            int xres, int yres) {
  // Any failure code from extract collapses to null here.
  if (extract(image, imageWidth, imageHeight, xres, yres) != kExtractOk) return nullptr;
  return getTemplate();
}

std::unique_ptr<RdTemplate> RdModuleExtract::getTemplate() const {
  // The unique_ptr takes ownership of the pointer clona returns.
  return std::unique_ptr<RdTemplate>(clona());
}

int RdModuleExtract::serializeTemplate(unsigned char* out, int formatCode, int* size) const {
  // Null pointers and a negative capacity are rejected before serializaFormato runs.
  // serializaFormato signals failure with null.
  if (out == nullptr || size == nullptr || *size < 0) return kExtractNotSerialized;
  return serializaFormato(out, size, formatCode) != nullptr ? kExtractOk : kExtractNotSerialized;
}

int RdModuleExtract::computeQuality() const {
  // The score is computed from the block quality map and the minutiae list of the last detection
  // only.
  return computeQualityScore(detection_.qualityMap, detection_.mapWidth, detection_.mapHeight,
                             detection_.minutiae);
}

int RdModuleExtract::importMinutiae() {
  // The direction count is passed so the detection's angles can be converted. reliabilityMin_
  // comes from the constructor.
  return ridgel::importMinutiae(*this, detection_.minutiae, reliabilityMin_,
                                options_.minMinutiae, lfsParms_.num_directions);
}

int RdModuleExtract::removeBorderMinutiae() {
  return ridgel::removeBorderMinutiae(*this, detection_.binary, detection_.binaryWidth,
                                      detection_.binaryHeight);
}

int RdModuleExtract::findSingularPoints(SingularPoints& found) const {
  // maps points into the block maps of detection_, so it is valid only until detection_ is
  // released or replaced.
  SingularPointMaps maps;
  maps.directionMap = detection_.directionMap;
  maps.qualityMap = detection_.qualityMap;
  maps.mapWidth = detection_.mapWidth;
  maps.mapHeight = detection_.mapHeight;
  maps.blockSize = lfsParms_.blocksize;
  maps.numDirections = lfsParms_.num_directions;
  return ridgel::findSingularPoints(maps, fingerprintClass, found) ? 1 : 0;
}

int RdModuleExtract::addSingularPoints() {
  SingularPoints found;
  // The result of findSingularPoints is ignored: when nothing is found, found stays empty and
  // nothing is appended.
  findSingularPoints(found);
  return appendSingularPoints(*this, found);
}

void RdModuleExtract::buildRidges() {
  // The ridge vector is created on first use and then reused. RidgeMap appends to it through the
  // pointer passed below.
  if (!ridges) ridges = std::make_unique<std::vector<Ridge>>();
  RidgeMap map(limits.maxX, limits.maxY, ridges.get(), workImage_.width(), workImage_.height(),
               lfsParms_.num_directions, lfsParms_.blocksize);
  map.buildRidgeMap(detection_.binary, detection_.directionMap, detection_.binaryWidth,
                    detection_.binaryHeight, detection_.mapWidth, detection_.mapHeight);
  // Minutiae are linked to ridge ends before the ridges are turned into polylines by
  // converteCristasEmPolilinhas.
  map.linkMinutiaeToRidges(*this);
  converteCristasEmPolilinhas();
}

int RdModuleExtract::removeMinutiaeOutsideMask() {
  // A mask left from an image of another size (binarizeOnly replaces the
  // work image) says nothing about this one.
  if (foregroundMask_.empty() || foregroundWidth_ != workImage_.width() ||
      foregroundHeight_ != workImage_.height()) {
    // Without a usable mask nothing is removed, and the count is returned unchanged.
    return minutiaCount;
  }
  return ridgel::removeMinutiaeOutsideMask(*this, foregroundMask_.data(), workImage_.width(),
                                           workImage_.height());
}

int RdModuleExtract::binarizeOnly(const unsigned char* image, int imageWidth, int imageHeight,
                                  int xres, int yres) {
  // Unlike extract, this keeps the template and the mask, and only replaces the work image.
  const int normalized = normalizeResolution(workImage_, image, imageWidth, imageHeight, xres,
                                             yres, limits.maxX, limits.maxY);
  if (normalized != kNormalizeOk) return normalized;
  // The previous binary image is released and zeroed first, so a failed binarisation leaves no
  // binary image rather than the old one.
  std::free(detection_.binary);
  detection_.binary = nullptr;
  detection_.binaryWidth = detection_.binaryHeight = 0;
  unsigned char* binary = nullptr;
  int binaryWidth = 0;
  int binaryHeight = 0;
  if (nbis::lfs_binarize_V2(workImage_.data(), workImage_.width(), workImage_.height(), &binary,
                            &binaryWidth, &binaryHeight, &lfsParms_) != 0) {
    return kExtractBinarizeFailed;
  }
  detection_.binary = binary;
  detection_.binaryWidth = binaryWidth;
  detection_.binaryHeight = binaryHeight;
  return kExtractOk;
}

int RdModuleExtract::binarizeOnlyFresh(const unsigned char* image, int imageWidth,
                                       int imageHeight, int xres, int yres) {
  // Clearing first drops the previous template and detection before the new binary image is made.
  clearResults();
  return binarizeOnly(image, imageWidth, imageHeight, xres, yres);
}

}  // namespace ridgel
