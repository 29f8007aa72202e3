// Drives hlvJniAppletScanAPI.dll as the Java virtual machine would: natives
// looked up by their decorated names, called with a fake JNIEnv, against the
// stand-in hlvScanAPI.dll. Each case loads a fresh copy of both DLLs.
#include <windows.h>

#include <string.h>

#include "fake_hlv_script.h"
#include "fake_jni_env.h"
#include "test_cases.h"

namespace {

// JNICALL is __stdcall on 32-bit Windows, and that convention decorates each exported name with
// its argument bytes.
typedef jboolean(JNICALL* BoolMethod)(JNIEnv*, jobject);
typedef jboolean(JNICALL* ArrayMethod)(JNIEnv*, jobject, jbyteArray);
typedef jboolean(JNICALL* TwoArrayMethod)(JNIEnv*, jobject, jbyteArray, jbyteArray);
typedef jboolean(JNICALL* TwoIntMethod)(JNIEnv*, jobject, jint, jint);
typedef jboolean(JNICALL* IntArrayMethod)(JNIEnv*, jobject, jint, jbyteArray);
typedef jint(JNICALL* IntMethod)(JNIEnv*, jobject);
typedef jstring(JNICALL* StringMethod)(JNIEnv*, jobject);

template <typename Function>
Function lookUp(HMODULE dll, const char* name) {
  FARPROC address = GetProcAddress(dll, name);
  // A missing export prints its name and yields null, which leaves ready() false instead of
  // failing here.
  if (address == nullptr) printf("  missing export %s\n", name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

// A freshly loaded bridge with its natives, the stand-in library's script
// and a Java environment.
class Bridge {
 public:
  Bridge() {
    dll_ = LoadLibraryA("hlvJniAppletScanAPI.dll");
    if (dll_ == nullptr) return;
    // GetModuleHandleA finds only modules already loaded, so the script is reachable only if
    // loading the bridge brought the scripted library in.
    HMODULE scanApi = GetModuleHandleA("hlvScanAPI.dll");
    FakeHlvScriptFunction scriptOf =
        scanApi != nullptr ? lookUp<FakeHlvScriptFunction>(scanApi, "fakeHlvScript") : nullptr;
    if (scriptOf == nullptr) return;
    script = scriptOf();
    // Every ordinal succeeds by default; a case sets result[n] to zero to make ordinal n fail.
    for (int i = 0; i < kFakeHlvOrdinals; ++i) script->result[i] = 1;

    // @8, @12 and @16 count two, three and four 4-byte arguments. For example, GetImage2 takes
    // env, self, mode and the array, which makes 16.
    openDevice = lookUp<BoolMethod>(dll_, "_Java_com_halvec_Scanner_OpenDevice@8");
    closeDevice = lookUp<BoolMethod>(dll_, "_Java_com_halvec_Scanner_CloseDevice@8");
    getVersionInfo = lookUp<StringMethod>(dll_, "_Java_com_halvec_Scanner_GetVersionInfo@8");
    getImageSize = lookUp<BoolMethod>(dll_, "_Java_com_halvec_Scanner_GetImageSize@8");
    isFingerPresent = lookUp<BoolMethod>(dll_, "_Java_com_halvec_Scanner_IsFingerPresent@8");
    getFrame = lookUp<ArrayMethod>(dll_, "_Java_com_halvec_Scanner_GetFrame@12");
    getImage2 = lookUp<IntArrayMethod>(dll_, "_Java_com_halvec_Scanner_GetImage2@16");
    setOptions = lookUp<TwoIntMethod>(dll_, "_Java_com_halvec_Scanner_SetOptions@16");
    getLastErrorCode = lookUp<IntMethod>(dll_, "_Java_com_halvec_Scanner_GetLastErrorCode@8");
    save7Bytes = lookUp<ArrayMethod>(dll_, "_Java_com_halvec_Scanner_Save7Bytes@12");
    restore7Bytes = lookUp<ArrayMethod>(dll_, "_Java_com_halvec_Scanner_Restore7Bytes@12");
    setNewAuthorizationCode =
        lookUp<ArrayMethod>(dll_, "_Java_com_halvec_Scanner_SetNewAuthorizationCode@12");
    saveSecret7Bytes = lookUp<TwoArrayMethod>(dll_, "_Java_com_halvec_Scanner_SaveSecret7Bytes@16");
    restoreSecret7Bytes =
        lookUp<TwoArrayMethod>(dll_, "_Java_com_halvec_Scanner_RestoreSecret7Bytes@16");
    setDiodesStatus = lookUp<TwoIntMethod>(dll_, "_Java_com_halvec_Scanner_SetDiodesStatus@16");
    getDiodesStatus = lookUp<ArrayMethod>(dll_, "_Java_com_halvec_Scanner_GetDiodesStatus@12");
    // Every native must resolve; each case checks ready() first and stops if it is false.
    ready_ = openDevice && closeDevice && getVersionInfo && getImageSize && isFingerPresent &&
             getFrame && getImage2 && setOptions && getLastErrorCode && save7Bytes &&
             restore7Bytes && setNewAuthorizationCode && saveSecret7Bytes &&
             restoreSecret7Bytes && setDiodesStatus && getDiodesStatus;
  }
  // Each case relies on this unload so the next Bridge starts with no device, no kept error and no
  // known image size.
  ~Bridge() {
    if (dll_ != nullptr) FreeLibrary(dll_);
  }

  bool ready() const { return ready_; }
  HMODULE dll() const { return dll_; }
  JNIEnv* env() { return java.env(); }
  jobject self() { return java.scanner(); }
  // Reads the bridge's kept code, not the script's lastError; the two differ whenever the bridge
  // refuses on its own.
  jint lastError() { return getLastErrorCode(env(), self()); }

  // Opens the device and learns a 6 x 5 image of 30 bytes.
  bool openWithImageSize() {
    script->imageWidth = 6;
    script->imageHeight = 5;
    script->imageBytes = 30;
    return openDevice(env(), self()) && getImageSize(env(), self());
  }

  FakeJniEnv java;
  FakeHlvScript* script = nullptr;
  BoolMethod openDevice, closeDevice, getImageSize, isFingerPresent;
  StringMethod getVersionInfo;
  ArrayMethod getFrame, save7Bytes, restore7Bytes, setNewAuthorizationCode, getDiodesStatus;
  IntArrayMethod getImage2;
  TwoIntMethod setOptions, setDiodesStatus;
  TwoArrayMethod saveSecret7Bytes, restoreSecret7Bytes;
  IntMethod getLastErrorCode;

 private:
  HMODULE dll_ = nullptr;
  bool ready_ = false;
};

FakeByteArray bytesOf(size_t length, jbyte fill = 0) {
  FakeByteArray array;
  array.bytes.assign(length, fill);
  return array;
}

// Only the __stdcall-decorated name with its leading underscore is exported, so neither the bare
// JNI name nor the one with just @8 resolves.
void exportsOnlyDecoratedNames() {
  Bridge bridge;
  CHECK(bridge.ready());
  CHECK(GetProcAddress(bridge.dll(), "Java_com_halvec_Scanner_OpenDevice") == nullptr);
  CHECK(GetProcAddress(bridge.dll(), "Java_com_halvec_Scanner_OpenDevice@8") == nullptr);
}

void everyMethodRefusesWithoutDevice() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  JNIEnv* env = bridge.env();
  jobject self = bridge.self();
  FakeByteArray frame = bytesOf(100), block = bytesOf(7), other = bytesOf(7), two = bytesOf(2);

  CHECK(!bridge.getFrame(env, self, bridge.java.array(frame)));
  CHECK(!bridge.getImage2(env, self, 1, bridge.java.array(frame)));
  CHECK(!bridge.getImageSize(env, self));
  CHECK(!bridge.isFingerPresent(env, self));
  CHECK(bridge.getVersionInfo(env, self) == nullptr);
  CHECK(!bridge.setOptions(env, self, 1, 1));
  CHECK(!bridge.save7Bytes(env, self, bridge.java.array(block)));
  CHECK(!bridge.restore7Bytes(env, self, bridge.java.array(block)));
  CHECK(!bridge.setNewAuthorizationCode(env, self, bridge.java.array(block)));
  CHECK(!bridge.saveSecret7Bytes(env, self, bridge.java.array(block), bridge.java.array(other)));
  CHECK(!bridge.restoreSecret7Bytes(env, self, bridge.java.array(block), bridge.java.array(other)));
  CHECK(!bridge.setDiodesStatus(env, self, 1, 0));
  CHECK(!bridge.getDiodesStatus(env, self, bridge.java.array(two)));
  // Closing without a device succeeds and calls nothing.
  CHECK(bridge.closeDevice(env, self));

  // A refusal for want of a device sets no error code, calls no ordinal and pins no array, even
  // though the arrays have valid lengths.
  CHECK_EQ(0, bridge.lastError());
  for (int ordinal = 0; ordinal < kFakeHlvOrdinals; ++ordinal) CHECK_EQ(0, bridge.script->calls[ordinal]);
  CHECK_EQ(0, frame.pinned + block.pinned + other.pinned + two.pinned);
}

void openFailureKeepsLibraryError() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  // A zero result makes hlvOpenDevice return null, and the bridge then takes its error code from
  // ordinal 20.
  bridge.script->result[1] = 0;
  bridge.script->lastError = 31;
  CHECK(!bridge.openDevice(bridge.env(), bridge.self()));
  CHECK_EQ(31, bridge.lastError());
  CHECK(!bridge.setOptions(bridge.env(), bridge.self(), 1, 2));  // still no device

  bridge.script->result[1] = 1;
  CHECK(bridge.openDevice(bridge.env(), bridge.self()));
  CHECK(bridge.setOptions(bridge.env(), bridge.self(), 0x30, 0x10));
  CHECK_EQ(0x30, bridge.script->intArgs[0]);
  CHECK_EQ(0x10, bridge.script->intArgs[1]);
  // A handle recorded for ordinal 6 shows SetOptions reached the library with the opened device.
  CHECK(bridge.script->handle[6] != nullptr);
}

void closeForgetsDeviceButKeepsImageSize() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  CHECK(bridge.openWithImageSize());
  // The handle GetImageSize passed to ordinal 3 must be the same one CloseDevice passes to ordinal
  // 2.
  void* handle = bridge.script->handle[3];
  CHECK(bridge.closeDevice(bridge.env(), bridge.self()));
  CHECK_EQ(1, bridge.script->calls[2]);
  CHECK(bridge.script->handle[2] == handle);

