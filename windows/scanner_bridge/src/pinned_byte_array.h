// A Java byte array's elements, held from construction to destruction and
// then released with mode 0 (copied back when the VM handed out a copy).
// A null array reads as an array of length 0.
#ifndef RIDGEL_PINNED_BYTE_ARRAY_H
#define RIDGEL_PINNED_BYTE_ARRAY_H

#include <jni.h>
#include <stdint.h>

inline jsize javaArrayLength(JNIEnv* env, jbyteArray array) {
  return array != nullptr ? env->GetArrayLength(array) : 0;
}

class PinnedByteArray {
 public:
  PinnedByteArray(JNIEnv* env, jbyteArray array) : env_(env), array_(array) {
    if (array_ != nullptr) elements_ = env_->GetByteArrayElements(array_, nullptr);
  }
  ~PinnedByteArray() {
    if (elements_ != nullptr) env_->ReleaseByteArrayElements(array_, elements_, 0);
  }
  PinnedByteArray(const PinnedByteArray&) = delete;
  PinnedByteArray& operator=(const PinnedByteArray&) = delete;

  // False when the array is null or the VM could not hand out its elements.
  bool ok() const { return elements_ != nullptr; }
  uint8_t* bytes() const { return reinterpret_cast<uint8_t*>(elements_); }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  jbyte* elements_ = nullptr;
};

#endif
