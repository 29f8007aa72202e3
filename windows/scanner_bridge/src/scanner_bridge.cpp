// Natives of com.halvec.Scanner: each forwards to the Hlv scan library for
// the one device this process has open, converting Java arrays to the
// library's buffers and keeping the last error code. Java calls these from
// one thread at a time, so the process-wide state below takes no lock.
#include <jni.h>
#include <string.h>

#include "hlv_scan_api.h"
#include "pinned_byte_array.h"
#include "version_text.h"

namespace {

// Windows error codes the bridge itself reports.
constexpr jint kErrorNotEnoughMemory = 8;    // array smaller than the image
constexpr jint kErrorInvalidParameter = 87;  // array of the wrong length

void* g_device = nullptr;
jint g_lastError = 0;
// What the last successful GetImageSize returned; zero before.
int32_t g_imageWidth = 0;
int32_t g_imageHeight = 0;
int32_t g_imageBytes = 0;

jboolean refuse(jint code) {
  g_lastError = code;
  return JNI_FALSE;
}

// Turns a library result into the method's result, keeping the library's
// error code on failure.
jboolean libraryResult(int result) {
  if (result != 0) return JNI_TRUE;
  g_lastError = hlvGetLastError();
  return JNI_FALSE;
}

// An image goes only into an array that holds the size GetImageSize last
// reported, so nothing is written before that size is known.
bool holdsImage(JNIEnv* env, jbyteArray array) {
  return g_imageBytes > 0 && javaArrayLength(env, array) >= g_imageBytes;
}

bool isBlock(JNIEnv* env, jbyteArray array) {
  return javaArrayLength(env, array) == kHlvBlockSize;
}

// Sets the int field name of object; a missing field leaves the pending
// exception cleared and returns false.
bool setIntField(JNIEnv* env, jobject object, jclass type, const char* name, jint value) {
  jfieldID field = env->GetFieldID(type, name, "I");
  if (field == nullptr) {
    env->ExceptionClear();
    return false;
  }
  env->SetIntField(object, field, value);
  return true;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_OpenDevice(JNIEnv*, jobject) {
  g_device = hlvOpenDevice();
  return libraryResult(g_device != nullptr);
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_CloseDevice(JNIEnv*, jobject) {
  if (g_device != nullptr) {
    libraryResult(hlvCloseDevice(g_device));
    g_device = nullptr;
  }
  return JNI_TRUE;
}

JNIEXPORT jstring JNICALL Java_com_halvec_Scanner_GetVersionInfo(JNIEnv* env, jobject) {
  if (g_device == nullptr) return nullptr;
  uint8_t deviceInfo[kHlvDeviceInfoSize] = {};
  hlvStoreU32(deviceInfo, kHlvDeviceInfoSize);
  if (!libraryResult(hlvGetDeviceInfo(g_device, deviceInfo))) return nullptr;
  uint8_t versionInfo[kHlvVersionInfoSize] = {};
  hlvStoreU32(versionInfo, kHlvVersionInfoSize);
  if (!libraryResult(hlvGetVersionInfo(g_device, versionInfo))) return nullptr;

  char text[kVersionTextCapacity];
  formatVersionText(deviceInfo, versionInfo, text, sizeof text);
  return env->NewStringUTF(text);
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_GetImageSize(JNIEnv* env, jobject self) {
  if (g_device == nullptr) return JNI_FALSE;
  uint8_t imageSize[kHlvImageSizeSize] = {};
  if (!libraryResult(hlvGetImageSize(g_device, imageSize))) return JNI_FALSE;
  g_imageWidth = hlvLoadI32(imageSize);
  g_imageHeight = hlvLoadI32(imageSize + 4);
  g_imageBytes = hlvLoadI32(imageSize + 8);

  jclass type = env->GetObjectClass(self);
  if (type == nullptr) return JNI_FALSE;
  bool set = setIntField(env, self, type, "m_ImageWidth", g_imageWidth) &&
             setIntField(env, self, type, "m_ImageHeight", g_imageHeight);
  env->DeleteLocalRef(type);
  return set ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_IsFingerPresent(JNIEnv*, jobject) {
  if (g_device == nullptr) return JNI_FALSE;
  if (hlvIsFingerPresent(g_device, nullptr) == 0) return JNI_FALSE;
  g_lastError = hlvGetLastError();
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_GetFrame(JNIEnv* env, jobject,
                                                            jbyteArray frame) {
  if (g_device == nullptr) return JNI_FALSE;
  if (!holdsImage(env, frame)) return refuse(kErrorNotEnoughMemory);
  PinnedByteArray bytes(env, frame);
  if (!bytes.ok()) return JNI_FALSE;
  return libraryResult(hlvGetFrame(g_device, bytes.bytes(), nullptr));
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_GetImage2(JNIEnv* env, jobject, jint mode,
                                                             jbyteArray image) {
  if (g_device == nullptr) return JNI_FALSE;
  if (!holdsImage(env, image)) return refuse(kErrorNotEnoughMemory);
  PinnedByteArray bytes(env, image);
  if (!bytes.ok()) return JNI_FALSE;
  return libraryResult(hlvGetImage2(g_device, mode, bytes.bytes()));
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_SetOptions(JNIEnv*, jobject, jint mask,
                                                              jint flags) {
  if (g_device == nullptr) return JNI_FALSE;
  return libraryResult(hlvSetOptions(g_device, mask, flags));
}

JNIEXPORT jint JNICALL Java_com_halvec_Scanner_GetLastErrorCode(JNIEnv*, jobject) {
  return g_lastError;
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_Save7Bytes(JNIEnv* env, jobject,
                                                              jbyteArray data) {
  if (g_device == nullptr) return JNI_FALSE;
  if (!isBlock(env, data)) return refuse(kErrorInvalidParameter);
  PinnedByteArray bytes(env, data);
  if (!bytes.ok()) return JNI_FALSE;
  return libraryResult(hlvSave7Bytes(g_device, bytes.bytes()));
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_Restore7Bytes(JNIEnv* env, jobject,
                                                                 jbyteArray data) {
  if (g_device == nullptr) return JNI_FALSE;
  if (!isBlock(env, data)) return refuse(kErrorInvalidParameter);
  PinnedByteArray bytes(env, data);
  if (!bytes.ok()) return JNI_FALSE;
  uint8_t restored[kHlvBlockSize] = {};
  if (!libraryResult(hlvRestore7Bytes(g_device, restored))) return JNI_FALSE;
  memcpy(bytes.bytes(), restored, sizeof restored);
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_SetNewAuthorizationCode(JNIEnv* env, jobject,
                                                                           jbyteArray code) {
  if (g_device == nullptr) return JNI_FALSE;
  if (!isBlock(env, code)) return refuse(kErrorInvalidParameter);
  PinnedByteArray bytes(env, code);
  if (!bytes.ok()) return JNI_FALSE;
  return libraryResult(hlvSetNewAuthorizationCode(g_device, bytes.bytes()));
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_SaveSecret7Bytes(JNIEnv* env, jobject,
                                                                    jbyteArray code,
                                                                    jbyteArray data) {
  if (g_device == nullptr) return JNI_FALSE;
  if (!isBlock(env, code) || !isBlock(env, data)) return refuse(kErrorInvalidParameter);
  PinnedByteArray codeBytes(env, code);
  PinnedByteArray dataBytes(env, data);
  if (!codeBytes.ok() || !dataBytes.ok()) return JNI_FALSE;
  return libraryResult(hlvSaveSecret7Bytes(g_device, codeBytes.bytes(), dataBytes.bytes()));
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_RestoreSecret7Bytes(JNIEnv* env, jobject,
                                                                       jbyteArray code,
                                                                       jbyteArray data) {
  if (g_device == nullptr) return JNI_FALSE;
  if (!isBlock(env, code) || !isBlock(env, data)) return refuse(kErrorInvalidParameter);
  PinnedByteArray codeBytes(env, code);
  PinnedByteArray dataBytes(env, data);
  if (!codeBytes.ok() || !dataBytes.ok()) return JNI_FALSE;
  uint8_t restored[kHlvBlockSize] = {};
  if (!libraryResult(hlvRestoreSecret7Bytes(g_device, codeBytes.bytes(), restored))) {
    return JNI_FALSE;
  }
  memcpy(dataBytes.bytes(), restored, sizeof restored);
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_SetDiodesStatus(JNIEnv*, jobject, jint first,
                                                                   jint second) {
  if (g_device == nullptr) return JNI_FALSE;
  return libraryResult(hlvSetDiodesStatus(g_device, first, second));
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_GetDiodesStatus(JNIEnv* env, jobject,
                                                                   jbyteArray status) {
  if (g_device == nullptr) return JNI_FALSE;
  if (javaArrayLength(env, status) != 2) return refuse(kErrorInvalidParameter);
  PinnedByteArray bytes(env, status);
  if (!bytes.ok()) return JNI_FALSE;
  int first = 0;
  int second = 0;
  if (!libraryResult(hlvGetDiodesStatus(g_device, &first, &second))) return JNI_FALSE;
  bytes.bytes()[0] = first != 0 ? 1 : 0;
  bytes.bytes()[1] = second != 0 ? 1 : 0;
  return JNI_TRUE;
}

}  // extern "C"