  FakeByteArray frame = bytesOf(30);
  // After the close the device is gone, so GetFrame fails before ordinal 4 is called, even with an
  // array of the right size.
  CHECK(!bridge.getFrame(bridge.env(), bridge.self(), bridge.java.array(frame)));
  CHECK_EQ(0, bridge.script->calls[4]);
  // After reopening, the size learnt before the close still admits a frame.
  CHECK(bridge.openDevice(bridge.env(), bridge.self()));
  CHECK(bridge.getFrame(bridge.env(), bridge.self(), bridge.java.array(frame)));
}

void imageSizeSetsJavaFields() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  CHECK(bridge.openWithImageSize());
  CHECK_EQ(6, bridge.java.scannerFields().imageWidth);
  CHECK_EQ(5, bridge.java.scannerFields().imageHeight);
  // GetImageSize deletes the class reference it took, so no local reference stays live.
  CHECK_EQ(0, bridge.java.liveLocalRefs());

  bridge.script->result[3] = 0;
  bridge.script->lastError = 1167;
  // A failing ordinal 3 returns before the Java fields are touched, and the library's error is
  // kept.
  CHECK(!bridge.getImageSize(bridge.env(), bridge.self()));
  CHECK_EQ(1167, bridge.lastError());
}

void missingImageFieldClearsExceptionAndFails() {
  // Pass 0 removes the width field and pass 1 the height field; in pass 1 the width is already set
  // when the height lookup fails.
  for (int missing = 0; missing < 2; ++missing) {
    Bridge bridge;
    if (!bridge.ready()) return CHECK(bridge.ready());
    FakeScanner& fields = bridge.java.scannerFields();
    (missing == 0 ? fields.hasWidthField : fields.hasHeightField) = false;
    CHECK(bridge.openDevice(bridge.env(), bridge.self()));
    CHECK(!bridge.getImageSize(bridge.env(), bridge.self()));
    // The bridge clears the exception the failed lookup left, so Java sees only the false result.
    CHECK(!bridge.java.exceptionPending());
    CHECK_EQ(0, bridge.java.liveLocalRefs());
  }
}

