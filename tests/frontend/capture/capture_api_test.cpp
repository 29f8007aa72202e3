// The capture exports over the in-process capture manager: lifecycle,
// routing, the callback table, code maps and the "File" road.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/capture/bmp_reader.h"
#include "frontend/capture/bmp_test_files.h"
#include "frontend/capture/capture_fixtures.h"
#include "frontend/capture/capture_manager.h"
#include "frontend/capture/fake_capture.h"
#include "ridgel/ridgel.h"

namespace ridgel {
namespace {

using test::FakeCapture;

// The callbacks are plain function pointers with no user data, so each one appends to the global
// appEvents log. The tests then check that log.
struct AppEvent {
  std::string what;  // "status", "finger A", "image B", ...
  std::string id;
  int value = 0;     // event, or resolution for images
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
std::vector<AppEvent> appEvents;

void statusA(const char* id, int event) { appEvents.push_back({"status A", id, event, 0, 0, {}}); }
void statusB(const char* id, int event) { appEvents.push_back({"status B", id, event, 0, 0, {}}); }
void fingerA(const char* id, int event) { appEvents.push_back({"finger A", id, event, 0, 0, {}}); }
void fingerB(const char* id, int event) { appEvents.push_back({"finger B", id, event, 0, 0, {}}); }
// Only imageA copies the w × h pixels; imageB records just the id, sizes and resolution.
void imageA(const char* id, int w, int h, const unsigned char* raw, int res) {
  appEvents.push_back({"image A", id, res, w, h, std::vector<uint8_t>(raw, raw + w * h)});
}
void imageB(const char* id, int w, int h, const unsigned char*, int res) {
  appEvents.push_back({"image B", id, res, w, h, {}});
}

class CaptureApi : public ::testing::Test {
 protected:
  // Discarding the manager before and after each test means no test sees the objects or callbacks
  // of another.
  void SetUp() override {
    CaptureManager::TEST_discard();
    appEvents.clear();
  }
  void TearDown() override { CaptureManager::TEST_discard(); }
};

// A null id is refused as an invalid argument before the manager's existence is checked.
// RdCapAddPlugin(nullptr) still creates the manager even though it refuses the argument.
TEST_F(CaptureApi, WithoutAManagerEveryCallButInitializeAndAddPluginGivesMinus2) {
  EXPECT_EQ(RdCapStartCapture(nullptr, fingerA, imageA), RD_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(RdCapStartCapture("File", fingerA, imageA), RD_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(RdCapStopCapture("File"), RD_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(RdCapLoadImageFromFile("x.bmp", -1), RD_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(RdCapLoadImageFromFile(nullptr, -1), RD_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(RdCapFinalize(), RD_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(CaptureManager::instance(), nullptr);
  EXPECT_EQ(RdCapAddPlugin(nullptr), RD_ERROR_INVALID_ARGUMENT);
  EXPECT_NE(CaptureManager::instance(), nullptr);  // made anyway
}

// Only RdCapInitialize creates the "File" device. Before it, loading reports not initialised and
// "File" is an unknown sensor, but an added object already routes starts and is not initialised by
// being added.
TEST_F(CaptureApi, ManagerMadeByAddPluginHasNoFileDevice) {
  FakeCapture fake("Fake");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  EXPECT_EQ(RdCapLoadImageFromFile("x.bmp", -1), RD_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(RdCapStartCapture("File", fingerA, imageA), RD_ERROR_UNKNOWN_SENSOR);
  EXPECT_EQ(RdCapStartCapture("Fake1", fingerA, imageA), 0);  // works before initialisation
  EXPECT_EQ(fake.initializeCalls, 0);
}

TEST_F(CaptureApi, InitializeAndFinalizeFollowTheirStates) {
  FakeCapture fake("Fake");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  ASSERT_EQ(RdCapInitialize(statusA), 0);
  EXPECT_EQ(fake.initializeCalls, 1);
  // A second initialise registers a new "File" device, whose event reaches
  // the first status callback, and reports the manager already initialised.
  EXPECT_EQ(RdCapInitialize(statusB), RD_ERROR_UNEXPECTED);
  // The first initialise gives one status event for "Fake" and one for "File", and the second adds
  // another "File" event. All three go to statusA because statusB is never installed.
  ASSERT_EQ(appEvents.size(), 3u);
  for (const AppEvent& e : appEvents) EXPECT_EQ(e.what, "status A");
  EXPECT_EQ(appEvents[2].id, "File");

  EXPECT_EQ(RdCapFinalize(), 0);
  EXPECT_EQ(fake.finalizeCalls, 1);
  // A second finalize finds nothing initialised.
  EXPECT_EQ(RdCapFinalize(), RD_ERROR_NOT_INITIALIZED);
  // Initialising again initialises every object again, with the new callback.
  EXPECT_EQ(RdCapInitialize(statusB), 0);
  EXPECT_EQ(fake.initializeCalls, 2);
  EXPECT_EQ(appEvents.back().what, "status B");
}

// Initialisation runs in name order, not in the order objects were added, and the "File" device's
// event falls between "Alph" and "Mmmm". An object added after initialisation is initialised
// during RdCapAddPlugin.
TEST_F(CaptureApi, ObjectsAreInitialisedInOrderOfNameAndLateOnesAtOnce) {
  std::vector<std::string> journal;
  FakeCapture zeta("Zeta", &journal), alph("Alph", &journal), mmmm("Mmmm", &journal),
      late("Late", &journal);
  for (FakeCapture* f : {&zeta, &alph, &mmmm}) ASSERT_EQ(RdCapAddPlugin(f), 0);
  ASSERT_EQ(RdCapInitialize(statusA), 0);
  EXPECT_EQ(journal, (std::vector<std::string>{"Alph", "Mmmm", "Zeta"}));
  std::vector<std::string> order;
  for (const AppEvent& e : appEvents) order.push_back(e.id);
  EXPECT_EQ(order, (std::vector<std::string>{"Alph", "File", "Mmmm", "Zeta"}));
  ASSERT_EQ(RdCapAddPlugin(&late), 0);
  EXPECT_EQ(late.initializeCalls, 1);
}

// Objects that a status callback adds while RdCapInitialize walks the
// registry: one whose name the walk has passed, one still ahead of it.
FakeCapture* addedBehindTheWalk = nullptr;
FakeCapture* addedAheadOfTheWalk = nullptr;
std::vector<int> addsFromCallback;
// This acts only on the status event of "Mmmm", and only once, because the pointer is cleared. It
// records both add results for the test.
void addingStatus(const char* id, int) {
  if (std::string(id) != "Mmmm" || addedBehindTheWalk == nullptr) return;
  addsFromCallback.push_back(RdCapAddPlugin(addedBehindTheWalk));
  addsFromCallback.push_back(RdCapAddPlugin(addedAheadOfTheWalk));
  addedBehindTheWalk = nullptr;
}

// "Aaaa" sorts before "Mmmm", so the walk has passed it, while "Zzzz" is still ahead. Each object
// must be initialised exactly once, neither missed nor repeated.
TEST_F(CaptureApi, ObjectsAddedWhileInitializeRunsAreInitialisedOnce) {
  FakeCapture mmmm("Mmmm"), behind("Aaaa"), ahead("Zzzz");
  addedBehindTheWalk = &behind;
  addedAheadOfTheWalk = &ahead;
  addsFromCallback.clear();
  ASSERT_EQ(RdCapAddPlugin(&mmmm), 0);
  ASSERT_EQ(RdCapInitialize(addingStatus), 0);
  EXPECT_EQ(addsFromCallback, (std::vector<int>{0, 0}));
  EXPECT_EQ(behind.initializeCalls, 1);
  EXPECT_EQ(ahead.initializeCalls, 1);
  EXPECT_EQ(mmmm.initializeCalls, 1);
  EXPECT_EQ(RdCapStartCapture("Aaaa1", fingerA, imageA), 0);
}

TEST_F(CaptureApi, StartAndStopResultsGoThroughTheCaptureCodeMap) {
  FakeCapture fake("Fake");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  // Each pair is the object's result and the public code it becomes, the same for start and stop.
  // Any result not listed, even a positive 5, becomes -113.
  const std::pair<int, int> map[] = {{0, 0},       {-14, -8},   {-13, -201}, {-10, -107},
                                     {-4, -204},   {-2, -7},    {-1, -113},  {-9, -113},
                                     {-11, -113},  {-12, -113}, {5, -113}};
  for (const auto& [objectResult, publicResult] : map) {
    fake.startResult = fake.stopResult = objectResult;
    EXPECT_EQ(RdCapStartCapture("Fake01", fingerA, imageA), publicResult) << objectResult;
    EXPECT_EQ(RdCapStopCapture("Fake01"), publicResult) << objectResult;
  }
}

// Routing compares the first four characters case-sensitively: "Fak" and "" match nothing, and
// "Othr" routes with exactly four.
TEST_F(CaptureApi, IdsRouteByTheirFirstFourCharacters) {
  FakeCapture fake("Fake"), other("Othr");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  ASSERT_EQ(RdCapAddPlugin(&other), 0);
  EXPECT_EQ(RdCapStartCapture("Fake0042", fingerA, imageA), 0);
  EXPECT_EQ(RdCapStartCapture("Othr", fingerA, imageA), 0);
  EXPECT_EQ(fake.started, std::vector<std::string>{"Fake0042"});
  EXPECT_EQ(other.started, std::vector<std::string>{"Othr"});
  EXPECT_EQ(RdCapStartCapture("Fak", fingerA, imageA), RD_ERROR_UNKNOWN_SENSOR);
  EXPECT_EQ(RdCapStartCapture("", fingerA, imageA), RD_ERROR_UNKNOWN_SENSOR);
  EXPECT_EQ(RdCapStartCapture("fake0042", fingerA, imageA), RD_ERROR_UNKNOWN_SENSOR);
  EXPECT_EQ(RdCapStopCapture("Nope1"), RD_ERROR_UNKNOWN_SENSOR);
  // Twelve characters do not fit the table's entry.
  EXPECT_EQ(RdCapStartCapture("Fake12345678", fingerA, imageA), RD_ERROR_INVALID_ARGUMENT);
  // The twelve-character start never reached the object.
  EXPECT_EQ(fake.started.size(), 1u);
  // Unrecorded ids are dropped by the relays.
  fake.finger("Fak", RD_FINGER_DOWN);
  fake.finger("Fake12345678", RD_FINGER_DOWN);
  EXPECT_TRUE(appEvents.empty());
}

TEST_F(CaptureApi, RelaysCallTheLatestCallbacksOfEachSensor) {
  FakeCapture fake("Fake");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  ASSERT_EQ(RdCapStartCapture("Fake1", fingerA, imageA), 0);
  ASSERT_EQ(RdCapStartCapture("Fake2", fingerA, imageA), 0);
  // A second start of the same id replaces its callbacks in the table.
  ASSERT_EQ(RdCapStartCapture("Fake1", fingerB, imageB), 0);  // replaces
  unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
  fake.touch("Fake1", 3, 2, pixels);
  fake.touch("Fake2", 3, 2, pixels);
  // Each touch gives finger down, image and finger up, so two touches give six events. Entry 4 is
  // Fake2's image, which still goes through imageA.
  ASSERT_EQ(appEvents.size(), 6u);
  EXPECT_EQ(appEvents[0].what, "finger B");
  EXPECT_EQ(appEvents[0].value, RD_FINGER_DOWN);
  EXPECT_EQ(appEvents[1].what, "image B");
  EXPECT_EQ(appEvents[1].value, 500);  // the x resolution
  EXPECT_EQ(appEvents[2].value, RD_FINGER_UP);
  EXPECT_EQ(appEvents[4].what, "image A");
  EXPECT_EQ(appEvents[4].pixels, std::vector<uint8_t>(pixels, pixels + 6));
  // Stopping keeps the recorded callbacks.
  EXPECT_EQ(RdCapStopCapture("Fake1"), 0);
  fake.finger("Fake1", RD_FINGER_DOWN);
  EXPECT_EQ(appEvents.back().what, "finger B");
}

// The table has 32 entries. Fake0..Fake31 fill it, so Fake32 starts at the object but has no entry
// for its events.
TEST_F(CaptureApi, The33rdSensorStartsButItsEventsAreDropped) {
  FakeCapture fake("Fake");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  for (int i = 0; i < 33; ++i) {
    ASSERT_EQ(RdCapStartCapture(("Fake" + std::to_string(i)).c_str(), fingerA, imageA), 0);
  }
  EXPECT_EQ(fake.started.size(), 33u);
  fake.finger("Fake31", RD_FINGER_DOWN);
  fake.finger("Fake32", RD_FINGER_DOWN);
  ASSERT_EQ(appEvents.size(), 1u);
  EXPECT_EQ(appEvents[0].id, "Fake31");
}

// After 32 sensors fill the table, "File" starts as the 33rd with no entry. The load reports wrong
// state and delivers nothing.
TEST_F(CaptureApi, AFileLoadWithNoRoomForItsCallbacksDeliversNothingAndSaysSo) {
  FakeCapture fake("Fake");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  ASSERT_EQ(RdCapInitialize(statusA), 0);
  for (int i = 0; i < 32; ++i) {
    ASSERT_EQ(RdCapStartCapture(("Fake" + std::to_string(i)).c_str(), fingerA, imageA), 0);
  }
  // "File" starts as the 33rd sensor: its callbacks have no place.
  ASSERT_EQ(RdCapStartCapture("File", fingerA, imageA), 0);
  appEvents.clear();
  const test::TempFolder folder;
  const std::vector<uint8_t> image = test::greyPattern(40, 30);
  const std::string path = folder.file("a.bmp");
  ASSERT_EQ(RdCapSaveRawImageToFile(image.data(), 40, 30, path.c_str(), 501), 0);
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), 500), RD_ERROR_WRONG_STATE);
  EXPECT_TRUE(appEvents.empty());
}

// Each test begins with an initialised manager and "File" started with imageA, with the setup's
// status events cleared.
class FileRoad : public CaptureApi {
 protected:
  void SetUp() override {
    CaptureApi::SetUp();
    ASSERT_EQ(RdCapInitialize(statusA), 0);
    ASSERT_EQ(RdCapStartCapture("File", fingerA, imageA), 0);
    appEvents.clear();
  }
  test::TempFolder folder_;
};

TEST_F(FileRoad, LoadsBmpFilesAndUnscramblesMarkedOnes) {
  const std::vector<uint8_t> image = test::greyPattern(40, 30);
  const std::string path = folder_.file("a.bmp");
  ASSERT_EQ(RdCapSaveRawImageToFile(image.data(), 40, 30, path.c_str(), 501), 0);
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), 500), 0);
  ASSERT_EQ(appEvents.size(), 1u);
  EXPECT_EQ(appEvents[0].what, "image A");
  EXPECT_EQ(appEvents[0].id, "File");
  // With no resolution in the file, the requested 500 is reported.
  EXPECT_EQ(appEvents[0].value, 500);
  EXPECT_EQ(appEvents[0].width, 40);
  EXPECT_EQ(appEvents[0].pixels, image);

  // The saved file has no resolution: -1 stays -1.
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), -1), 0);
  EXPECT_EQ(appEvents.back().value, -1);

