// Natives of com.halvec.Scanner: each forwards to the Hlv scan library for
// the one device this process has open, converting Java arrays to the
// library's buffers and keeping the last error code. Java calls these from
// one thread at a time, so the process-wide state below takes no lock.
#include <jni.h>
#include <string.h>

#include "byte_io.h"
#include "hlv_scan_api.h"
#include "pinned_byte_array.h"
#include "version_text.h"

static_assert(sizeof(jint) == 4 && sizeof(jlong) == 8, "Java's int and long on Windows");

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

// The shape of every method that hands Java arrays to the library: refuses
// without a device, then with lengthError unless the lengths fit, and
// otherwise runs call on the arrays' elements, which are released (copied
// back) afterwards whatever call returns.
template <typename Call>
jboolean withArray(JNIEnv* env, jbyteArray array, bool lengthFits, jint lengthError, Call call) {
  if (g_device == nullptr) return JNI_FALSE;
  if (!lengthFits) return refuse(lengthError);
  PinnedByteArray bytes(env, array);
  if (!bytes.ok()) return JNI_FALSE;
  return call(bytes.bytes());
}

template <typename Call>
jboolean withTwoBlocks(JNIEnv* env, jbyteArray first, jbyteArray second, Call call) {
  if (g_device == nullptr) return JNI_FALSE;
  if (!isBlock(env, first) || !isBlock(env, second)) return refuse(kErrorInvalidParameter);
  PinnedByteArray firstBytes(env, first);
  PinnedByteArray secondBytes(env, second);
  if (!firstBytes.ok() || !secondBytes.ok()) return JNI_FALSE;
  return call(firstBytes.bytes(), secondBytes.bytes());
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
  ridgel::storeU32LE(deviceInfo, kHlvDeviceInfoSize);
  if (!libraryResult(hlvGetDeviceInfo(g_device, deviceInfo))) return nullptr;
  uint8_t versionInfo[kHlvVersionInfoSize] = {};
  ridgel::storeU32LE(versionInfo, kHlvVersionInfoSize);
  if (!libraryResult(hlvGetVersionInfo(g_device, versionInfo))) return nullptr;

  char text[kVersionTextCapacity];
  formatVersionText(deviceInfo, versionInfo, text, sizeof text);
  return env->NewStringUTF(text);
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_GetImageSize(JNIEnv* env, jobject self) {
  if (g_device == nullptr) return JNI_FALSE;
  uint8_t imageSize[kHlvImageSizeSize] = {};
  if (!libraryResult(hlvGetImageSize(g_device, imageSize))) return JNI_FALSE;
  g_imageWidth = static_cast<int32_t>(ridgel::loadU32LE(imageSize));
  g_imageHeight = static_cast<int32_t>(ridgel::loadU32LE(imageSize + 4));
  g_imageBytes = static_cast<int32_t>(ridgel::loadU32LE(imageSize + 8));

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
  return withArray(env, frame, holdsImage(env, frame), kErrorNotEnoughMemory, [](uint8_t* bytes) {
    return libraryResult(hlvGetFrame(g_device, bytes, nullptr));
  });
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_GetImage2(JNIEnv* env, jobject, jint mode,
                                                             jbyteArray image) {
  return withArray(env, image, holdsImage(env, image), kErrorNotEnoughMemory,
                   [mode](uint8_t* bytes) {
                     return libraryResult(hlvGetImage2(g_device, mode, bytes));
                   });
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
  return withArray(env, data, isBlock(env, data), kErrorInvalidParameter, [](uint8_t* bytes) {
    return libraryResult(hlvSave7Bytes(g_device, bytes));
  });
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_Restore7Bytes(JNIEnv* env, jobject,
                                                                 jbyteArray data) {
  return withArray(env, data, isBlock(env, data), kErrorInvalidParameter, [](uint8_t* bytes) {
    uint8_t restored[kHlvBlockSize] = {};
    if (!libraryResult(hlvRestore7Bytes(g_device, restored))) return JNI_FALSE;
    memcpy(bytes, restored, sizeof restored);
    return JNI_TRUE;
  });
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_SetNewAuthorizationCode(JNIEnv* env, jobject,
                                                                           jbyteArray code) {
  return withArray(env, code, isBlock(env, code), kErrorInvalidParameter, [](uint8_t* bytes) {
    return libraryResult(hlvSetNewAuthorizationCode(g_device, bytes));
  });
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_SaveSecret7Bytes(JNIEnv* env, jobject,
                                                                    jbyteArray code,
                                                                    jbyteArray data) {
  return withTwoBlocks(env, code, data, [](uint8_t* codeBytes, uint8_t* dataBytes) {
    return libraryResult(hlvSaveSecret7Bytes(g_device, codeBytes, dataBytes));
  });
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_RestoreSecret7Bytes(JNIEnv* env, jobject,
                                                                       jbyteArray code,
                                                                       jbyteArray data) {
  return withTwoBlocks(env, code, data, [](uint8_t* codeBytes, uint8_t* dataBytes) {
    uint8_t restored[kHlvBlockSize] = {};
    if (!libraryResult(hlvRestoreSecret7Bytes(g_device, codeBytes, restored))) return JNI_FALSE;
    memcpy(dataBytes, restored, sizeof restored);
    return JNI_TRUE;
  });
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_SetDiodesStatus(JNIEnv*, jobject, jint first,
                                                                   jint second) {
  if (g_device == nullptr) return JNI_FALSE;
  return libraryResult(hlvSetDiodesStatus(g_device, first, second));
}

JNIEXPORT jboolean JNICALL Java_com_halvec_Scanner_GetDiodesStatus(JNIEnv* env, jobject,
                                                                   jbyteArray status) {
  bool pair = javaArrayLength(env, status) == 2;
  return withArray(env, status, pair, kErrorInvalidParameter, [](uint8_t* bytes) {
    int first = 0;
    int second = 0;
    if (!libraryResult(hlvGetDiodesStatus(g_device, &first, &second))) return JNI_FALSE;
    bytes[0] = first != 0 ? 1 : 0;
    bytes[1] = second != 0 ? 1 : 0;
    return JNI_TRUE;
  });
}

}  // extern "C"
