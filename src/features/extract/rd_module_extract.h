// RdModuleExtract: the feature extractor. Turns an 8-bit grey image into a
// minutiae template held in its own RdTemplate base, and keeps the
// intermediate results of the last extraction for the image getters.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "features/extract/extract_options.h"
#include "features/extract/nbis_detection.h"
#include "features/extract/singular_points.h"
#include "features/image/work_image.h"
#include "features/template/rd_template.h"
#include "nbis/lfs_params.h"

namespace ridgel {

// Not thread-safe: one extractor belongs to one context, whose lock
// serialises every call. Pipeline of extract(): 500 dpi work image, FFT
// enhancement with its foreground mask (option), pattern classification by
// the process-wide PCASYS classifier (option; -4 when its weights cannot be
// loaded), detection, quality score, minutia import, border filter,
// segments, cores and deltas (option), sort, ridge map and polylines
// (option), centring (option).
class RdModuleExtract : public RdTemplate {
 public:
  // Image types of getImage.
  enum ImageType : int {
    kWorkImage = 0,
    kBinaryImage = 1,
    kQualityImage = 2,
    kDirectionImage = 4,
    kCurveImage = 5,
  };

  // Null options: the ExtractOptions defaults. Null parameters: the
  // built-in MINDTCT set (32 directions). The minutia capacity is capped at
  // 1000.
  RdModuleExtract(const ExtractOptions* options, const nbis::LFSPARMS* lfsParms);
  ~RdModuleExtract() override;

  // ---- Extraction --------------------------------------------------------
  // Extracts the template of `image` (width x height bytes, rows back to
  // back, not modified) at xres x yres dpi. 1 or a negative ExtractResult;
  // the template's width and height are the caller's. Throws std::bad_alloc
  // when memory runs out.
  int extract(const unsigned char* image, int width, int height, int xres, int yres);
  // extract(), then a copy of the template; null when extract fails.
  std::unique_ptr<RdTemplate> extractAndCopy(const unsigned char* image, int width, int height,
                                             int xres, int yres);
  // A copy of the current template (null when memory runs out).
  std::unique_ptr<RdTemplate> getTemplate() const;
  // Writes the template in the format with internal code formatCode; *size
  // holds the capacity on entry and the written length on success. 1, or
  // kExtractNotSerialized.
  int serializeTemplate(unsigned char* out, int formatCode, int* size) const;
  // The quality score of the last detection (0 without one).
  int computeQuality() const;
  // Imports the last detection's minutiae into the template; its count.
  int importMinutiae();
  // Border filter over the binary image; the number removed.
  int removeBorderMinutiae();
  // Cores and deltas of the last detection's block maps, capped by the
  // template's class; 1 when at least one remains, else 0.
  int findSingularPoints(SingularPoints& found) const;
  // findSingularPoints, then appends the cores and the deltas to the
  // template (while it has room); the number appended.
  int addSingularPoints();
  // Traces the binary image of the last detection into the template's
  // ridges, links the minutiae to ridge ends and thins the ridges into the
  // polyline store.
  void buildRidges();
  // Drops minutiae outside the foreground mask, which only the FFT stage
  // makes: without a mask, or with one of another size than the work image,
  // every pixel counts as foreground. Remaining count.
  int removeMinutiaeOutsideMask();
  // Normalises the image and binarises the work image into the binary image
  // (the previous one is released first). 1, -2, -3, or kExtractBinarizeFailed.
  int binarizeOnly(const unsigned char* image, int width, int height, int xres, int yres);
  // clearResults, then binarizeOnly.
  int binarizeOnlyFresh(const unsigned char* image, int width, int height, int xres, int yres);

  // ---- Templates ---------------------------------------------------------
  // Each clears the results first and fits the work image to the loaded
  // template; 1, or kExtractBadTemplate.
  int loadTemplateBuffer(const unsigned char* bytes);
  int loadTemplateFile(const char* path);
  int loadFromTemplate(const RdTemplate& source);
  // 1, or kExtractFileNotWritten.
  int writeTemplateFile(const char* path, int* size, int formatCode) const;
  // Work image = zero image over the bounding box of the minutiae and
  // polyline points, offsets = the box minimum; an empty template releases
  // the work image. 1.
  int fitImageToTemplate();
  // Rebuilds the segment graph and sorts; the graph's result.
  int rebuildSegments();