void imageNeedsKnownSizeAndRoomyArray() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  JNIEnv* env = bridge.env();
  jobject self = bridge.self();
  FakeByteArray frame = bytesOf(64);

  // Before GetImageSize nothing may be written into any array.
  CHECK(bridge.openDevice(env, self));
  // The image size is still unknown, so even a 64-byte array is refused with the bridge's own code
  // 8.
  CHECK(!bridge.getFrame(env, self, bridge.java.array(frame)));
  CHECK_EQ(8, bridge.lastError());
  CHECK(!bridge.getImage2(env, self, 0, bridge.java.array(frame)));
  CHECK_EQ(0, bridge.script->calls[4] + bridge.script->calls[123]);

  // A library that reports a zero size still admits no frame.
  bridge.script->imageBytes = 0;
  // The call succeeds and stores a byte count of zero, which holdsImage treats like an unknown
  // size.
  CHECK(bridge.getImageSize(env, self));
  CHECK(!bridge.getFrame(env, self, bridge.java.array(frame)));
  CHECK_EQ(0, bridge.script->calls[4]);

  // Reopening and asking again sets the 6 x 5, 30-byte size the rest of the case uses.
  CHECK(bridge.openWithImageSize());
  bridge.script->lastError = 0;
  FakeByteArray short1 = bytesOf(29);
  // 29 bytes is one short of the 30 reported, so the array is refused without being pinned.
  CHECK(!bridge.getFrame(env, self, bridge.java.array(short1)));
  CHECK_EQ(8, bridge.lastError());
  // Null arrays are refused before any ordinal is called.
  CHECK(!bridge.getImage2(env, self, 0, nullptr));
  CHECK(!bridge.getFrame(env, self, nullptr));
  CHECK_EQ(0, bridge.script->calls[4] + bridge.script->calls[123]);
  CHECK_EQ(0, short1.pinned);
}

