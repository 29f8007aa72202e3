// Fuzz target: the Java binding's natives called with hostile arguments
// through a fake JNI environment (fake_jni.h), without a virtual machine.
//
// The input is a program of up to kMaxCalls native calls. Each call starts
// with a byte that picks the native; its arguments follow, each read from
// the input:
// - byte[] and int[]: a control byte picks null, empty, short (fewer
//   elements than the other arguments claim), long, right-sized, or an
//   array whose element request fails (OutOfMemoryError pending); contents
//   come from the input, from a synthetic ridge pattern (images), or from a
//   template an earlier call of the program wrote (templates, then possibly
//   cut short or with one byte changed);
// - ints: a control byte picks a usual value (image sides of 20..64 pixels,
//   resolutions that keep the work image small, the program's contexts,
//   the public formats) or one of the edge values, or four raw bytes.
// Every program starts on an initialised library with two contexts, their
// enrollment and parameters reset.
//
// Checks, besides AddressSanitizer on the fake's exact-size element copies:
// the code is the C API's (RD_ERROR_INVALID_ARGUMENT for a null or short
// array, RD_ERROR_NOT_INITIALIZED before initialisation, a known code
// otherwise), every element buffer and string is released, input arrays
// keep their contents, an injected failure stays pending and no other JNI
// call follows it, and successful calls leave their outputs in the Java
// arrays (template length within the array, context id, parameters,
// version).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "com_morvane_ridgeljava_RidgelJavaNative.h"
#include "common/byte_io.h"
#include "fake_jni.h"
#include "ridgel/ridgel.h"

namespace {

using ridgel::fuzz::FakeJni;

constexpr int kMaxCalls = 16;
constexpr int kContextSlots = 32;
constexpr std::size_t kProgramContexts = 2;
// Largest image side of a right-sized image, and largest array made.
constexpr int kMaxSide = 64;
constexpr std::size_t kMaxArray = std::size_t{kMaxSide} * kMaxSide * 3 + 64;
constexpr std::size_t kMaxTemplatePool = 4;
constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void finding(const char* native, const char* what, int result) {
  std::fprintf(stderr, "java_arguments_fuzz: %s: %s (returned %d)\n", native, what, result);
  std::abort();
}

// Up to `count` bytes of the input; zeros once it is used up.
std::vector<jbyte> takeBytes(ridgel::ByteReader& in, std::size_t count) {
  std::vector<jbyte> out(count, 0);
  in.readBytes(out.data(), std::min(count, in.remaining()));
  return out;
}

int32_t pick(ridgel::ByteReader& in, std::initializer_list<int32_t> values) {
  const std::size_t index = in.u8() % (values.size() + 1);
  if (index == values.size()) return in.i32le();
  return values.begin()[index];
}

// How an array argument is shaped.
enum class Shape { kNull, kEmpty, kShort, kLong, kRightSized, kFailing };

Shape shapeOf(uint8_t control) {
  switch (control % 16) {
    case 0: return Shape::kNull;
    case 1: return Shape::kEmpty;
    case 2:
    case 3: return Shape::kShort;
    case 4: return Shape::kLong;
    case 5: return Shape::kFailing;
    default: return Shape::kRightSized;
  }
}

std::size_t lengthFor(Shape shape, std::size_t needed, ridgel::ByteReader& in) {
  switch (shape) {
    case Shape::kNull:
    case Shape::kEmpty: return 0;
    case Shape::kShort: return needed == 0 ? 0 : needed - 1 - in.u8() % std::min<std::size_t>(needed, 256);
    case Shape::kLong: return std::min(kMaxArray, needed + 1 + in.u8() % 16);
    default: return std::min(kMaxArray, needed);
  }
}

// The pixels of a `width` x `height` image in `length` bytes: input bytes,
// a ridge pattern with a break (so it has ridge endings), or a flat grey.
std::vector<jbyte> imagePixels(ridgel::ByteReader& in, std::size_t length, int width) {
  const uint8_t source = in.u8();
  if (source % 3 == 0) return takeBytes(in, length);
  std::vector<jbyte> pixels(length, static_cast<jbyte>(in.u8()));
  if (source % 3 == 2 || width <= 0) return pixels;
  const double period = 6 + in.u8() % 8;
  const int cx = in.u8() % kMaxSide;
  const int cy = in.u8() % kMaxSide;
  for (std::size_t i = 0; i < length; ++i) {
    const int x = static_cast<int>(i % static_cast<std::size_t>(width));
    const int y = static_cast<int>(i / static_cast<std::size_t>(width));
    const double shift = (x > cx && y > cy) ? period / 2 : 0;
    const double r = std::hypot(x - cx, y - cy) + shift;
    pixels[i] = static_cast<jbyte>(static_cast<uint8_t>(static_cast<int>(128 + 110 * std::sin(2 * kPi * r / period))));
  }
  return pixels;
}

// One program's run: the fake environment, what the library's state is
// expected to be, and the arguments of the current call.
class Program {
 public:
  explicit Program(FakeJni& jni) : jni_(jni), env_(jni.env()) {}

