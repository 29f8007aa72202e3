// Element access of Java arrays and strings for the natives.
#include "frontend/java/java_arrays.h"

#include <algorithm>
#include <cstdint>

#include "features/formats/serializer_registry.h"

namespace ridgel::java {

namespace {

// Zero bytes after the copied array: more than any format reads to
// recognise a record and to find its declared length.
constexpr std::size_t kHeaderSlack = 4096;

// Whether no format that recognises the record declares a length beyond the
// first `length` bytes of `bytes`. A format that declares none is skipped
// by the exports' reader as well. The headers that declare lengths lie
// inside the first kHeaderSlack bytes, so they are read here as the
// exports read them.
bool recordEndsInside(const std::vector<unsigned char>& bytes, std::size_t length) {
  for (int i = 0; listaSerializadores[i] != nullptr; ++i) {
    const SerializadorTemplate* format = listaSerializadores[i];
    const ByteView probe(bytes.data(), std::min(bytes.size(), format->maxRecordLength()));
    if (!format->reconhece(probe)) continue;
    const std::size_t declared = format->declaredLength(probe);
    if (declared > length) return false;
  }
  return true;
}

// After a failed element request an exception is pending; no further JNI
// call but the exception checks may then be made.
bool usable(JNIEnv* env, jobject reference) {
  return reference != nullptr && !env->ExceptionCheck();
}

}  // namespace

ByteElements::ByteElements(JNIEnv* env, jbyteArray array, Use use)
    : env_(env), array_(array), releaseMode_(use == kRead ? JNI_ABORT : 0) {
  if (!usable(env, array)) return;
  length_ = env->GetArrayLength(array);
  elements_ = env->GetByteArrayElements(array, nullptr);
  if (elements_ == nullptr) length_ = 0;
}

ByteElements::~ByteElements() {
  if (elements_ != nullptr) env_->ReleaseByteArrayElements(array_, elements_, releaseMode_);
}

IntElements::IntElements(JNIEnv* env, jintArray array) : env_(env), array_(array) {
  if (!usable(env, array) || env->GetArrayLength(array) == 0) return;
  elements_ = env->GetIntArrayElements(array, nullptr);
}

IntElements::~IntElements() {
  if (elements_ != nullptr) env_->ReleaseIntArrayElements(array_, elements_, 0);
}

StringChars::StringChars(JNIEnv* env, jstring string) : env_(env), string_(string) {
  if (!usable(env, string)) return;
  chars_ = env->GetStringUTFChars(string, nullptr);
}

StringChars::~StringChars() {
  if (chars_ != nullptr) env_->ReleaseStringUTFChars(string_, chars_);
}

TemplateBytes::TemplateBytes(JNIEnv* env, jbyteArray array) {
  if (!usable(env, array)) return;
  const jsize length = env->GetArrayLength(array);
  bytes_.assign(static_cast<std::size_t>(length) + kHeaderSlack, 0);
  env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(bytes_.data()));
  if (env->ExceptionCheck()) {
    bytes_.clear();
    return;
  }
  if (!recordEndsInside(bytes_, static_cast<std::size_t>(length))) {
    std::fill(bytes_.begin(), bytes_.end(), 0);
  }
}

bool holdsImage(jsize length, int width, int height, int channels) {
  if (width <= 0 || height <= 0) return true;
  // width x height fits 64 bits; times the channels it may not.
  const int64_t pixels = static_cast<int64_t>(width) * height;
  return pixels <= static_cast<int64_t>(length) / channels;
}

OutputCapacity::OutputCapacity(int* size, const ByteElements& array) : size_(size) {
  if (size_ == nullptr) return;
  value_ = *size_;
  if (array.get() != nullptr && value_ > array.length()) value_ = array.length();
}

void OutputCapacity::store(bool written) const {
  if (written && size_ != nullptr) *size_ = value_;
}

}  // namespace ridgel::java