void imageFillsArrayAndReleasesIt() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  JNIEnv* env = bridge.env();
  jobject self = bridge.self();
  CHECK(bridge.openWithImageSize());
  bridge.script->imageFill = 0x5A;

  // The array is one byte longer than the image: byte 29 gets the fill and byte 30 keeps its 1, so
  // exactly imageBytes bytes were written.
  FakeByteArray frame = bytesOf(31, 1);
  CHECK(bridge.getFrame(env, self, bridge.java.array(frame)));
  CHECK_EQ(0x5A, frame.bytes[29]);
  CHECK_EQ(1, frame.bytes[30]);
  CHECK(bridge.script->reserved == nullptr);
  CHECK_EQ(1, frame.released);
  // Release mode 0 copies the elements back and frees them, so Java sees the written image.
  CHECK_EQ(0, frame.lastReleaseMode);

  FakeByteArray image = bytesOf(30);
  CHECK(bridge.getImage2(env, self, 3, bridge.java.array(image)));
  CHECK_EQ(3, bridge.script->intArgs[0]);
  CHECK_EQ(0x5A, image.bytes[0]);

  // A failing library call still releases the array and keeps its error.
  bridge.script->result[4] = 0;
  // hlvGetFrame still writes before failing; the array is released a second time, which brings the
  // count to 2.
  bridge.script->lastError = 21;
  CHECK(!bridge.getFrame(env, self, bridge.java.array(frame)));
  CHECK_EQ(21, bridge.lastError());
  CHECK_EQ(2, frame.released);
}

// The bridge reads the library's error only when a finger is present and leaves its kept code
// alone when none is.
void fingerPresenceTakesErrorOnlyWhenPresent() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  CHECK(bridge.openDevice(bridge.env(), bridge.self()));
  bridge.script->lastError = 4;
  CHECK(bridge.isFingerPresent(bridge.env(), bridge.self()));
  CHECK_EQ(4, bridge.lastError());
  CHECK(bridge.script->reserved == nullptr);

  bridge.script->result[5] = 0;
  bridge.script->lastError = 99;
  CHECK(!bridge.isFingerPresent(bridge.env(), bridge.self()));
  // The absent case returns before hlvGetLastError, so 99 is never taken and 4 stays.
  CHECK_EQ(4, bridge.lastError());
}

// Calls one block method with arrays of the given lengths; returns the
// result and the last error code.
struct BlockCase {
  const char* method;
  size_t first, second;  // array lengths; second unused by one-array methods
  bool expected;
};