  // ---- Intermediate images -----------------------------------------------
  // The buffer stays owned by the extractor and valid until the next
  // extraction, load or getter of the same image. 1, or kExtractNoImage.
  int getImage(int type, const uint8_t** buffer, int* width, int* height);
  int getWorkImage(const uint8_t** buffer, int* width, int* height) const;
  int getBinaryImage(const uint8_t** buffer, int* width, int* height) const;
  int getQualityImage(const uint8_t** buffer, int* width, int* height);
  int getDirectionImage(const uint8_t** buffer, int* width, int* height);
  int getCurveImage(const uint8_t** buffer, int* width, int* height);

  // ---- Minutiae and segments ----------------------------------------------
  // Coordinates in and out of getMinutia, findMinutia, addMinutia and
  // findSegmentNear are relative to the work image: the offsets are taken
  // off on the way out and added on the way in.
  // Copy of minutia / segment i into *out; 1, or kExtractBadTemplate.
  int getMinutiaRecord(int i, Minutia* out) const;
  int getMinutia(int i, int* x, int* y, int* angle, int* type) const;
  // Index of the first minutia with |xi - x| < r and |yi - y| < r, or
  // kExtractNothingNear.
  int findMinutia(int x, int y, int r) const;
  // Index of the added (or identical existing) minutia; -1 when the array
  // cannot grow.
  int addMinutia(int x, int y, int angle, int type);
  int addMinutiaRecord(const Minutia& record);
  // Removes minutia i and its segments; 1, or kExtractBadTemplate.
  int removeMinutia(int i);
  int getSegmentRecord(int i, Segment* out) const;
  int getSegment(int i, int* a, int* b, int* length, int* angle, int* attribute) const;
  int addSegmentRecord(const Segment& record);
  // First segment whose end minutiae bracket the point in x and y and whose
  // line lies closer than d; or kExtractNothingNear.
  int findSegmentNear(int x, int y, int d) const;

  // ---- State -------------------------------------------------------------
  // Resets the template (quality 0, class unknown, offsets 0) and releases
  // the detection, the curves and the display images; the work image and
  // the foreground mask stay for reuse.
  void clearResults();

  const ExtractOptions& options() const { return options_; }
  const nbis::LFSPARMS& lfsParms() const { return lfsParms_; }
  const NbisDetection& detection() const { return detection_; }
  const WorkImage& workImage() const { return workImage_; }
  // The 0/255 mask of the last FFT enhancement (empty without one).
  const std::vector<uint8_t>& foregroundMask() const { return foregroundMask_; }
  int offsetX() const { return offsetX_; }
  int offsetY() const { return offsetY_; }

  // Replaces the minutia detector (the library's MINDTCT by default); lets
  // tests feed a known detection through the pipeline.
  void setDetector(MinutiaDetector detector) { detector_ = std::move(detector); }

 private:
  int fail(int code);  // clearResults, then code
  // Classifies the work image with the shared classifier into
  // fingerprintClass (unknown below classConfidenceMin or on failure).
  void classify();
  void releaseDisplayImages();

  nbis::LFSPARMS lfsParms_;
  int32_t pixelDepth_;
  double pixelsPerMm_;
  uint8_t classifierReady_ = 0;
  double reliabilityMin_;
  NbisDetection detection_;  // list, block maps and binary image
  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
  ExtractOptions options_;
  std::vector<uint8_t> qualityImage_;
  std::vector<uint8_t> directionImage_;
  std::vector<uint8_t> curveImage_;
  int displayWidth_ = 0;   // size of the quality and direction images
  int displayHeight_ = 0;
  std::vector<uint8_t> foregroundMask_;  // 0/255, foregroundWidth_ x foregroundHeight_
  int foregroundWidth_ = 0;
  int foregroundHeight_ = 0;
  WorkImage workImage_;
  MinutiaDetector detector_;
};

}  // namespace ridgel
