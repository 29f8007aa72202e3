// The extractor's template loads and stores, the work image fitted to a
// loaded template, and the segment rebuild after edits.
#include "features/extract/rd_module_extract.h"

#include <algorithm>
#include <climits>

#include "features/extract/extract_parameters.h"
#include "features/image/resolution_parameters.h"

namespace ridgel {

int RdModuleExtract::loadTemplateBuffer(const unsigned char* bytes) {
  // Clearing first means a failed load leaves an empty template. deserializa signals failure with
  // null.
  clearResults();
  if (bytes == nullptr || deserializa(bytes) == nullptr) return fail(kExtractBadTemplate);
  return fitImageToTemplate();
}

int RdModuleExtract::loadTemplateFile(const char* path) {
  clearResults();
  // A failed file load also ends with clearResults, through fail().
  if (!carregaArquivo(path)) return fail(kExtractBadTemplate);
  return fitImageToTemplate();
}

int RdModuleExtract::writeTemplateFile(const char* path, int* size, int formatCode) const {
  if (size == nullptr) return kExtractFileNotWritten;
  // Only a return of exactly 1 from gravaArquivo counts as written.
  return gravaArquivo(path, size, formatCode) == 1 ? kExtractOk : kExtractFileNotWritten;
}

int RdModuleExtract::loadFromTemplate(const RdTemplate& source) {
  // Loading from itself only refits the work image, because clearResults would destroy the source
  // before the copy.
  if (&source == this) return fitImageToTemplate();
  clearResults();
  // The capacities stay those of this template's arrays, grown to hold the
  // source's content; the frame is the source's.
  if (!reserveMinutiae(source.minutiaCount) || !reserveSegments(source.segmentCount)) {
    return fail(kExtractBadTemplate);
  }
  std::copy(source.minutiae.get(), source.minutiae.get() + source.minutiaCount, minutiae.get());
  std::copy(source.segments.get(), source.segments.get() + source.segmentCount, segments.get());
  minutiaCount = source.minutiaCount;
  segmentCount = source.segmentCount;
  quality = source.quality;
  fingerprintClass = source.fingerprintClass;
  // Only the frame comes from the source. maxMinutiae stays this extractor's capped value.
  limits.maxX = source.limits.maxX;
  limits.maxY = source.limits.maxY;
  // The counts are clamped to the fixed polyline stores, so the copies below never write past
  // them.
  pointCount = std::clamp(source.pointCount, 0, kMaxPolylinePoints);
  polylineCount = std::clamp(source.polylineCount, 0, kMaxPolylines);
  std::copy(source.points(), source.points() + pointCount, points());
  std::copy(source.polylines(), source.polylines() + polylineCount, polylines());
  // Ridges are copied only when the source has them. Otherwise this template's existing ridges are
  // left as they are.
  if (source.ridges) {
    if (ridges) {
      *ridges = *source.ridges;
    } else {
      ridges = std::make_unique<std::vector<Ridge>>(*source.ridges);
    }
  }
  // Curves are replaced only when the source has some; clearResults has already reset them.
  if (source.curves && source.curveCount > 0) {
    curves.reset(new TemplateCurve[source.curveCount]);
    std::copy(source.curves.get(), source.curves.get() + source.curveCount, curves.get());
    curveCount = source.curveCount;
  }
  return fitImageToTemplate();
}

int RdModuleExtract::fitImageToTemplate() {
  // The bounding box starts inverted, so minX > maxX afterwards means there was no minutia and no
  // point.
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  const auto cover = [&](int x, int y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  };
  for (int i = 0; i < minutiaCount; ++i) cover(minutiae[i].x, minutiae[i].y);
  const int used = std::clamp(pointCount, 0, kMaxPolylinePoints);
  for (int i = 0; i < used; ++i) cover(points()[i].x, points()[i].y);
  if (minX > maxX) {
    workImage_.release();
    offsetX_ = offsetY_ = 0;
    return kExtractOk;
  }
  // Coordinates are 16-bit, so a box may be up to 65536 wide; the work image
  // keeps its 16-bit size.
  const int boxWidth = std::min(maxX - minX + 1, kMaxImageSide);
  const int boxHeight = std::min(maxY - minY + 1, kMaxImageSide);
  // For example, minutiae spanning x 100..349 give a box 250 wide and offsetX 100, so the getters
  // report x from 0 to 249.
  workImage_.resize(static_cast<int16_t>(boxWidth), static_cast<int16_t>(boxHeight));
  // The resized buffer is zero-filled, so the fitted work image is blank and only marks the frame.
  std::fill_n(workImage_.data(), static_cast<std::size_t>(boxWidth) * boxHeight, 0);
  offsetX_ = minX;
  offsetY_ = minY;
  return kExtractOk;
}

int RdModuleExtract::rebuildSegments() {
  const int result = geraSegmentos(true, true, extract_parameters::kGraphNeighbours,
                                   extract_parameters::kGraphMinDistance);
  // Minutiae are sorted after the graph is rebuilt, matching the order in extract, and the graph's
  // own result is returned.
  ordenaMinucias();
  return result;
}

}  // namespace ridgel