  // Brings the library to its state between programs: initialised, the
  // two base contexts alive with no enrollment and default parameters, no
  // other context. Contexts are costly to make, so they are kept from one
  // program to the next unless a program destroyed them.
  void start() {
    if (!initialized_) {
      RdInitialize();
      initialized_ = true;
      contexts_.clear();
    }
    for (int id : contexts_) {
      if (std::find(base_.begin(), base_.end(), id) == base_.end()) RdDestroyContext(id);
    }
    std::vector<int> alive;
    for (int id : base_) {
      if (std::find(contexts_.begin(), contexts_.end(), id) != contexts_.end()) alive.push_back(id);
    }
    while (alive.size() < kProgramContexts) {
      int id = -1;
      if (RdCreateContext(&id) != RD_OK) std::abort();
      alive.push_back(id);
    }
    base_ = alive;
    contexts_ = alive;
    for (int id : base_) {
      RdStartEnroll(id);
      RdSetIdentifyParameters(0, -1, id);
      RdSetVerifyParameters(0, -1, id);
    }
    pool_.clear();
  }

  void call(ridgel::ByteReader& in) {
    // Initialising, finalising and making contexts are slow: they take one
    // selector value each.
    const uint8_t selector = in.u8();
    const int native = selector >= 252 ? 255 - selector : 4 + selector % 16;
    beginCall();
    switch (native) {
      case 0: initialize(); break;
      case 1: finalize(); break;
      case 2: createContext(in); break;
      case 3: destroyContext(in); break;
      case 4: extract(in); break;
      case 5: convert(in); break;
      case 6: verify(in); break;
      case 7: identifyPrepare(in); break;
      case 8: identify(in); break;
      case 9: setParameters(in, true); break;
      case 10: setParameters(in, false); break;
      case 11: getParameters(in, true); break;
      case 12: getParameters(in, false); break;
      case 13: startEnroll(in); break;
      case 14: enroll(in); break;
      case 15: display(in); break;
      case 16: setColors(in); break;
      case 17: version(in); break;
      case 18: capture(in, true); break;
      default: capture(in, false); break;
    }
    jni_.clear();
  }

 private:
  // --- arguments -------------------------------------------------------

  // Converts like the natives do, in argument order: after a failed element
  // request every later array is null; a null Java reference is null.
  bool convertedNull(bool isNull, bool failing) {
    if (isNull || pending_) return true;
    if (failing) {
      pending_ = true;
      failed_ = true;
      return true;
    }
    return false;
  }

  int dimension(ridgel::ByteReader& in) {
    const uint8_t b = in.u8();
    if (b < 224) return 20 + b % (kMaxSide - 19);
    return pick(in, {0, -1, 1, 19, kMaxSide + 1, 4000, INT32_MAX, INT32_MIN, 32767, 46341});
  }