// A new Bridge per case keeps one case's error code from leaking into the next.
void blockMethodsNeedExactLengths() {
  const BlockCase cases[] = {
      {"Save7Bytes", 8, 0, false},          {"Save7Bytes", 6, 0, false},
      {"Save7Bytes", 7, 0, true},           {"Restore7Bytes", 0, 0, false},
      {"SetNewAuthorizationCode", 8, 0, false},
      {"SaveSecret7Bytes", 7, 8, false},    {"SaveSecret7Bytes", 6, 7, false},
      {"RestoreSecret7Bytes", 7, 0, false}, {"RestoreSecret7Bytes", 7, 7, true},
      {"GetDiodesStatus", 3, 0, false},     {"GetDiodesStatus", 1, 0, false},
      {"GetDiodesStatus", 2, 0, true},
  };
  for (const BlockCase& c : cases) {
    Bridge bridge;
    if (!bridge.ready()) return CHECK(bridge.ready());
    JNIEnv* env = bridge.env();
    jobject self = bridge.self();
    CHECK(bridge.openDevice(env, self));
    FakeByteArray first = bytesOf(c.first), second = bytesOf(c.second);
    // A zero length passes a null array, so those cases check that null is refused with 87 just as
    // a wrong length is.
    jbyteArray a = c.first > 0 ? bridge.java.array(first) : nullptr;
    jbyteArray b = c.second > 0 ? bridge.java.array(second) : nullptr;
    bool result = false;
    if (strcmp(c.method, "Save7Bytes") == 0) result = bridge.save7Bytes(env, self, a);
    if (strcmp(c.method, "Restore7Bytes") == 0) result = bridge.restore7Bytes(env, self, a);
    if (strcmp(c.method, "SetNewAuthorizationCode") == 0) {
      result = bridge.setNewAuthorizationCode(env, self, a);
    }
    if (strcmp(c.method, "SaveSecret7Bytes") == 0) result = bridge.saveSecret7Bytes(env, self, a, b);
    if (strcmp(c.method, "RestoreSecret7Bytes") == 0) {
      result = bridge.restoreSecret7Bytes(env, self, a, b);
    }
    if (strcmp(c.method, "GetDiodesStatus") == 0) result = bridge.getDiodesStatus(env, self, a);
    // Names the failing case, which the checks below do not.
    if (result != c.expected || bridge.lastError() != (c.expected ? 0 : 87)) {
      printf("  %s with %u and %u bytes\n", c.method, unsigned(c.first), unsigned(c.second));
    }
    CHECK_EQ(c.expected, result);
    CHECK_EQ(c.expected ? 0 : 87, bridge.lastError());
    // A refusal by length never asks the library for its error, so ordinal 20 stays uncalled.
    if (!c.expected) CHECK_EQ(0, bridge.script->calls[20]);
  }
}

void blocksTravelBothWays() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  JNIEnv* env = bridge.env();
  jobject self = bridge.self();
  CHECK(bridge.openDevice(env, self));

  FakeByteArray data = bytesOf(7, 0x11), code = bytesOf(7, 0x22);
  CHECK(bridge.save7Bytes(env, self, bridge.java.array(data)));
  CHECK_EQ(0x11, bridge.script->data[6]);
  CHECK(bridge.setNewAuthorizationCode(env, self, bridge.java.array(code)));
  CHECK_EQ(0x22, bridge.script->code[0]);
  data.bytes.assign(7, 0x33);
  code.bytes.assign(7, 0x44);
  // The code comes first and the data second; distinct fills in the script's code and data show
  // the arrays were not swapped.
  CHECK(bridge.saveSecret7Bytes(env, self, bridge.java.array(code), bridge.java.array(data)));
  CHECK_EQ(0x44, bridge.script->code[3]);
  CHECK_EQ(0x33, bridge.script->data[3]);
  CHECK_EQ(1, bridge.script->calls[15]);

  // Restored bytes 0x70 to 0x76 make each position show where it came from.
  for (int i = 0; i < 7; ++i) bridge.script->restored[i] = static_cast<uint8_t>(0x70 + i);
  FakeByteArray out = bytesOf(7, 1);
  CHECK(bridge.restore7Bytes(env, self, bridge.java.array(out)));
  CHECK_EQ(0x76, out.bytes[6]);
  CHECK_EQ(0, out.lastReleaseMode);
  out.bytes.assign(7, 1);
  // The code array goes to the library and only the second array is written back.
  CHECK(bridge.restoreSecret7Bytes(env, self, bridge.java.array(code), bridge.java.array(out)));
  CHECK_EQ(0x44, bridge.script->code[0]);
  CHECK_EQ(0x70, out.bytes[0]);

  // On failure the Java array keeps what it held.
  bridge.script->result[13] = 0;
  bridge.script->result[16] = 0;
  bridge.script->lastError = 50;
  out.bytes.assign(7, 1);
  CHECK(!bridge.restore7Bytes(env, self, bridge.java.array(out)));
  CHECK(!bridge.restoreSecret7Bytes(env, self, bridge.java.array(code), bridge.java.array(out)));
  CHECK_EQ(50, bridge.lastError());
  // The bridge restores into a local buffer and copies only on success, so the 1s survive even
  // though the library wrote its bytes.
  CHECK_EQ(1, out.bytes[0]);
  CHECK_EQ(1, out.bytes[6]);
}

