/*
 * Gives the bridge's natives a JNIEnv whose function table holds only the calls the bridge makes;
 * every other slot stays null. Each function turns the JNIEnv pointer back into its FakeJniEnv and
 * turns handles back into the FakeByteArray, FakeScanner or std::string they point at. Array
 * elements are lent in place and never copied, and release only counts. A field lookup succeeds
 * only for the scanner's two int fields; any other lookup leaves an exception pending.
 * GetObjectClass and DeleteLocalRef move a counter, so tests can see a class reference was given
 * back.
 */
#include "fake_jni_env.h"

#include <string.h>

namespace {

// Field ids are the addresses of these markers.
char g_widthField;
char g_heightField;
char g_scannerClass;

// Every jarray the natives get is the address of a FakeByteArray, as FakeJniEnv::array makes it.
FakeByteArray& byteArray(jarray array) { return *reinterpret_cast<FakeByteArray*>(array); }

}  // namespace

FakeJniEnv::FakeJniEnv() {
  // Slots the bridge must not use stay null, so calling one crashes the test.
  memset(&functions_, 0, sizeof functions_);
  functions_.GetArrayLength = getArrayLength;
  functions_.GetByteArrayElements = getByteArrayElements;
  functions_.ReleaseByteArrayElements = releaseByteArrayElements;
  functions_.GetObjectClass = getObjectClass;
  functions_.GetFieldID = getFieldID;
  functions_.SetIntField = setIntField;
  functions_.ExceptionClear = exceptionClear;
  functions_.ExceptionCheck = exceptionCheck;
  functions_.DeleteLocalRef = deleteLocalRef;
  functions_.NewStringUTF = newStringUTF;
  env_.functions = &functions_;
}

// env_ is the first member, so the JNIEnv pointer each native receives is also the FakeJniEnv's
// address.
FakeJniEnv& FakeJniEnv::of(JNIEnv* env) { return *reinterpret_cast<FakeJniEnv*>(env); }

const char* FakeJniEnv::text(jstring string) const {
  return string != nullptr ? reinterpret_cast<const std::string*>(string)->c_str() : nullptr;
}

jsize JNICALL FakeJniEnv::getArrayLength(JNIEnv*, jarray array) {
  return static_cast<jsize>(byteArray(array).bytes.size());
}

// Hands out the vector's own storage, so the bridge's writes land in the array at once; pinned
// counts the calls.
jbyte* JNICALL FakeJniEnv::getByteArrayElements(JNIEnv*, jbyteArray array, jboolean* isCopy) {
  FakeByteArray& bytes = byteArray(array);
  ++bytes.pinned;
  if (isCopy != nullptr) *isCopy = JNI_FALSE;
  return bytes.bytes.data();
}

// Only counts the call and records the mode; nothing is copied or freed.
void JNICALL FakeJniEnv::releaseByteArrayElements(JNIEnv*, jbyteArray array, jbyte*, jint mode) {
  FakeByteArray& bytes = byteArray(array);
  ++bytes.released;
  bytes.lastReleaseMode = mode;
}

jclass JNICALL FakeJniEnv::getObjectClass(JNIEnv* env, jobject) {
  ++of(env).liveLocalRefs_;
  return reinterpret_cast<jclass>(&g_scannerClass);
}

jfieldID JNICALL FakeJniEnv::getFieldID(JNIEnv* env, jclass type, const char* name,
                                        const char* signature) {
  FakeJniEnv& self = of(env);
  if (type == reinterpret_cast<jclass>(&g_scannerClass) && strcmp(signature, "I") == 0) {
    if (strcmp(name, "m_ImageWidth") == 0 && self.scanner_.hasWidthField) {
      return reinterpret_cast<jfieldID>(&g_widthField);
    }
    if (strcmp(name, "m_ImageHeight") == 0 && self.scanner_.hasHeightField) {
      return reinterpret_cast<jfieldID>(&g_heightField);
    }
  }
  // Reached for any other class, signature or name, and for a field turned off in scanner_.
  self.exceptionPending_ = true;  // NoSuchFieldError
  return nullptr;
}

// A field id other than the two markers changes nothing.
void JNICALL FakeJniEnv::setIntField(JNIEnv* env, jobject object, jfieldID field, jint value) {
  FakeScanner& scanner = *reinterpret_cast<FakeScanner*>(object);
  (void)env;
  if (field == reinterpret_cast<jfieldID>(&g_widthField)) scanner.imageWidth = value;
  if (field == reinterpret_cast<jfieldID>(&g_heightField)) scanner.imageHeight = value;
}

void JNICALL FakeJniEnv::exceptionClear(JNIEnv* env) { of(env).exceptionPending_ = false; }

jboolean JNICALL FakeJniEnv::exceptionCheck(JNIEnv* env) {
  return of(env).exceptionPending_ ? JNI_TRUE : JNI_FALSE;
}

void JNICALL FakeJniEnv::deleteLocalRef(JNIEnv* env, jobject) { --of(env).liveLocalRefs_; }

// strings_ is a deque so earlier strings keep their addresses as new ones are added; text() reads
// them back through the jstring.
jstring JNICALL FakeJniEnv::newStringUTF(JNIEnv* env, const char* text) {
  FakeJniEnv& self = of(env);
  self.strings_.emplace_back(text);
  return reinterpret_cast<jstring>(&self.strings_.back());
}