  // The scrambled sample reports 500 even though -1 was requested.
  EXPECT_EQ(RdCapLoadImageFromFile(test::captureFixture("sample_scrambled.bmp").c_str(), -1), 0);
  EXPECT_EQ(RdCapLoadImageFromFile(test::captureFixture("sample_plain.bmp").c_str(), -1), 0);
  ASSERT_EQ(appEvents.size(), 4u);
  std::vector<uint8_t> plain = appEvents[3].pixels;
  // The delivered pixels must match the plain sample everywhere except the first 15 bytes. The
  // test overwrites those bytes with pixel 15 before comparing.
  std::fill(plain.begin(), plain.begin() + 15, plain[15]);
  EXPECT_EQ(appEvents[2].pixels, plain);
  EXPECT_EQ(appEvents[2].value, 500);
}

TEST_F(FileRoad, FileErrorsGoThroughTheImageLoadMap) {
  const std::string jpeg = folder_.file("a.jpg");
  test::writeWholeFile(jpeg, std::string("\xFF\xD8\xFF\xE0", 4));
  // These four bytes begin a JPEG file, which the load rejects as an unsupported format.
  EXPECT_EQ(RdCapLoadImageFromFile(jpeg.c_str(), -1), RD_ERROR_UNSUPPORTED_FORMAT);
  EXPECT_EQ(RdCapLoadImageFromFile(folder_.file("none.bmp").c_str(), -1), RD_ERROR_UNEXPECTED);
  const std::vector<uint8_t> wide(1281 * 2, 7);
  const std::string widePath = folder_.file("wide.bmp");
  ASSERT_EQ(RdCapSaveRawImageToFile(wide.data(), 1281, 2, widePath.c_str(), 501), 0);
  // A missing file and a 1281-pixel-wide image both come back as RD_ERROR_UNEXPECTED.
  EXPECT_EQ(RdCapLoadImageFromFile(widePath.c_str(), -1), RD_ERROR_UNEXPECTED);
  // After "File" is stopped, even a valid 20 × 20 file fails and nothing is delivered.
  EXPECT_EQ(RdCapStopCapture("File"), 0);
  const std::string path = folder_.file("a.bmp");
  ASSERT_EQ(RdCapSaveRawImageToFile(wide.data(), 20, 20, path.c_str(), 501), 0);
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), -1), RD_ERROR_UNEXPECTED);  // no callback
  EXPECT_TRUE(appEvents.empty());
}