void diodesAreSetAndReadAsFlags() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  JNIEnv* env = bridge.env();
  jobject self = bridge.self();
  CHECK(bridge.openDevice(env, self));
  CHECK(bridge.setDiodesStatus(env, self, 1, 2));
  CHECK_EQ(1, bridge.script->intArgs[0]);
  CHECK_EQ(2, bridge.script->intArgs[1]);

  // A nonzero diode state is reported as 1 and zero as 0, so 5 becomes 1.
  bridge.script->diodes[0] = 5;
  bridge.script->diodes[1] = 0;
  // Prefilled with 9 so both bytes can be seen to be overwritten.
  FakeByteArray status = bytesOf(2, 9);
  CHECK(bridge.getDiodesStatus(env, self, bridge.java.array(status)));
  CHECK_EQ(1, status.bytes[0]);
  CHECK_EQ(0, status.bytes[1]);
}

struct VersionCase {
  uint8_t compatibility;
  uint16_t firmware[4];
  uint16_t hardware[4];
  const char* expected;
};

void versionTextNamesModelAndVersions() {
  // 0xFFFF marks a missing number. Case 12 drops both of the last two, case 0 drops only the
  // firmware's fourth, and case 3 skips the third but keeps the fourth, giving 2.5.7.
  // Compatibility 3 has no model name.
  const VersionCase cases[] = {
      {12, {2, 5, 0xFFFF, 0xFFFF}, {1, 0, 0xFFFF, 0xFFFF},
       "12:HV41,ScanAPI: 3.1.4.1\r\nFirmware: 2.5, Hardware: 1.0"},
      {0, {2, 5, 1, 0xFFFF}, {1, 0, 3, 4},
       "0:HV31,ScanAPI: 3.1.4.1\r\nFirmware: 2.5.1, Hardware: 1.0.3.4"},
      {3, {2, 5, 0xFFFF, 7}, {1, 0, 0, 0},
       "3: -UNKNOWN Device-,ScanAPI: 3.1.4.1\r\nFirmware: 2.5.7, Hardware: 1.0.0.0"},
      {5, {0, 0, 0xFFFF, 0xFFFF}, {0, 0, 0xFFFF, 0xFFFF},
       "5:HV37,ScanAPI: 3.1.4.1\r\nFirmware: 0.0, Hardware: 0.0"},
      {7, {1, 1, 0xFFFF, 0xFFFF}, {1, 1, 0xFFFF, 0xFFFF},
       "7:HV23,ScanAPI: 3.1.4.1\r\nFirmware: 1.1, Hardware: 1.1"},
      {8, {1, 1, 0xFFFF, 0xFFFF}, {1, 1, 0xFFFF, 0xFFFF},
       "8:HV27,ScanAPI: 3.1.4.1\r\nFirmware: 1.1, Hardware: 1.1"},
      {9, {1, 1, 0xFFFF, 0xFFFF}, {1, 1, 0xFFFF, 0xFFFF},
       "9:HV19,ScanAPI: 3.1.4.1\r\nFirmware: 1.1, Hardware: 1.1"},
  };
  for (const VersionCase& c : cases) {
    Bridge bridge;
    if (!bridge.ready()) return CHECK(bridge.ready());
    CHECK(bridge.openDevice(bridge.env(), bridge.self()));
    FakeHlvScript* script = bridge.script;
    script->compatibility = c.compatibility;
    const uint16_t scanApi[4] = {3, 1, 4, 1};
    memcpy(script->scanApiVersion, scanApi, sizeof scanApi);
    memcpy(script->firmwareVersion, c.firmware, sizeof c.firmware);
    memcpy(script->hardwareVersion, c.hardware, sizeof c.hardware);
    jstring text = bridge.getVersionInfo(bridge.env(), bridge.self());
    CHECK_STREQ(c.expected, bridge.java.text(text));
    // 28 is the size the bridge wrote into the version record, the last record the script saw.
    CHECK_EQ(28, script->recordSize);
  }
}

