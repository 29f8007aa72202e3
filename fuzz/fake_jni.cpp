// The fake JNI environment of the fuzz targets (see fake_jni.h).
#include "fake_jni.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ridgel::fuzz {

namespace {

// Tags which member of Object holds an object's data.
enum Kind { kByteArray, kIntArray, kString };

// Each misuse prints its reason and aborts, so the fuzzer records it as a crash.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fake JNI: %s\n", what);
  std::abort();
}

// Every entry of the function table the natives are not expected to call.
// The table entries have many types; this one is reached only through a
// mismatched pointer, which is itself the finding.
[[noreturn]] void unexpectedCall() { fail("call of a JNI function the natives should not use"); }

// This works only for environments made by FakeJni, whose constructor stores this in reserved0.
FakeJni& fakeOf(JNIEnv* env) {
  // The table's reserved0 holds the owner.
  return *static_cast<FakeJni*>(env->functions->reserved0);
}

jsize JNICALL getArrayLength(JNIEnv* env, jarray array) {
  FakeJni& fake = fakeOf(env);
  // Each getter checks first, so a JNI call made while an exception is pending aborts; the release
  // functions make no such check.
  fake.requireNoException("GetArrayLength");
  return fake.arrayLength(array);
}

jbyte* JNICALL getByteArrayElements(JNIEnv* env, jbyteArray array, jboolean* isCopy) {
  FakeJni& fake = fakeOf(env);
  fake.requireNoException("GetByteArrayElements");
  return static_cast<jbyte*>(fake.getElements(array, kByteArray, isCopy));
}

void JNICALL releaseByteArrayElements(JNIEnv* env, jbyteArray array, jbyte* elements, jint mode) {
  fakeOf(env).releaseElements(array, kByteArray, elements, mode);
}

jint* JNICALL getIntArrayElements(JNIEnv* env, jintArray array, jboolean* isCopy) {
  FakeJni& fake = fakeOf(env);
  fake.requireNoException("GetIntArrayElements");
  return static_cast<jint*>(fake.getElements(array, kIntArray, isCopy));
}

void JNICALL releaseIntArrayElements(JNIEnv* env, jintArray array, jint* elements, jint mode) {
  fakeOf(env).releaseElements(array, kIntArray, elements, mode);
}

void JNICALL getByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                jbyte* out) {
  FakeJni& fake = fakeOf(env);
  fake.requireNoException("GetByteArrayRegion");
  fake.byteRegion(array, start, length, out);
}

const char* JNICALL getStringUTFChars(JNIEnv* env, jstring string, jboolean* isCopy) {
  FakeJni& fake = fakeOf(env);
  fake.requireNoException("GetStringUTFChars");
  // The copy includes the terminating NUL, since elementBytes counts utf.size() + 1.
  return static_cast<const char*>(fake.getElements(string, kString, isCopy));
}

// Under JNI_ABORT nothing is copied back; a buffer that differs from the string only increments
// discardedChanges_.
void JNICALL releaseStringUTFChars(JNIEnv* env, jstring string, const char* chars) {
  // Characters are only read: changes to them count as discarded changes.
  fakeOf(env).releaseElements(string, kString, const_cast<char*>(chars), JNI_ABORT);
}

jboolean JNICALL exceptionCheck(JNIEnv* env) {
  return fakeOf(env).exceptionPending() ? JNI_TRUE : JNI_FALSE;
}

void JNICALL exceptionClear(JNIEnv* env) { fakeOf(env).clearException(); }

}  // namespace

// kind selects which of bytes, ints or utf is used; when failElements is set, every get of the
// elements fails as if out of memory.
struct FakeJni::Object {
  int kind;
  std::vector<jbyte> bytes;
  std::vector<jint> ints;
  std::string utf;
  bool failElements;

  std::size_t elementBytes() const {
    switch (kind) {
      case kByteArray: return bytes.size();
      case kIntArray: return ints.size() * sizeof(jint);
      // A string always has at least one byte, so even "" takes the malloc path; only empty arrays
      // get an address in the unreadable page.
      default: return utf.size() + 1;
    }
  }
  void* data() {
    switch (kind) {
      case kByteArray: return bytes.data();
      case kIntArray: return ints.data();
      default: return utf.data();
    }
  }
};

