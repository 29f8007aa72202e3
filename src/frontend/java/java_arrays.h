// Java arrays and strings as the C exports see them: element pointers that
// live for one native call and are released when it ends. A null Java
// reference becomes a null pointer, so the export answers
// RD_ERROR_INVALID_ARGUMENT as it does for C callers.
#pragma once

#include <jni.h>

#include <cstddef>
#include <vector>

namespace ridgel::java {

// byte[] elements, released with changes copied back (mode 0) unless the
// array is only read.
class ByteElements {
 public:
  enum Use { kRead, kReadWrite };
  ByteElements(JNIEnv* env, jbyteArray array, Use use);
  ~ByteElements();
  ByteElements(const ByteElements&) = delete;
  ByteElements& operator=(const ByteElements&) = delete;

  // Null for a null array, or when the elements could not be had.
  unsigned char* get() const { return reinterpret_cast<unsigned char*>(elements_); }
  // The array's length; 0 for a null array.
  jsize length() const { return length_; }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  jbyte* elements_ = nullptr;
  jsize length_ = 0;
  jint releaseMode_;
};

// int[] elements, always copied back: element 0 stands for an int*. An
// empty array has no element 0 and is treated as null.
class IntElements {
 public:
  IntElements(JNIEnv* env, jintArray array);
  ~IntElements();
  IntElements(const IntElements&) = delete;
  IntElements& operator=(const IntElements&) = delete;

  int* get() const { return reinterpret_cast<int*>(elements_); }

 private:
  JNIEnv* env_;
  jintArray array_;
  jint* elements_ = nullptr;
};

// A String's modified UTF-8 characters.
class StringChars {
 public:
  StringChars(JNIEnv* env, jstring string);
  ~StringChars();
  StringChars(const StringChars&) = delete;
  StringChars& operator=(const StringChars&) = delete;

  const char* get() const { return chars_; }

 private:
  JNIEnv* env_;
  jstring string_;
  const char* chars_ = nullptr;
};

// An input template. The C exports take templates without a length and
// read as far as the record's header declares, which may be further than a
// short or damaged Java array reaches. The bytes are copied into a buffer
// with a zero-filled tail that covers every header read; when a format that
// recognises them declares a record that does not end inside the array, the
// export gets only zero bytes instead and
// answers as it does for any template it cannot read.
class TemplateBytes {
 public:
  TemplateBytes(JNIEnv* env, jbyteArray array);

  // Null for a null array.
  const unsigned char* get() const { return bytes_.empty() ? nullptr : bytes_.data(); }

 private:
  std::vector<unsigned char> bytes_;
};

// Whether an array of `length` elements holds width x height x channels
// values. Non-positive sizes are left to the export, which rejects them
// without reading.
bool holdsImage(jsize length, int width, int height, int channels);

// The int* capacity an export gets for an output array, in place of the
// caller's size element: the element's value clamped to the array's length
// (when there is an array), so that the export reports a buffer too small
// instead of writing past the array. The element itself changes only
// through store(), so a call that writes nothing leaves it as the C export
// leaves a C caller's capacity.
class OutputCapacity {
 public:
  // size: element 0 of the caller's int[] (null passes null on).
  OutputCapacity(int* size, const ByteElements& array);
  OutputCapacity(const OutputCapacity&) = delete;
  OutputCapacity& operator=(const OutputCapacity&) = delete;

  int* get() { return size_ == nullptr ? nullptr : &value_; }
  // Hands the length the export wrote to the caller's element; `written`
  // says whether the export wrote one (the C exports write it on success
  // only, and RdEnroll only with a template).
  void store(bool written) const;

 private:
  int* size_;
  int value_ = 0;
};

}  // namespace ridgel::java
