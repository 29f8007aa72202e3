// The natives of com.morvane.ridgeljava.RidgelJavaNative. Each converts its
// Java arguments, calls one C export and returns the export's code. No C++
// exception reaches the virtual machine.
#include <limits>
#include <new>

#include "com_morvane_ridgeljava_RidgelJavaNative.h"
#include "frontend/java/java_arrays.h"
#include "frontend/java/java_callbacks.h"
#include "ridgel/ridgel.h"

using ridgel::java::ByteElements;
using ridgel::java::holdsImage;
using ridgel::java::IntElements;
using ridgel::java::OutputCapacity;
using ridgel::java::StringChars;
using ridgel::java::TemplateBytes;

namespace {

// The export calls and the element wrappers run inside this try, so a bad_alloc from a template
// copy becomes a return code instead of crossing into the virtual machine. Wrappers built inside
// the lambda are destroyed during unwinding, which releases their arrays before the code is
// returned.
template <typename Call>
jint guarded(Call&& call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return RD_ERROR_ALLOCATION;
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

// The image's pixels, or null (the export then answers
// RD_ERROR_INVALID_ARGUMENT after its own earlier checks) when the array is
// shorter than width x height x channels bytes.
unsigned char* imageOrNull(const ByteElements& image, int width, int height, int channels) {
  // Example: width 300, height 400, channels 3 gives 120000 pixels; an array of 359999 bytes gives
  // 359999 / 3 = 119999, which is fewer, so null is passed. Non-positive sizes return true and the
  // pointer passes unchanged.
  return holdsImage(image.length(), width, height, channels) ? image.get() : nullptr;
}

// A parameter getter: threshold and rotation tolerance into element 0 of
// each array.
int getParameters(JNIEnv* env, jintArray threshold, jintArray rotationMax, jint context,
                  int (*get)(int*, int*, int)) {
  // Both arrays stay held until the getter returns, and they are released with copy-back. The
  // values written into element 0 reach Java only when t and r are destroyed.
  IntElements t(env, threshold);
  IntElements r(env, rotationMax);
  return get(t.get(), r.get(), context);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdInitialize(JNIEnv*, jclass) {
  // This native has no arguments to convert, so it needs no wrapper or guard.
  return RdInitialize();
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdFinalize(JNIEnv*, jclass) {
  return RdFinalize();
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdCreateContext(JNIEnv* env, jclass,
                                                                                    jintArray contextId) {
  return guarded([&] {
    // The export writes the new context id into element 0, which is copied back when id is
    // released at the end of the lambda.
    IntElements id(env, contextId);
    return RdCreateContext(id.get());
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdDestroyContext(JNIEnv*, jclass,
                                                                                     jint context) {
  return RdDestroyContext(context);
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdExtract(
    JNIEnv* env, jclass, jbyteArray raw, jint width, jint height, jint res, jbyteArray tpt,
    jintArray tptSize, jint context, jint format) {
  return guarded([&] {
    // The image is only read, so it is released without copy-back; the template array is
    // read-write so the written bytes reach Java.
    ByteElements image(env, raw, ByteElements::kRead);
    ByteElements out(env, tpt, ByteElements::kReadWrite);
    IntElements size(env, tptSize);
    // The capacity is built after out because it clamps the caller's size to out.length().
    OutputCapacity capacity(size.get(), out);
    const int result = RdExtractEx(imageOrNull(image, width, height, 1), width, height, res, out.get(),
                                   capacity.get(), context, format);
    // The size is stored only when the export returns success; on failure the Java element keeps
    // the caller's value, not the clamped one.
    capacity.store(result >= 0);
    return result;
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdTemplateConvert(
    JNIEnv* env, jclass, jbyteArray tpt, jbyteArray newTpt, jintArray newTptSize, jint context,
    jint format) {
  return guarded([&] {
    // The input template is copied into a zero-padded buffer; if its header declares a record
    // running past the array, the export sees only zeros.
    TemplateBytes in(env, tpt);
    ByteElements out(env, newTpt, ByteElements::kReadWrite);
    IntElements size(env, newTptSize);
    OutputCapacity capacity(size.get(), out);
    const int result = RdConvertTemplate(in.get(), out.get(), capacity.get(), context, format);
    capacity.store(result >= 0);
    return result;
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdVerify(JNIEnv* env, jclass,
                                                                             jbyteArray queryTpt,
                                                                             jbyteArray referenceTpt,
                                                                             jintArray score, jint context) {
  return guarded([&] {
    // Both templates are copied separately, and the score goes into element 0 of the score array.
    TemplateBytes query(env, queryTpt);
    TemplateBytes reference(env, referenceTpt);
    IntElements points(env, score);
    return RdVerify(query.get(), reference.get(), points.get(), context);
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdIdentifyPrepare(JNIEnv* env, jclass,
                                                                                      jbyteArray queryTpt,
                                                                                      jint context) {
  return guarded([&] {
    TemplateBytes query(env, queryTpt);
    // Only the query is passed here; RdIdentify below passes one reference at a time with the same
    // context.
    return RdIdentifyPrepare(query.get(), context);
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdIdentify(JNIEnv* env, jclass,
                                                                               jbyteArray referenceTpt,
                                                                               jintArray score, jint context) {
  return guarded([&] {
    TemplateBytes reference(env, referenceTpt);
    IntElements points(env, score);
    return RdIdentify(reference.get(), points.get(), context);
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdSetIdentifyParameters(
    JNIEnv*, jclass, jint threshold, jint rotationMax, jint context) {
  // Plain int arguments pass straight through, with nothing to release.
  return RdSetIdentifyParameters(threshold, rotationMax, context);
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdSetVerifyParameters(
    JNIEnv*, jclass, jint threshold, jint rotationMax, jint context) {
  return RdSetVerifyParameters(threshold, rotationMax, context);
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdGetIdentifyParameters(
    JNIEnv* env, jclass, jintArray threshold, jintArray rotationMax, jint context) {
  return guarded([&] {
    return getParameters(env, threshold, rotationMax, context, RdGetIdentifyParameters);
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdGetVerifyParameters(
    JNIEnv* env, jclass, jintArray threshold, jintArray rotationMax, jint context) {
  return guarded([&] {
    return getParameters(env, threshold, rotationMax, context, RdGetVerifyParameters);
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdStartEnroll(JNIEnv*, jclass,
                                                                                  jint context) {
  return RdStartEnroll(context);
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdEnroll(
    JNIEnv* env, jclass, jbyteArray raw, jint width, jint height, jint res, jbyteArray tpt,
    jintArray tptSize, jintArray quality, jint format, jint context) {
  return guarded([&] {
    ByteElements image(env, raw, ByteElements::kRead);
    ByteElements out(env, tpt, ByteElements::kReadWrite);
    IntElements size(env, tptSize);
    IntElements q(env, quality);
    OutputCapacity capacity(size.get(), out);
    // RdEnroll writes the quality exactly when it writes a template; no
    // consolidated quality is ever INT_MIN.
    int mergedQuality = std::numeric_limits<int>::min();
    // mergedQuality starts at INT_MIN, a value no consolidated quality takes. A changed value
    // therefore shows that the export wrote a quality, and with it a template.
    const int result = RdEnroll(imageOrNull(image, width, height, 1), width, height, res, out.get(),
                                capacity.get(), q.get() == nullptr ? nullptr : &mergedQuality, format, context);
    // Success alone is not enough: RdEnroll may succeed without producing a template yet, and then
    // neither the size nor the quality is handed back.
    const bool written = result >= 0 && mergedQuality != std::numeric_limits<int>::min();
    capacity.store(written);
    // q.get() is non-null here, because mergedQuality can only change when its address was passed,
    // which happens only for a non-null q.
    if (written) *q.get() = mergedQuality;
    return result;
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdBiometricDisplay(
    JNIEnv* env, jclass, jbyteArray tpt, jbyteArray raw, jint width, jint height, jint res,
    jbyteArray rgb, jint context) {
  return guarded([&] {
    // The template is copied, the grey image is only read, and the RGB array is read-write so the
    // drawn pixels are copied back.
    TemplateBytes in(env, tpt);
    ByteElements image(env, raw, ByteElements::kRead);
    ByteElements out(env, rgb, ByteElements::kReadWrite);
    // The output must hold width x height x 3 bytes and the input width x height; a shorter array
    // is passed as null.
    return RdBiometricDisplayRaw(in.get(), imageOrNull(image, width, height, 1), width, height, res,
                                 imageOrNull(out, width, height, 3), context);
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdSetBiometricDisplayColors(
    JNIEnv*, jclass, jint minutiae, jint matchedMinutiae, jint segments, jint matchedSegments,
    jint directions, jint matchedDirections) {
  return RdSetBiometricDisplayColors(minutiae, matchedMinutiae, segments, matchedSegments, directions,
                                     matchedDirections);
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdGetRidgelVersion(JNIEnv* env, jclass,
                                                                                       jintArray major,
                                                                                       jintArray minor) {
  return guarded([&] {
    IntElements outMajor(env, major);
    IntElements outMinor(env, minor);
    // When either array is missing or empty, both nulls go to the export and neither Java array is
    // written.
    if (outMajor.get() == nullptr || outMinor.get() == nullptr) {
      return RdGetRidgelVersion(nullptr, nullptr);
    }
    unsigned char majorByte = 0;
    unsigned char minorByte = 0;
    // The version bytes are read into locals first and then widened into each array's element 0.
    const int result = RdGetRidgelVersion(&majorByte, &minorByte);
    *outMajor.get() = majorByte;
    *outMinor.get() = minorByte;
    return result;
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdCapInitialize(JNIEnv* env,
                                                                                    jclass javaClass) {
  return guarded([&] {
    // The callback target is recorded before capture starts, so status events sent during
    // RdCapInitialize already find the class. The cast gives both returns of the lambda the same
    // type.
    if (!ridgel::java::recordCallbackTarget(env, javaClass)) return static_cast<int>(RD_ERROR_ALLOCATION);
    return RdCapInitialize(ridgel::java::javaStatusCallback);
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdCapFinalize(JNIEnv*, jclass) {
  return RdCapFinalize();
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdCapStartCapture(JNIEnv* env, jclass,
                                                                                      jstring sensor) {
  return guarded([&] {
    // The sensor's characters stay held until the export returns and are released afterwards; a
    // null string passes a null pointer.
    StringChars id(env, sensor);
    // The finger and image callbacks are given with each start, while the status callback was
    // given at initialisation.
    return RdCapStartCapture(id.get(), ridgel::java::javaFingerCallback, ridgel::java::javaImageCallback);
  });
}

JNIEXPORT jint JNICALL Java_com_morvane_ridgeljava_RidgelJavaNative_RdCapStopCapture(JNIEnv* env, jclass,
                                                                                     jstring sensor) {
  return guarded([&] {
    StringChars id(env, sensor);
    // The same sensor string conversion as in start capture; nothing is written back to Java.
    return RdCapStopCapture(id.get());
  });
}

}  // extern "C"

