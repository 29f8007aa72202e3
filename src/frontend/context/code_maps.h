// The tables by which the front end turns the codes of the extractor, the
// serializers, the matcher, the enrollment set and the capture plug-ins into
// the public return codes.
#pragma once

#include <cstddef>

namespace ridgel {

// Extractor result: 1 (success) gives 0, -5 (quality below the minimum)
// gives -115, anything else -108.
int mapExtractResult(int result);

// Public template format code to the serializer code: 0 and 1 give 1; 2, 3,
// 200, 201 are unchanged; 100 (classic) gives 99; anything else gives -208.
int mapPublicFormat(int format);

// Matcher result: 2 (match) gives 1; 0 (no match) and 1 (done) give 0; -1
// (template does not load) gives -8; -5, -7, -107 pass; anything else -113.
int mapMatcherResult(int result);

// Enrollment consolidation: non-negative values pass; -1 (too few merged
// samples) gives 0; -3 (buffer too small) gives -114; any other -113.
int mapConsolidateResult(int result);

// Why writing a template into the caller's buffer failed, from the
// capacity the writer needs (0: the template cannot be stored in that
// format) and the capacity given: -114 only when the needed capacity is
// larger, so that a bigger buffer succeeds; `refused` when the template
// cannot be stored; -113 otherwise.
int mapWriteFailure(size_t required, int capacity, int refused);

// Capture object start/stop result to the public code.
int mapCaptureResult(int result);

// "File" device image-load result to the public code.
int mapFileLoadResult(int result);

// Quality class of a template quality byte read as signed: below 20 gives
// 0, below 60 gives 1, otherwise 2.
int qualityClass(signed char quality);

// Enrollment class from the consolidation result r (>= 0), the consolidated
// quality q and the coverage percentage cov.
int enrollmentClass(int r, int q, int cov);

}  // namespace ridgel