// Finalize followed by initialize makes a new "File" device that starts with no callbacks. Adding
// another object named "File" replaces the device, and loading then reports not initialised.
TEST_F(FileRoad, ANewInitializeReplacesTheFileDevice) {
  ASSERT_EQ(RdCapFinalize(), 0);
  ASSERT_EQ(RdCapInitialize(statusA), 0);
  const std::vector<uint8_t> image(400, 9);
  const std::string path = folder_.file("a.bmp");
  ASSERT_EQ(RdCapSaveRawImageToFile(image.data(), 20, 20, path.c_str(), 501), 0);
  // The new device has no callbacks until "File" is started again.
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), -1), RD_ERROR_UNEXPECTED);
  ASSERT_EQ(RdCapStartCapture("File", fingerA, imageA), 0);
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), -1), 0);
  // Another object registered as "File" takes the device's place.
  FakeCapture impostor("File");
  ASSERT_EQ(RdCapAddPlugin(&impostor), 0);
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), -1), RD_ERROR_NOT_INITIALIZED);
}

// Finalize does not stop the device. The load still succeeds and the image reaches the callback
// before the call returns.
TEST_F(FileRoad, AfterFinalizeTheDeviceStillDeliversOnTheCallersThread) {
  const std::vector<uint8_t> image(400, 9);
  const std::string path = folder_.file("a.bmp");
  ASSERT_EQ(RdCapSaveRawImageToFile(image.data(), 20, 20, path.c_str(), 501), 0);
  ASSERT_EQ(RdCapFinalize(), 0);
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), 500), 0);
  ASSERT_EQ(appEvents.size(), 1u);
  EXPECT_EQ(appEvents[0].what, "image A");
}