// 255 is the largest compatibility byte and 65534 is one below the 0xFFFF that is left out, so
// this is the longest text the buffer has to hold.
void versionTextHoldsFiveDigitNumbers() {
  Bridge bridge;
  if (!bridge.ready()) return CHECK(bridge.ready());
  CHECK(bridge.openDevice(bridge.env(), bridge.self()));
  FakeHlvScript* script = bridge.script;
  script->compatibility = 255;
  for (int i = 0; i < 4; ++i) {
    script->scanApiVersion[i] = 65534;
    script->firmwareVersion[i] = 65534;
    script->hardwareVersion[i] = 65534;
  }
  CHECK_STREQ(
      "255: -UNKNOWN Device-,ScanAPI: 65534.65534.65534.65534\r\n"
      "Firmware: 65534.65534.65534.65534, Hardware: 65534.65534.65534.65534",
      bridge.java.text(bridge.getVersionInfo(bridge.env(), bridge.self())));
}

void versionFailuresGiveNull() {
  // Ordinal 19 is the device-information call and 22 the version-information call, which the
  // bridge makes in that order.
  for (int failing : {19, 22}) {
    Bridge bridge;
    if (!bridge.ready()) return CHECK(bridge.ready());
    CHECK(bridge.openDevice(bridge.env(), bridge.self()));
    bridge.script->result[failing] = 0;
    bridge.script->lastError = failing + 1000;
    CHECK(bridge.getVersionInfo(bridge.env(), bridge.self()) == nullptr);
    CHECK_EQ(failing + 1000, bridge.lastError());
    if (failing == 19) {
      // 9 is the size the bridge wrote into the device-information record, and ordinal 22 is never
      // reached once 19 fails.
      CHECK_EQ(9, bridge.script->recordSize);
      CHECK_EQ(0, bridge.script->calls[22]);
    }
  }
}

}  // namespace

int main() {
  const testing_support::TestCase cases[] = {
      {"exportsOnlyDecoratedNames", exportsOnlyDecoratedNames},
      {"everyMethodRefusesWithoutDevice", everyMethodRefusesWithoutDevice},
      {"openFailureKeepsLibraryError", openFailureKeepsLibraryError},
      {"closeForgetsDeviceButKeepsImageSize", closeForgetsDeviceButKeepsImageSize},
      {"imageSizeSetsJavaFields", imageSizeSetsJavaFields},
      {"missingImageFieldClearsExceptionAndFails", missingImageFieldClearsExceptionAndFails},
      {"imageNeedsKnownSizeAndRoomyArray", imageNeedsKnownSizeAndRoomyArray},
      {"imageFillsArrayAndReleasesIt", imageFillsArrayAndReleasesIt},
      {"fingerPresenceTakesErrorOnlyWhenPresent", fingerPresenceTakesErrorOnlyWhenPresent},
      {"blockMethodsNeedExactLengths", blockMethodsNeedExactLengths},
      {"blocksTravelBothWays", blocksTravelBothWays},
      {"diodesAreSetAndReadAsFlags", diodesAreSetAndReadAsFlags},
      {"versionTextNamesModelAndVersions", versionTextNamesModelAndVersions},
      {"versionTextHoldsFiveDigitNumbers", versionTextHoldsFiveDigitNumbers},
      {"versionFailuresGiveNull", versionFailuresGiveNull},
  };
  // Runs every case in the order listed and returns the runner's result as the exit code.
  return testing_support::runTestCases("scanner_bridge", cases, sizeof cases / sizeof cases[0]);
}
