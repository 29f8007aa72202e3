// EnrollmentSet: collects the samples of one finger (grey image and format 1
// template) and consolidates them into one template that covers more of the
// finger and keeps only minutiae seen more than once.
//
// Every sample graph and raster lives in bordered coordinates: shifted by
// +100 in x and y against the image the sample came with. Not thread-safe:
// one set belongs to one engine context, whose lock serialises every call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "matching/enrollment/graph/geometry_tables.h"
#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

class EnrollmentSet {
 public:
  static constexpr int32_t kCapacity = 20;
  static constexpr int32_t kBorder = 100;          // pixels of 255 around every image
  static constexpr int32_t kForegroundDrop = 20;   // foreground block detector parameter
  static constexpr int32_t kMinQuality = 10;       // samples below are refused

  // Results of consolidate besides the merge count.
  static constexpr int32_t kNotEnoughSamples = -1;
  static constexpr int32_t kNotWritten = -2;
  static constexpr int32_t kBufferTooSmall = -3;

  // Builds the geometry tables; throws std::bad_alloc when memory runs out.
  EnrollmentSet();
  ~EnrollmentSet();
  EnrollmentSet(const EnrollmentSet&) = delete;
  EnrollmentSet& operator=(const EnrollmentSet&) = delete;

  // Drops every sample and result: the start of a new enrollment.
  void reset();

  // Stores one sample: the grey image (width x height bytes, rows back to
  // back; may be null) in whose frame the template's minutiae lie, and the
  // template in format 1 (templateLength bytes). 0 when stored; -1 when
  // refused (quality below 10, 20 samples held, unreadable template,
  // minutiae beyond 32667 in x or y, or an image that cannot be used), and
  // then nothing changes.
  int32_t addSample(const uint8_t* image, int32_t width, int32_t height, int32_t resolution,
                    const uint8_t* templateBytes, size_t templateLength, int32_t quality);

  // Takes back the newest sample, for a caller that refuses the call which
  // added it: the samples are again those before that addSample. The
  // results of the last consolidation are released with it (they may
  // include it); every consolidation makes its results from the samples
  // alone. Nothing happens when no sample is held.
  void removeNewestSample();

  // Merges all samples. On success writes the merged template in format 1
  // into out (*length: capacity in, bytes written out), the merged quality
  // and the coverage percentage, and returns the number of samples merged
  // (3 or more). -1 when fewer than 3 samples could be merged, -2 when the
  // merged graph cannot be written (fewer than 2 minutiae left), -3 when the
  // buffer is too small (nothing written, *length unchanged).
  int32_t consolidate(uint8_t* out, int32_t* length, int32_t* coverage, int32_t* quality);

  int32_t sampleCount() const { return sampleCount_; }
  const MinutiaGraph* sample(int32_t i) const { return samples_[i]; }
  const Raster* sampleMask(int32_t i) const { return sampleMasks_[i]; }
  const MinutiaGraph* consolidated() const { return consolidated_; }
  const Raster* mergedMask() const { return mergedMask_; }
  const Raster* mergedImage() const { return mergedImage_; }
  // The sample into whose frame the last consolidation aligned the others
  // (-1 before one merged several samples).
  int32_t referenceSample() const { return reference_; }

 private:
  // Releases every sample and result and nulls their slots.
  void clearSamples();
  // Releases sample slot i and nulls it.
  void releaseSample(int32_t i);
  void clearResults();
  // The padded grey image and its foreground mask; false when unusable.
  bool prepareImage(const uint8_t* image, int32_t width, int32_t height, Raster** padded,
                    Raster** mask) const;
  int32_t coveragePercent(int32_t reference) const;

  MinutiaGraph* samples_[kCapacity] = {};
  Raster* sampleMasks_[kCapacity] = {};
  Raster* sampleImages_[kCapacity] = {};
  MinutiaGraph* consolidated_ = nullptr;
  Raster* mergedMask_ = nullptr;
  Raster* mergedImage_ = nullptr;
  int32_t sampleCount_ = 0;
  int32_t reference_ = -1;
  GeometryTables* tables_ = nullptr;
};

}  // namespace ridgel