  // Resolutions that keep the work image at most about 2 x kMaxSide wide.
  int resolution(ridgel::ByteReader& in) {
    const uint8_t b = in.u8();
    if (b < 128) return 500;
    if (b < 200) return 250 + (b - 128) * 10;
    const int32_t r = pick(in, {0, -1, 49, 5001, 5000, 2000, INT32_MIN, INT32_MAX});
    return (r >= 50 && r < 250) ? 500 : r;
  }

  int context(ridgel::ByteReader& in) {
    const uint8_t b = in.u8();
    if (b < 224 && !contexts_.empty()) return contexts_[b % contexts_.size()];
    return pick(in, {-1, 32, 31, 33, INT32_MIN, INT32_MAX});
  }

  int format(ridgel::ByteReader& in) { return pick(in, {0, 1, 2, 3, 100, 200, 201, -1, 4, 101, 202}); }

  // An image argument of width x height x channels bytes.
  jbyteArray image(ridgel::ByteReader& in, int width, int height, int channels, bool* isNull) {
    const Shape shape = shapeOf(in.u8());
    int64_t pixels = 0;
    if (width > 0 && height > 0) pixels = int64_t{width} * height;
    const std::size_t capped = static_cast<std::size_t>(std::min<int64_t>(pixels, int64_t(kMaxArray)) * channels);
    const std::size_t length = lengthFor(shape, std::min(capped, kMaxArray), in);
    if (shape == Shape::kNull) {
      *isNull = convertedNull(true, false);
      return nullptr;
    }
    const bool holds = width <= 0 || height <= 0 || pixels <= int64_t(length) / channels;
    const bool failing = shape == Shape::kFailing;
    // A failed request leaves no elements, so the image reads as absent.
    *isNull = convertedNull(false, failing) || !holds;
    return jni_.newByteArray(channels == 1 ? imagePixels(in, length, width) : std::vector<jbyte>(length, 0x5A),
                             failing);
  }

  // An output byte[] of a size from the input.
  jbyteArray output(ridgel::ByteReader& in, bool* isNull) {
    const Shape shape = shapeOf(in.u8());
    if (shape == Shape::kNull) {
      *isNull = convertedNull(true, false);
      return nullptr;
    }
    std::size_t length = 0;
    if (shape != Shape::kEmpty) length = in.u16le() % 8192;
    *isNull = convertedNull(false, shape == Shape::kFailing);
    return jni_.newByteArray(std::vector<jbyte>(length, 0x33), shape == Shape::kFailing);
  }

  // An int[]; `first` is element 0 when it has one.
  jintArray ints(ridgel::ByteReader& in, int first, bool* isNull) {
    const Shape shape = shapeOf(in.u8());
    if (shape == Shape::kNull) {
      *isNull = convertedNull(true, false);
      return nullptr;
    }
    std::vector<jint> values;
    if (shape != Shape::kEmpty && shape != Shape::kShort) values.push_back(first);
    if (shape == Shape::kLong) values.push_back(first);
    const bool failing = shape == Shape::kFailing;
    // An empty int[] is taken as null without a request.
    *isNull = convertedNull(values.empty(), failing && !values.empty()) || values.empty();
    return jni_.newIntArray(std::move(values), failing);
  }

  // A capacity element: the output's length, more, less, or odd values.
  int capacity(ridgel::ByteReader& in, std::size_t outputLength) {
    const int length = static_cast<int>(outputLength);
    return pick(in, {length, length, length + 1, length * 2 + 100, length - 1, 0, -1, INT32_MAX,
                     INT32_MIN, 1 << 20});
  }

