// A JNI environment without a virtual machine, for driving the Java
// binding's natives from a fuzz target. Test code only: it is never part of
// the library.
//
// The environment's arrays and strings are objects the fake owns; a
// jbyteArray, jintArray or jstring is an opaque pointer to one of them and a
// null reference is null. Only the entries the natives use for their
// arguments are implemented, with the rules of a strict virtual machine:
// - element buffers are separate copies of exactly the array's length (so
//   AddressSanitizer sees any access past them); an empty array's elements
//   are an unreadable page, as HotSpot hands out for length 0;
// - a release copies back as its mode says (0: copy and free, JNI_COMMIT:
//   copy, JNI_ABORT: free) and must name a buffer got from that array;
// - an array or string may be marked to fail its element request, which then
//   returns null with an OutOfMemoryError pending;
// - with an exception pending, only the calls the JNI allows then (exception
//   checks, releases) may be made.
// Every other entry of the function table, and every broken rule, aborts, so
// that the fuzzer reports it.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ridgel::fuzz {

class FakeJni {
 public:
  FakeJni();
  ~FakeJni();
  FakeJni(const FakeJni&) = delete;
  FakeJni& operator=(const FakeJni&) = delete;

  JNIEnv* env() { return &env_; }

  // New objects, alive until clear(). `failElements`: the element (or
  // characters) request fails.
  jbyteArray newByteArray(std::vector<jbyte> elements, bool failElements = false);
  jintArray newIntArray(std::vector<jint> elements, bool failElements = false);
  // `utf` must hold no NUL byte (modified UTF-8 has none).
  jstring newString(std::string utf, bool failChars = false);

  // The array contents as Java sees them.
  const std::vector<jbyte>& bytes(jbyteArray array) const;
  const std::vector<jint>& ints(jintArray array) const;

  bool exceptionPending() const { return exceptionPending_; }
  void clearException() { exceptionPending_ = false; }
  // Element buffers and strings got and not yet released.
  std::size_t outstanding() const { return buffers_.size(); }
  // JNI_ABORT releases of buffers whose contents had been changed: a native
  // wrote into elements it only meant to read.
  int discardedChanges() const { return discardedChanges_; }

  // Drops every object; no buffer may be outstanding.
  void clear();

  // Called by the function table.
  struct Object;
  Object& object(jobject reference, int kind) const;
  void* getElements(jobject reference, int kind, jboolean* isCopy);
  void releaseElements(jobject reference, int kind, void* elements, jint mode);
  jsize arrayLength(jobject reference) const;
  void byteRegion(jbyteArray array, jsize start, jsize length, jbyte* out);
  void requireNoException(const char* call) const;

 private:
  struct Buffer {
    Object* owner;
    std::size_t bytes;
  };

  JNINativeInterface_ table_;
  JNIEnv env_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::map<void*, Buffer> buffers_;
  bool exceptionPending_ = false;
  int discardedChanges_ = 0;
  // An unreadable page: the elements of empty arrays.
  void* emptyElements_;
  std::size_t pageSize_;
  std::size_t emptyHandles_ = 0;
};

}  // namespace ridgel::fuzz