// A callback that restarts capture while its image is being delivered: the
// device it replaces stays whole until that load has returned.
std::string restartIdSeen;
// The id pointer is read again after the device that owns it has been finalised and replaced. It
// must still name "File", so the old device cannot be destroyed until this load returns.
void imageRestartingCapture(const char* id, int w, int h, const unsigned char* raw, int res) {
  const std::string before = id;
  EXPECT_EQ(RdCapFinalize(), 0);
  EXPECT_EQ(RdCapInitialize(statusA), 0);
  restartIdSeen = id;  // still the replaced device's name
  EXPECT_EQ(restartIdSeen, before);
  imageA(id, w, h, raw, res);
}

TEST_F(FileRoad, ACallbackMayReplaceTheDeviceThatDeliversToIt) {
  const std::vector<uint8_t> image(400, 9);
  const std::string path = folder_.file("a.bmp");
  ASSERT_EQ(RdCapSaveRawImageToFile(image.data(), 20, 20, path.c_str(), 501), 0);
  ASSERT_EQ(RdCapStartCapture("File", fingerA, imageRestartingCapture), 0);
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), 500), 0);
  EXPECT_EQ(restartIdSeen, "File");
  // The new device has no callbacks until "File" is started again.
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), 500), RD_ERROR_UNEXPECTED);
  ASSERT_EQ(RdCapStartCapture("File", fingerA, imageA), 0);
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), 500), 0);
}