  // A template byte[]: from the input, or one an earlier call wrote,
  // whole, cut short or with one byte changed.
  jbyteArray templateArray(ridgel::ByteReader& in, bool* isNull) {
    const uint8_t control = in.u8();
    const Shape shape = shapeOf(control);
    if (shape == Shape::kNull) {
      *isNull = convertedNull(true, false);
      return nullptr;
    }
    std::vector<jbyte> bytes;
    if (shape != Shape::kEmpty) {
      if ((control & 0x10) != 0 && !pool_.empty()) {
        bytes = pool_[in.u8() % pool_.size()];
        const uint8_t change = in.u8();
        if (shape == Shape::kShort && !bytes.empty()) {
          bytes.resize(bytes.size() - 1 - in.u16le() % bytes.size());
        } else if (change < 64 && !bytes.empty()) {
          bytes[in.u16le() % bytes.size()] = static_cast<jbyte>(in.u8());
        }
      } else {
        bytes = takeBytes(in, in.u16le() % 4096);
      }
    }
    *isNull = convertedNull(false, false);
    // The natives copy templates with a region request, which cannot fail
    // for a whole array: no failing shape here.
    return jni_.newByteArray(std::move(bytes));
  }

  jstring sensorId(ridgel::ByteReader& in, bool* isNull) {
    const Shape shape = shapeOf(in.u8());
    if (shape == Shape::kNull) {
      *isNull = convertedNull(true, false);
      return nullptr;
    }
    std::string id;
    const std::size_t length = shape == Shape::kEmpty ? 0 : in.u8() % 24;
    for (std::size_t i = 0; i < length; ++i) id.push_back(static_cast<char>(in.u8() | 1));
    if (in.u8() % 4 == 0) id = "File";
    *isNull = convertedNull(false, shape == Shape::kFailing);
    return jni_.newString(std::move(id), shape == Shape::kFailing);
  }

  // --- checks ----------------------------------------------------------

  void beginCall() {
    pending_ = false;
    failed_ = false;
    inputs_.clear();
  }

  void keepInput(jbyteArray array) {
    if (array != nullptr) inputs_.push_back({array, jni_.bytes(array)});
  }

  // The checks every native's return passes.
  void finish(const char* native, int result, bool anyNull, bool needsLibrary = true) {
    // JAVA_ARGUMENTS_FUZZ_TRACE=1 lists the calls of a replayed input.
    static const bool trace = std::getenv("JAVA_ARGUMENTS_FUZZ_TRACE") != nullptr;
    if (trace) std::fprintf(stderr, "%s -> %d%s\n", native, result, anyNull ? " (null argument)" : "");
    if (jni_.outstanding() != 0) finding(native, "elements or characters not released", result);
    if (jni_.discardedChanges() != 0) finding(native, "an input's elements were written", result);
    if (jni_.exceptionPending() != failed_) finding(native, "pending exception lost or made", result);
    jni_.clearException();
    for (const auto& [array, before] : inputs_) {
      if (jni_.bytes(array) != before) finding(native, "an input array changed", result);
    }
    if (needsLibrary && !initialized_) {
      if (result != RD_ERROR_NOT_INITIALIZED) finding(native, "not RD_ERROR_NOT_INITIALIZED", result);
      return;
    }
    if (anyNull && result != RD_ERROR_INVALID_ARGUMENT) {
      finding(native, "null or short array not answered with RD_ERROR_INVALID_ARGUMENT", result);
    }
    if (result < 0 && !knownError(result)) finding(native, "not a code of the C API", result);
  }

  static bool knownError(int code) {
    for (int known : {RD_ERROR_ALREADY_INITIALIZED, RD_ERROR_NOT_INITIALIZED, RD_ERROR_INVALID_ARGUMENT,
                      RD_ERROR_ALLOCATION, RD_ERROR_INVALID_TEMPLATE, RD_ERROR_WRONG_STATE,
                      RD_ERROR_EXTRACTION, RD_ERROR_CONTEXT_NOT_CREATED, RD_ERROR_INVALID_CONTEXT,
                      RD_ERROR_UNEXPECTED, RD_ERROR_BUFFER_TOO_SMALL, RD_ERROR_LOW_QUALITY,
                      RD_ERROR_UNSUPPORTED_FORMAT}) {
      if (code == known) return true;
    }
    return false;
  }

  static void expectAtMost(const char* native, int result, int highest) {
    if (result > highest) finding(native, "result above the native's range", result);
  }