// Every slot of the table first points to unexpectedCall; then reserved0 gets this, the other
// reserved slots are set to null, and only the ten functions below are installed.
FakeJni::FakeJni() {
  void* unexpected = reinterpret_cast<void*>(&unexpectedCall);
  void** slots = reinterpret_cast<void**>(&table_);
  // The table is walked as an array of void* slots.
  for (std::size_t i = 0; i < sizeof(table_) / sizeof(void*); ++i) slots[i] = unexpected;
  table_.reserved0 = this;
  table_.reserved1 = nullptr;
  table_.reserved2 = nullptr;
  table_.reserved3 = nullptr;
  table_.GetArrayLength = getArrayLength;
  table_.GetByteArrayElements = getByteArrayElements;
  table_.ReleaseByteArrayElements = releaseByteArrayElements;
  table_.GetIntArrayElements = getIntArrayElements;
  table_.ReleaseIntArrayElements = releaseIntArrayElements;
  table_.GetByteArrayRegion = getByteArrayRegion;
  table_.GetStringUTFChars = getStringUTFChars;
  table_.ReleaseStringUTFChars = releaseStringUTFChars;
  table_.ExceptionCheck = exceptionCheck;
  table_.ExceptionClear = exceptionClear;
  env_.functions = &table_;

  pageSize_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // A PROT_NONE page: any read or write through an empty array's element pointer faults instead of
  // passing unnoticed.
  emptyElements_ = ::mmap(nullptr, pageSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (emptyElements_ == MAP_FAILED) fail("no page for empty arrays");
}

FakeJni::~FakeJni() {
  // clear aborts if any elements are still held, so the destructor also catches buffers that were
  // never released.
  clear();
  ::munmap(emptyElements_, pageSize_);
}

jbyteArray FakeJni::newByteArray(std::vector<jbyte> elements, bool failElements) {
  // The handle is the Object's own address; unique_ptr keeps it stable while objects_ grows.
  objects_.push_back(std::make_unique<Object>(Object{kByteArray, std::move(elements), {}, {}, failElements}));
  return reinterpret_cast<jbyteArray>(objects_.back().get());
}

jintArray FakeJni::newIntArray(std::vector<jint> elements, bool failElements) {
  objects_.push_back(std::make_unique<Object>(Object{kIntArray, {}, std::move(elements), {}, failElements}));
  return reinterpret_cast<jintArray>(objects_.back().get());
}

jstring FakeJni::newString(std::string utf, bool failChars) {
  // Strings are handed out as C strings, so an embedded NUL would cut them short; such a string
  // aborts.
  if (utf.find('\0') != std::string::npos) fail("a string with a NUL byte");
  objects_.push_back(std::make_unique<Object>(Object{kString, {}, {}, std::move(utf), failChars}));
  return reinterpret_cast<jstring>(objects_.back().get());
}

const std::vector<jbyte>& FakeJni::bytes(jbyteArray array) const {
  return object(array, kByteArray).bytes;
}

const std::vector<jint>& FakeJni::ints(jintArray array) const {
  return object(array, kIntArray).ints;
}

void FakeJni::clear() {
  // Only objects with no outstanding element buffers may be dropped; the pending exception and the
  // discarded-change count are reset too.
  if (!buffers_.empty()) fail("objects dropped while elements are still held");
  objects_.clear();
  exceptionPending_ = false;
  discardedChanges_ = 0;
}

// A linear search over the live objects; a null handle, an unknown one or the wrong kind each
// abort.
FakeJni::Object& FakeJni::object(jobject reference, int kind) const {
  if (reference == nullptr) fail("null reference passed to a JNI function");
  for (const auto& candidate : objects_) {
    if (reinterpret_cast<jobject>(candidate.get()) != reference) continue;
    if (candidate->kind != kind) fail("object of the wrong type passed to a JNI function");
    return *candidate;
  }
  fail("reference to no live object");
}

// Byte arrays and int arrays both qualify; a string or an unknown handle falls through to fail.
jsize FakeJni::arrayLength(jobject reference) const {
  for (int kind : {kByteArray, kIntArray}) {
    for (const auto& candidate : objects_) {
      if (reinterpret_cast<jobject>(candidate.get()) == reference && candidate->kind == kind) {
        return static_cast<jsize>(kind == kByteArray ? candidate->bytes.size() : candidate->ints.size());
      }
    }
  }
  fail("GetArrayLength of something that is not an array");
}

void* FakeJni::getElements(jobject reference, int kind, jboolean* isCopy) {
  Object& o = object(reference, kind);
  if (o.failElements) {
    // The fake raises the pending exception and returns null, so the next JNI call aborts unless
    // the native checks and clears it.
    exceptionPending_ = true;  // OutOfMemoryError
    return nullptr;
  }
  // isCopy is always true, since non-empty elements are a fresh copy and empty ones an address
  // outside the object.
  if (isCopy != nullptr) *isCopy = JNI_TRUE;
  const std::size_t size = o.elementBytes();
  void* elements;
  // For empty arrays, the address is the page base plus a counter wrapped at the page size; with
  // 4096-byte pages, the fifth empty get lands at offset 4.
  if (size == 0) {
    // Distinct addresses inside the unreadable page, so each get has its own.
    elements = static_cast<char*>(emptyElements_) + emptyHandles_++ % pageSize_;
  } else {
    elements = std::malloc(size);
    if (elements == nullptr) fail("out of memory");
    std::memcpy(elements, o.data(), size);
  }
  // A repeated address while the first get is still held aborts here.
  if (buffers_.count(elements) != 0) fail("element buffer handed out twice");
  // Owner and size are recorded so that release can check the array and copy the right number of
  // bytes.
  buffers_[elements] = Buffer{&o, size};
  return elements;
}

void FakeJni::releaseElements(jobject reference, int kind, void* elements, jint mode) {
  Object& o = object(reference, kind);
  const auto found = buffers_.find(elements);
  if (found == buffers_.end()) fail("release of elements that are not held");
  if (found->second.owner != &o) fail("elements released on another array than their own");
  const std::size_t size = found->second.bytes;
  if (size != 0) {
    switch (mode) {
      // Modes 0 and JNI_COMMIT write the buffer back into the object; JNI_ABORT only counts a
      // difference.
      case 0:
      case JNI_COMMIT:
        std::memcpy(o.data(), elements, size);
        break;
      case JNI_ABORT:
        if (std::memcmp(o.data(), elements, size) != 0) ++discardedChanges_;
        break;
      default:
        fail("release with an unknown mode");
    }
  } else if (mode != 0 && mode != JNI_COMMIT && mode != JNI_ABORT) {
    fail("release with an unknown mode");
  }
  // JNI_COMMIT keeps the buffer held, so a later release with 0 or JNI_ABORT is still needed to
  // free it.
  if (mode == JNI_COMMIT) return;
  // Addresses in the empty page did not come from malloc, so only non-empty buffers are freed.
  if (size != 0) std::free(elements);
  buffers_.erase(found);
}

void FakeJni::byteRegion(jbyteArray array, jsize start, jsize length, jbyte* out) {
  const Object& o = object(array, kByteArray);
  const auto total = static_cast<int64_t>(o.bytes.size());
  // The sum is taken in 64 bits so that start + length cannot overflow jsize; for example, start
  // 2147483647 and length 1 is out of range rather than wrapping.
  if (start < 0 || length < 0 || int64_t{start} + length > total) {
    // An out-of-range request raises the pending exception and copies nothing.
    exceptionPending_ = true;  // ArrayIndexOutOfBoundsException
    return;
  }
  // With length 0 nothing is copied, so out is never touched.
  if (length != 0) std::memcpy(out, o.bytes.data() + start, static_cast<std::size_t>(length));
}

void FakeJni::requireNoException(const char* call) const {
  // Aborts, naming the JNI call, if an exception is pending.
  if (!exceptionPending_) return;
  std::fprintf(stderr, "fake JNI: %s called with an exception pending\n", call);
  std::abort();
}

}  // namespace ridgel::fuzz
