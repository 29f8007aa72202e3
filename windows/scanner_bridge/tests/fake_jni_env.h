// Just enough of a Java environment for the scanner bridge: byte arrays,
// a Scanner object with its two int fields, strings, and the pending
// exception that a failed field lookup leaves.
#ifndef RIDGEL_FAKE_JNI_ENV_H
#define RIDGEL_FAKE_JNI_ENV_H

#include <jni.h>

#include <deque>
#include <string>
#include <vector>

struct FakeByteArray {
  std::vector<jbyte> bytes;
  int pinned = 0;          // GetByteArrayElements calls
  int released = 0;        // ReleaseByteArrayElements calls
  int lastReleaseMode = -1;
};

struct FakeScanner {
  bool hasWidthField = true;
  bool hasHeightField = true;
  jint imageWidth = -1;
  jint imageHeight = -1;
};

class FakeJniEnv {
 public:
  FakeJniEnv();

  JNIEnv* env() { return &env_; }
  // The Java objects the natives receive.
  jbyteArray array(FakeByteArray& array) { return reinterpret_cast<jbyteArray>(&array); }
  jobject scanner() { return reinterpret_cast<jobject>(&scanner_); }

  FakeScanner& scannerFields() { return scanner_; }
  bool exceptionPending() const { return exceptionPending_; }
  int liveLocalRefs() const { return liveLocalRefs_; }
  // The text of a string the natives made.
  const char* text(jstring string) const;

 private:
  static FakeJniEnv& of(JNIEnv* env);

  static jsize JNICALL getArrayLength(JNIEnv* env, jarray array);
  static jbyte* JNICALL getByteArrayElements(JNIEnv* env, jbyteArray array, jboolean* isCopy);
  static void JNICALL releaseByteArrayElements(JNIEnv* env, jbyteArray array, jbyte* elements,
                                               jint mode);
  static jclass JNICALL getObjectClass(JNIEnv* env, jobject object);
  static jfieldID JNICALL getFieldID(JNIEnv* env, jclass type, const char* name,
                                     const char* signature);
  static void JNICALL setIntField(JNIEnv* env, jobject object, jfieldID field, jint value);
  static void JNICALL exceptionClear(JNIEnv* env);
  static jboolean JNICALL exceptionCheck(JNIEnv* env);
  static void JNICALL deleteLocalRef(JNIEnv* env, jobject object);
  static jstring JNICALL newStringUTF(JNIEnv* env, const char* text);

  JNIEnv env_;  // must stay first: the natives' env pointer leads back here
  JNINativeInterface_ functions_;
  FakeScanner scanner_;
  std::deque<std::string> strings_;  // stable addresses: a jstring points at one
  bool exceptionPending_ = false;
  int liveLocalRefs_ = 0;
};

#endif