  // After a success: the template the native wrote, with its length in
  // element 0 of `size`, fits the array; it joins the program's pool.
  void keepTemplate(const char* native, int result, jbyteArray out, jintArray size) {
    const std::vector<jbyte>& bytes = jni_.bytes(out);
    const int length = jni_.ints(size)[0];
    if (length <= 0 || static_cast<std::size_t>(length) > bytes.size()) {
      finding(native, "template length outside the array", result);
    }
    if (pool_.size() == kMaxTemplatePool) pool_.erase(pool_.begin());
    pool_.emplace_back(bytes.begin(), bytes.begin() + length);
  }

  // --- natives ---------------------------------------------------------

  void initialize() {
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdInitialize(env_, nullptr);
    if (result != (initialized_ ? RD_ERROR_ALREADY_INITIALIZED : RD_OK)) finding("RdInitialize", "wrong code", result);
    initialized_ = true;
  }

  void finalize() {
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdFinalize(env_, nullptr);
    if (result != (initialized_ ? RD_OK : RD_ERROR_NOT_INITIALIZED)) finding("RdFinalize", "wrong code", result);
    initialized_ = false;
    contexts_.clear();
  }

  void createContext(ridgel::ByteReader& in) {
    bool idNull = false;
    jintArray id = ints(in, -1, &idNull);
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdCreateContext(env_, nullptr, id);
    finish("RdCreateContext", result, idNull);
    expectAtMost("RdCreateContext", result, RD_OK);
    if (result == RD_OK) {
      const int created = jni_.ints(id)[0];
      if (created < 0 || created >= kContextSlots) finding("RdCreateContext", "id not written", result);
      contexts_.push_back(created);
    }
  }

  void destroyContext(ridgel::ByteReader& in) {
    const int id = context(in);
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdDestroyContext(env_, nullptr, id);
    finish("RdDestroyContext", result, false);
    expectAtMost("RdDestroyContext", result, RD_OK);
    if (result == RD_OK) contexts_.erase(std::remove(contexts_.begin(), contexts_.end(), id), contexts_.end());
  }

  void extract(ridgel::ByteReader& in) {
    const int width = dimension(in);
    const int height = dimension(in);
    const int res = resolution(in);
    bool rawNull = false, outNull = false, sizeNull = false;
    jbyteArray raw = image(in, width, height, 1, &rawNull);
    jbyteArray out = output(in, &outNull);
    jintArray size = ints(in, capacity(in, out == nullptr ? 0 : jni_.bytes(out).size()), &sizeNull);
    const int ctx = context(in);
    const int fmt = format(in);
    keepInput(raw);
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdExtract(env_, nullptr, raw, width, height,
                                                                              res, out, size, ctx, fmt);
    finish("RdExtract", result, rawNull || outNull || sizeNull);
    expectAtMost("RdExtract", result, RD_QUALITY_HIGH);
    if (result >= 0) keepTemplate("RdExtract", result, out, size);
  }

  void convert(ridgel::ByteReader& in) {
    bool tptNull = false, outNull = false, sizeNull = false;
    jbyteArray tpt = templateArray(in, &tptNull);
    jbyteArray out = output(in, &outNull);
    jintArray size = ints(in, capacity(in, out == nullptr ? 0 : jni_.bytes(out).size()), &sizeNull);
    const int ctx = context(in);
    const int fmt = format(in);
    keepInput(tpt);
    const int result =
        Java_com_morvane_ridgeljava_RidgelJavaNative_RdTemplateConvert(env_, nullptr, tpt, out, size, ctx, fmt);
    finish("RdTemplateConvert", result, tptNull || outNull || sizeNull);
    expectAtMost("RdTemplateConvert", result, RD_OK);
    if (result == RD_OK) keepTemplate("RdTemplateConvert", result, out, size);
  }