// A callback that loads another image through the same device, on the same
// thread, while the capture mutex is held.
std::string nestedPath;
// This starts at 1, so a nested call that never happened cannot pass as the success code 0.
int nestedResult = 1;
void imageLoadingAnother(const char* id, int w, int h, const unsigned char* raw, int res) {
  imageA(id, w, h, raw, res);
  if (!nestedPath.empty()) {
    const std::string path = nestedPath;
    // The path is cleared before the nested load, so the nested delivery does not load yet again.
    nestedPath.clear();
    nestedResult = RdCapLoadImageFromFile(path.c_str(), res);
  }
}

TEST_F(FileRoad, ACallbackMayLoadAnImageItself) {
  const std::vector<uint8_t> image(400, 9);
  const std::string path = folder_.file("a.bmp");
  ASSERT_EQ(RdCapSaveRawImageToFile(image.data(), 20, 20, path.c_str(), 501), 0);
  ASSERT_EQ(RdCapStartCapture("File", fingerA, imageLoadingAnother), 0);
  nestedPath = path;
  EXPECT_EQ(RdCapLoadImageFromFile(path.c_str(), 500), 0);
  // The nested load, made on the same thread while the capture mutex is held, must return rather
  // than block. Two images are delivered in total.
  EXPECT_EQ(nestedResult, 0);
  EXPECT_EQ(appEvents.size(), 2u);
}

TEST(CaptureSave, NullPixelsGiveMinus5) {
  // Null pixels are refused before the path is used.
  EXPECT_EQ(RdCapSaveRawImageToFile(nullptr, 2, 2, "/tmp/x.bmp", 501), RD_ERROR_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace ridgel
