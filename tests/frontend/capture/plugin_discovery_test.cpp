// Plug-in discovery beside a copy of the shared library, and a plug-in
// written from the interface's slot table alone driven by the library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frontend/capture/capture_fixtures.h"
#include "frontend/capture/capture_manager.h"
#include "frontend/capture/plugin_loader.h"
#include "ridgel/ridgel.h"

namespace ridgel {
namespace {

// Collects the ids that reach the status callback, in call order; each test clears it just before
// the initialise it checks, and recordStatus also fails the test on any event other than
// RD_SENSOR_PLUG.
std::vector<std::string> statusIds;
void recordStatus(const char* id, int event) {
  EXPECT_EQ(event, RD_SENSOR_PLUG);
  statusIds.push_back(id);
}

// Path of a prebuilt test plug-in; for example, target "plugin_alpha" gives RIDGEL_TEST_PLUGIN_DIR
// + "/ridgel_test_plugin_alpha.so". These names do not begin with CapPlugin, so discovery tests
// copy them under names that do.
std::string testPlugin(const std::string& target) {
  return std::string(RIDGEL_TEST_PLUGIN_DIR) + "/ridgel_test_" + target + ".so";
}

// On an empty or unreadable source the assertion records a failure and leaves this helper before
// the copy is written.
void copyFile(const std::string& from, const std::string& to) {
  const std::string bytes = test::readWholeFile(from);
  ASSERT_FALSE(bytes.empty()) << from;
  test::writeWholeFile(to, bytes);
}

// Opens the library copy in folder and calls its RdCapInitialize.
int initializeCopy(const std::string& library, bool unlinkFirst) {
  // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the copy's symbols out of
  // global lookup. Because the copy is a different file, it is loaded as its own object with its
  // own state, apart from the library linked into the test.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  if (handle == nullptr) return -1;
  // Unlinking after dlopen but before the initialise means the library's own file is gone from
  // disk when discovery looks for its folder.
  if (unlinkFirst) unlink(library.c_str());
  // The symbol comes through this handle, so the copy's RdCapInitialize runs, not the one linked
  // into the test.
  const auto initialize = reinterpret_cast<int (*)(RdCapStatusCallback)>(dlsym(handle, "RdCapInitialize"));
  EXPECT_NE(initialize, nullptr);
  // -1 can never match the 0 the tests assert, so a failed open or lookup fails the caller's check
  // too.
  return initialize == nullptr ? -1 : initialize(recordStatus);
}

// A name counts only when it starts with CapPlugin and ends in exactly ".so". An empty middle is
// accepted, while a versioned suffix, a leading character or a missing prefix rejects it.
TEST(PluginDiscovery, PluginFileNamesBeginWithCapPluginAndEndWithSo) {
  EXPECT_TRUE(isCapturePluginFileName("CapPluginA.so"));
  EXPECT_TRUE(isCapturePluginFileName("CapPlugin.so"));
  EXPECT_FALSE(isCapturePluginFileName("CapPluginB.so.1"));
  EXPECT_FALSE(isCapturePluginFileName("xCapPluginC.so"));
  EXPECT_FALSE(isCapturePluginFileName("CapPlugin"));
  EXPECT_FALSE(isCapturePluginFileName("."));
  EXPECT_FALSE(isCapturePluginFileName(".."));
  EXPECT_FALSE(isCapturePluginFileName(".so"));
  EXPECT_FALSE(isCapturePluginFileName(""));
}

// Calls loadCapturePlugin directly and compares the count of objects each file registered. Only
// plugin_alpha gives 1; a null array, a null name, an unresolved symbol, no entry point and a
// missing file each give 0. The manager is discarded before and after, so the counts start from a
// fresh manager and later tests do too.
TEST(PluginDiscovery, EachPluginFileRegistersTheObjectsItHandsOver) {
  CaptureManager::TEST_discard();
  CaptureManager& manager = CaptureManager::obtain();
  const std::pair<const char*, int> cases[] = {
      {"plugin_alpha", 1},      {"plugin_null_array", 0}, {"plugin_null_name", 0},
      {"plugin_unresolved", 0}, {"plugin_no_entry", 0},   {"missing_plugin", 0}};
  for (const auto& [target, registered] : cases) {
    EXPECT_EQ(loadCapturePlugin(testPlugin(target), manager), registered) << target;
  }
  // A sensor id that begins with a registered object's name reaches it, so PlgA1 starting proves
  // alpha's object was kept, and PlgU1 must stay unknown.
  EXPECT_EQ(RdCapStartCapture("PlgA1", nullptr, nullptr), 0);
  EXPECT_EQ(RdCapStartCapture("PlgU1", nullptr, nullptr), RD_ERROR_UNKNOWN_SENSOR);
  CaptureManager::TEST_discard();
}

// Beta is placed only under non-matching names, and the broken variants, a file of filler bytes
// and an empty file fail to load. Only zulu and alpha get through. Zulu is copied before alpha so
// that creation order differs from name order.
TEST(PluginDiscovery, LoadsThePluginsBesideTheLibraryAndSkipsBrokenOnes) {
  test::TempFolder folder;
  const std::string library = folder.file("libridgeljava.so");
  copyFile(RIDGEL_SHARED_LIBRARY, library);
  copyFile(testPlugin("plugin_zulu"), folder.file("CapPluginZ.so"));
  copyFile(testPlugin("plugin_alpha"), folder.file("CapPluginA.so"));
  copyFile(testPlugin("plugin_beta"), folder.file("CapPluginB.so.1"));
  copyFile(testPlugin("plugin_beta"), folder.file("xCapPluginC.so"));
  copyFile(testPlugin("plugin_null_array"), folder.file("CapPluginNullArray.so"));
  copyFile(testPlugin("plugin_null_name"), folder.file("CapPluginNullName.so"));
  copyFile(testPlugin("plugin_unresolved"), folder.file("CapPluginUnresolved.so"));
  copyFile(testPlugin("plugin_no_entry"), folder.file("CapPluginNoEntry.so"));
  // 4096 bytes that are not a loadable object, so dlopen fails on it.
  test::writeWholeFile(folder.file("CapPluginGarbage.so"), std::string(4096, '\x7f'));
  test::writeWholeFile(folder.file("CapPluginEmpty.so"), "");

  statusIds.clear();
  ASSERT_EQ(initializeCopy(library, false), 0);
  // Initialised in ascending order of name, whatever the directory order.
  EXPECT_EQ(statusIds, (std::vector<std::string>{"File", "PlgA", "PlgZ"}));
}

// Same as the discovery test but with the library file deleted before it initialises; alpha must
// still be found beside it.
TEST(PluginDiscovery, AnUnlinkedLibraryStillFindsItsFolder) {
  test::TempFolder folder;
  const std::string library = folder.file("libridgeljava.so");
  copyFile(RIDGEL_SHARED_LIBRARY, library);
  copyFile(testPlugin("plugin_alpha"), folder.file("CapPluginA.so"));
  statusIds.clear();
  ASSERT_EQ(initializeCopy(library, true), 0);
  EXPECT_EQ(statusIds, (std::vector<std::string>{"File", "PlgA"}));
}

// The slot-table plug-in, seen through the library's header.
RdCaptureBase* slotTableObject() {
  // The handle is never closed, so the returned object stays valid for the rest of the process.
  // Returns null when the file or its entry point is missing, and otherwise the first element of
  // the plug-in's array.
  void* handle = dlopen(testPlugin("plugin_slot_table").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  const auto entry = reinterpret_cast<RdGetCapPluginsFunction>(dlsym(handle, "getCapPlugins"));
  return entry == nullptr ? nullptr : entry()[0];
}

// Each call goes through the library header's class into a plug-in that declared the class on its
// own. The distinct answers (1000 + k for reserved slot k) show that every header method lands in
// the slot of the same number.
TEST(PluginInterface, EverySlotOfAnIndependentlyWrittenObjectIsReached) {
  RdCaptureBase* object = slotTableObject();
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(object->getName(), "Slot");
  const char* info = nullptr;
  EXPECT_EQ(object->getSensorInfo("Slot1", &info), 0);
  EXPECT_STREQ(info, "slot table sensor");
  unsigned char option = 0;
  // 42 is written and read back through the plug-in's own option_ field, so this checks both
  // option slots together.
  EXPECT_EQ(object->setSensorOption("Slot1", 42), 0);
  EXPECT_EQ(object->getSensorOption("Slot1", &option), 0);
  EXPECT_EQ(option, 42);
  EXPECT_EQ(object->finalize(), -9);
  EXPECT_EQ(object->reserved8("Slot1"), 1008);
  EXPECT_EQ(object->reserved9("Slot1", 1), 1009);
  EXPECT_EQ(object->reserved10("Slot1", nullptr), 1010);
  EXPECT_EQ(object->reserved13("Slot1", 1), 1013);
  EXPECT_EQ(object->reserved14("Slot1", nullptr), 1014);
  EXPECT_EQ(object->reserved15("Slot1", 1), 1015);
  EXPECT_EQ(object->reserved16("Slot1", 1), 1016);
  EXPECT_EQ(object->reserved17("Slot1", 1), 1017);
  EXPECT_EQ(object->reserved18("Slot1", 1), 1018);
  EXPECT_EQ(object->reserved19("Slot1", 1), 1019);
  EXPECT_EQ(object->reserved20("Slot1", nullptr), 1020);
  EXPECT_EQ(object->reserved21("Slot1", 1, 2), 1021);
  EXPECT_EQ(object->reserved22("Slot1", nullptr, nullptr), 1022);
}

std::vector<std::string> slotEvents;
// Events are kept as text so that a whole sequence is compared at once; slotImage records the
// first and last pixel, raw[0] and raw[w * h - 1].
void slotFinger(const char* id, int event) { slotEvents.push_back(std::string(id) + " finger " + std::to_string(event)); }
void slotImage(const char* id, int w, int h, const unsigned char* raw, int res) {
  slotEvents.push_back(std::string(id) + " image " + std::to_string(w) + "x" + std::to_string(h) + " " +
                       std::to_string(res) + " " + std::to_string(raw[0]) + ".." + std::to_string(raw[w * h - 1]));
}

// The object is added before RdCapInitialize, so its initialise runs with the library's own "File"
// object, and "Slot" announces itself second.
TEST(PluginInterface, TheLibraryDrivesAnIndependentlyWrittenObject) {
  CaptureManager::TEST_discard();
  RdCaptureBase* object = slotTableObject();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(RdCapAddPlugin(object), 0);
  statusIds.clear();
  ASSERT_EQ(RdCapInitialize(recordStatus), 0);
  EXPECT_EQ(statusIds, (std::vector<std::string>{"File", "Slot"}));
  slotEvents.clear();
  // The plug-in sends its callbacks before startCapture returns, so all three events are already
  // recorded. The 4 x 2 image gives raw[0] = 10 and raw[7] = 80, hence "10..80", with 500 as its
  // resolution.
  ASSERT_EQ(RdCapStartCapture("Slot7", slotFinger, slotImage), 0);
  EXPECT_EQ(slotEvents, (std::vector<std::string>{"Slot7 finger 11", "Slot7 image 4x2 500 10..80",
                                                  "Slot7 finger 10"}));
  // Answers 0 only because the start above succeeded; without it the plug-in's stopCapture answers
  // -12.
  EXPECT_EQ(RdCapStopCapture("Slot7"), 0);
  EXPECT_EQ(RdCapFinalize(), 0);  // the object's -9 is not examined
  CaptureManager::TEST_discard();
}

}  // namespace
}  // namespace ridgel