  void verify(ridgel::ByteReader& in) {
    bool queryNull = false, referenceNull = false, scoreNull = false;
    jbyteArray query = templateArray(in, &queryNull);
    jbyteArray reference = templateArray(in, &referenceNull);
    jintArray score = ints(in, in.u8(), &scoreNull);
    const int ctx = context(in);
    keepInput(query);
    keepInput(reference);
    const int result =
        Java_com_morvane_ridgeljava_RidgelJavaNative_RdVerify(env_, nullptr, query, reference, score, ctx);
    finish("RdVerify", result, queryNull || referenceNull || scoreNull);
    expectAtMost("RdVerify", result, RD_MATCH);
  }

  void identifyPrepare(ridgel::ByteReader& in) {
    bool queryNull = false;
    jbyteArray query = templateArray(in, &queryNull);
    const int ctx = context(in);
    keepInput(query);
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdIdentifyPrepare(env_, nullptr, query, ctx);
    finish("RdIdentifyPrepare", result, queryNull);
    expectAtMost("RdIdentifyPrepare", result, RD_OK);
  }

  void identify(ridgel::ByteReader& in) {
    bool referenceNull = false, scoreNull = false;
    jbyteArray reference = templateArray(in, &referenceNull);
    jintArray score = ints(in, in.u8(), &scoreNull);
    const int ctx = context(in);
    keepInput(reference);
    const int result =
        Java_com_morvane_ridgeljava_RidgelJavaNative_RdIdentify(env_, nullptr, reference, score, ctx);
    finish("RdIdentify", result, referenceNull || scoreNull);
    expectAtMost("RdIdentify", result, RD_MATCH);
  }

  void setParameters(ridgel::ByteReader& in, bool identification) {
    const int threshold = pick(in, {10, 200, 9, 201, 50, 0, -1});
    const int rotation = pick(in, {0, 180, -1, 181, 30});
    const int ctx = context(in);
    const int result =
        identification
            ? Java_com_morvane_ridgeljava_RidgelJavaNative_RdSetIdentifyParameters(env_, nullptr, threshold, rotation, ctx)
            : Java_com_morvane_ridgeljava_RidgelJavaNative_RdSetVerifyParameters(env_, nullptr, threshold, rotation, ctx);
    finish("RdSetParameters", result, false);
    expectAtMost("RdSetParameters", result, RD_DEFAULT_USED);
  }

  void getParameters(ridgel::ByteReader& in, bool identification) {
    bool thresholdNull = false, rotationNull = false;
    jintArray threshold = ints(in, -1, &thresholdNull);
    jintArray rotation = ints(in, -1, &rotationNull);
    const int ctx = context(in);
    const int result =
        identification
            ? Java_com_morvane_ridgeljava_RidgelJavaNative_RdGetIdentifyParameters(env_, nullptr, threshold, rotation, ctx)
            : Java_com_morvane_ridgeljava_RidgelJavaNative_RdGetVerifyParameters(env_, nullptr, threshold, rotation, ctx);
    finish("RdGetParameters", result, thresholdNull || rotationNull);
    expectAtMost("RdGetParameters", result, RD_OK);
    if (result == RD_OK) {
      const int t = jni_.ints(threshold)[0];
      const int r = jni_.ints(rotation)[0];
      if (t < 10 || t > 200 || r < 0 || r > 180) finding("RdGetParameters", "parameters not written", result);
    }
  }

  void startEnroll(ridgel::ByteReader& in) {
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdStartEnroll(env_, nullptr, context(in));
    finish("RdStartEnroll", result, false);
    expectAtMost("RdStartEnroll", result, RD_OK);
  }

  void enroll(ridgel::ByteReader& in) {
    const int width = dimension(in);
    const int height = dimension(in);
    const int res = resolution(in);
    bool rawNull = false, outNull = false, sizeNull = false, qualityNull = false;
    jbyteArray raw = image(in, width, height, 1, &rawNull);
    jbyteArray out = output(in, &outNull);
    jintArray size = ints(in, capacity(in, out == nullptr ? 0 : jni_.bytes(out).size()), &sizeNull);
    jintArray quality = ints(in, -1, &qualityNull);
    const int fmt = format(in);
    const int ctx = context(in);
    keepInput(raw);
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdEnroll(env_, nullptr, raw, width, height, res,
                                                                             out, size, quality, fmt, ctx);
    finish("RdEnroll", result, rawNull || outNull || sizeNull || qualityNull);
    expectAtMost("RdEnroll", result, RD_ENROLL_MAX_SAMPLES);
    if (result > RD_ENROLL_NOT_READY && result < RD_ENROLL_MAX_SAMPLES) keepTemplate("RdEnroll", result, out, size);
  }

  void display(ridgel::ByteReader& in) {
    bool tptNull = false, rawNull = false, rgbNull = false;
    jbyteArray tpt = templateArray(in, &tptNull);
    const int width = dimension(in);
    const int height = dimension(in);
    const int res = resolution(in);
    jbyteArray raw = image(in, width, height, 1, &rawNull);
    jbyteArray rgb = image(in, width, height, 3, &rgbNull);
    const int ctx = in.u8() < 128 ? -1 : context(in);
    keepInput(tpt);
    keepInput(raw);
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdBiometricDisplay(env_, nullptr, tpt, raw, width,
                                                                                       height, res, rgb, ctx);
    finish("RdBiometricDisplay", result, tptNull || rawNull || rgbNull);
    expectAtMost("RdBiometricDisplay", result, RD_OK);
  }

  void setColors(ridgel::ByteReader& in) {
    int colors[6];
    for (int& c : colors) c = in.i32le();
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdSetBiometricDisplayColors(
        env_, nullptr, colors[0], colors[1], colors[2], colors[3], colors[4], colors[5]);
    finish("RdSetBiometricDisplayColors", result, false, false);
    if (result != RD_OK) finding("RdSetBiometricDisplayColors", "not RD_OK", result);
  }

  void version(ridgel::ByteReader& in) {
    bool majorNull = false, minorNull = false;
    jintArray major = ints(in, -1, &majorNull);
    jintArray minor = ints(in, -1, &minorNull);
    const int result = Java_com_morvane_ridgeljava_RidgelJavaNative_RdGetRidgelVersion(env_, nullptr, major, minor);
    finish("RdGetRidgelVersion", result, majorNull || minorNull, false);
    expectAtMost("RdGetRidgelVersion", result, RD_OK);
    if (result == RD_OK && (jni_.ints(major)[0] != 6 || jni_.ints(minor)[0] != 0)) {
      finding("RdGetRidgelVersion", "version not written", result);
    }
  }

  // The capture manager is never initialised here (that would start
  // threads): a sensor id gets RD_ERROR_NOT_INITIALIZED, a null one
  // RD_ERROR_INVALID_ARGUMENT.
  void capture(ridgel::ByteReader& in, bool start) {
    bool idNull = false;
    jstring id = sensorId(in, &idNull);
    const int result = start ? Java_com_morvane_ridgeljava_RidgelJavaNative_RdCapStartCapture(env_, nullptr, id)
                             : Java_com_morvane_ridgeljava_RidgelJavaNative_RdCapStopCapture(env_, nullptr, id);
    finish("RdCapStartCapture/RdCapStopCapture", result, idNull, false);
    if (!idNull && result != RD_ERROR_NOT_INITIALIZED) finding("capture", "capture ran uninitialised", result);
  }

  FakeJni& jni_;
  JNIEnv* env_;
  bool initialized_ = false;
  // Live contexts; the base ones stay from program to program.
  std::vector<int> contexts_;
  std::vector<int> base_;
  std::vector<std::vector<jbyte>> pool_;
  // Conversion state of the current call: a failed element request is
  // pending, and one was injected.
  bool pending_ = false;
  bool failed_ = false;
  std::vector<std::pair<jbyteArray, std::vector<jbyte>>> inputs_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FakeJni jni;
  static Program program(jni);
  ridgel::ByteReader in(data, size);
  program.start();
  for (int i = 0; i < kMaxCalls && in.remaining() > 0; ++i) program.call(in);
  return 0;
}
