// The whole engine under load: all 32 contexts, shared by 8 threads, run
// rounds of extraction, conversion, verification, identification, drawing
// and enrollment and get exactly the results of one thread; and the "File" device
// is started, fed and stopped over and over while other threads match.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "frontend/capture/capture_manager.h"
#include "frontend/library_fixture.h"
#include "ridgel/ridgel.h"
#include "support/pgm.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

// With 8 threads and 32 contexts, thread t takes contexts t, t+8, t+16 and t+24, so each thread
// runs four contexts in every round.
constexpr int kThreads = 8;
constexpr int kContexts = 32;
// Each context runs two rounds, and the print index (c + round) % kPrints changes between them, so
// every context handles two different prints.
constexpr int kRounds = 2;
// One capacity serves every template, ISO and enrollment buffer; each output is trimmed to the
// size the call reports.
constexpr int kTemplateCapacity = 20000;
// Prints 0 and 1 are impressions of finger 101 and prints 2 and 3 of finger 102; SetUp builds the
// gallery from them in this order.
constexpr const char* kImages[] = {"101_1", "101_2", "102_1", "102_2"};
constexpr int kPrints = 4;
// Enrollment: impressions 1..3 of finger 101 (the first two are prints 0
// and 1), the enrolled template verified against impression 4 and against
// finger 102. An enrollment costs several rounds, so only the first round
// of each thread's first context enrolls: eight at once.
constexpr const char* kThirdImpression = "101_3";
constexpr const char* kProbeImpression = "101_4";
// Gallery entry 2 is 102_1, a different finger, so the template enrolled from finger 101 is
// expected to give RD_OK, not RD_MATCH, against it.
constexpr int kImpostorPrint = 2;

struct Print {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

// Everything one round produces, compared as a whole; the enrollment fields stay empty in rounds
// that do not enroll, so those rounds compare equal on them.
struct RoundResult {
  int quality = 0;
  std::vector<unsigned char> tpt;
  int convertCode = 0;
  std::vector<unsigned char> iso;
  // Pairs of (code, score), one pair per gallery entry: 8 ints, so index 2 is the code against
  // gallery[1].
  std::vector<int> verifications;
  // The prepare code, then one (code, score) pair per gallery entry: 9 ints, so index 3 is the
  // code for gallery[1].
  std::vector<int> identifications;
  int drawCode = 0;
  uint64_t drawing = 0;
  // Index 0 is RdStartEnroll's code and indexes 1 to 6 hold three (class, quality) pairs, so index
  // 5 is the class of the third sample.
  std::vector<int> enrollCodes;  // per sample: class or error, quality
  std::vector<unsigned char> enrolled;
  std::vector<int> enrolledVerifications;

  // std::tie compares all eleven fields, so a single differing byte in any template or any score
  // makes two rounds unequal.
  bool operator==(const RoundResult& o) const {
    return std::tie(quality, tpt, convertCode, iso, verifications, identifications, drawCode, drawing,
                    enrollCodes, enrolled, enrolledVerifications) ==
           std::tie(o.quality, o.tpt, o.convertCode, o.iso, o.verifications, o.identifications, o.drawCode,
                    o.drawing, o.enrollCodes, o.enrolled, o.enrolledVerifications);
  }
};

// 64-bit FNV-1a over the RGB drawing, so a round stores one number in place of a width*height*3
// buffer.
uint64_t fnv1a(const std::vector<unsigned char>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

class StressConcurrencyTest : public LibraryTest {
 protected:
  // Discards capture state before and after each test, then reads the prints and extracts the
  // gallery on context 0 before any thread starts; the worker threads only read these members
  // afterwards.
  void SetUp() override {
    LibraryTest::SetUp();
    CaptureManager::TEST_discard();
    ASSERT_EQ(RD_OK, RdInitialize());
    const std::string dir = dataPath("fvc2002/DB1_B");
    if (dir.empty()) GTEST_SKIP() << "test data not found: fvc2002/DB1_B";
    for (int i = 0; i < kPrints; ++i) {
      const auto image = readPgm(dir + "/" + kImages[i] + ".pgm");
      ASSERT_TRUE(image.has_value()) << kImages[i];
      prints[i] = {image->width, image->height, image->pixels};
      gallery[i] = extract(0, prints[i], &galleryQuality[i]);
      ASSERT_GE(galleryQuality[i], 0) << kImages[i];
    }
    const auto third = readPgm(dir + "/" + kThirdImpression + ".pgm");
    const auto probeImage = readPgm(dir + "/" + kProbeImpression + ".pgm");
    ASSERT_TRUE(third.has_value() && probeImage.has_value());
    // The array stores addresses, so thirdImpression, filled on the next line, is what enrollInto
    // reads later.
    enrollPrints = {&prints[0], &prints[1], &thirdImpression};
    thirdImpression = {third->width, third->height, third->pixels};
    int probeQuality = -1;
    // Only enrollInto uses the probe, as the genuine query against the enrolled template.
    probe = extract(0, {probeImage->width, probeImage->height, probeImage->pixels}, &probeQuality);
    ASSERT_GE(probeQuality, 0) << kProbeImpression;
  }
  void TearDown() override {
    CaptureManager::TEST_discard();
    LibraryTest::TearDown();
  }

  // RdExtract returns a quality or a negative error code, and that value goes to *quality; on an
  // error the template is empty, so failing runs still compare equal byte for byte.
  static std::vector<unsigned char> extract(int context, const Print& print, int* quality) {
    std::vector<unsigned char> tpt(kTemplateCapacity);
    int size = kTemplateCapacity;
    *quality = RdExtract(print.pixels.data(), print.width, print.height, 500, tpt.data(), &size, context);
    tpt.resize(*quality >= 0 ? static_cast<std::size_t>(size) : 0);
    return tpt;
  }

  void extractInto(RoundResult& r, int context, const Print& print) const {
    r.tpt = extract(context, print, &r.quality);
  }

  // Needs extractInto to have filled r.tpt; the ISO bytes are emptied on any code other than
  // RD_OK.
  void convertInto(RoundResult& r, int context) const {
    r.iso.assign(kTemplateCapacity, 0);
    int size = kTemplateCapacity;
    r.convertCode = RdConvertTemplate(r.tpt.data(), r.iso.data(), &size, context, RD_TEMPLATE_ISO);
    r.iso.resize(r.convertCode == RD_OK ? static_cast<std::size_t>(size) : 0);
  }

  // The score starts at -1, so a call that leaves it unchanged records -1 every time rather than
  // some leftover value.
  void verifyInto(RoundResult& r, int context) const {
    for (const auto& reference : gallery) {
      int score = -1;
      r.verifications.push_back(RdVerify(r.tpt.data(), reference.data(), &score, context));
      r.verifications.push_back(score);
    }
  }

  // RdIdentifyPrepare takes the ISO form made by convertInto, and the later RdIdentify calls on
  // the same context use it; each context belongs to one thread, so nothing else runs on it in
  // between.
  void identifyInto(RoundResult& r, int context) const {
    r.identifications.push_back(RdIdentifyPrepare(r.iso.data(), context));
    for (const auto& candidate : gallery) {
      int score = -1;
      r.identifications.push_back(RdIdentify(candidate.data(), &score, context));
      r.identifications.push_back(score);
    }
  }

  void drawInto(RoundResult& r, int context, const Print& print) const {
    // Three bytes for each pixel: a 100 x 100 print takes 30000 bytes.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(print.width) * print.height * 3);
    r.drawCode = RdBiometricDisplayRaw(r.tpt.data(), print.pixels.data(), print.width, print.height, 500,
                                       rgb.data(), context);
    r.drawing = fnv1a(rgb);
  }

  // A fresh enrollment feeds the three impressions into one output buffer and resets size before
  // each call because RdEnroll changes it.
  void enrollInto(RoundResult& r, int context) const {
    r.enrollCodes.push_back(RdStartEnroll(context));
    r.enrolled.assign(kTemplateCapacity, 0);
    int size = 0;
    int lastClass = -1;
    for (const Print* print : enrollPrints) {
      size = kTemplateCapacity;
      int quality = -1;
      lastClass = RdEnroll(print->pixels.data(), print->width, print->height, 500, r.enrolled.data(),
                           &size, &quality, RD_TEMPLATE_FORMAT1, context);
      r.enrollCodes.push_back(lastClass);
      r.enrollCodes.push_back(quality);
    }
    // Only the return of the last RdEnroll decides: a positive value keeps the template at the
    // size that call reported, and anything else leaves it empty.
    r.enrolled.resize(lastClass > 0 ? static_cast<std::size_t>(size) : 0);
    for (const auto* query : {&probe, &gallery[kImpostorPrint]}) {
      int score = -1;
      r.enrolledVerifications.push_back(RdVerify(query->data(), r.enrolled.data(), &score, context));
      r.enrolledVerifications.push_back(score);
    }
  }

  // The order is required: extraction makes tpt for conversion, verification and drawing, and
  // conversion makes iso for identification; enrollment comes last and starts afresh.
  RoundResult runRound(int context, const Print& print, bool enrolls) const {
    RoundResult r;
    extractInto(r, context, print);
    convertInto(r, context);
    verifyInto(r, context);
    identifyInto(r, context);
    drawInto(r, context, print);
    if (enrolls) enrollInto(r, context);
    return r;
  }

  // Each of the 4 queries adds 8 verification ints, 1 prepare code and 8 identification ints: 68
  // ints in all, compared against the result on context 0.
  std::vector<int> matchAgainstGallery(int context) const {
    std::vector<int> codes;
    for (const auto& query : gallery) {
      for (const auto& reference : gallery) {
        int score = -1;
        codes.push_back(RdVerify(query.data(), reference.data(), &score, context));
        codes.push_back(score);
      }
      codes.push_back(RdIdentifyPrepare(query.data(), context));
      for (const auto& candidate : gallery) {
        int score = -1;
        codes.push_back(RdIdentify(candidate.data(), &score, context));
        codes.push_back(score);
      }
    }
    return codes;
  }

  std::array<Print, kPrints> prints;
  std::array<std::vector<unsigned char>, kPrints> gallery;
  std::array<int, kPrints> galleryQuality{};
  Print thirdImpression;
  std::array<const Print*, 3> enrollPrints{};
  std::vector<unsigned char> probe;
};

TEST_F(StressConcurrencyTest, ThirtyTwoContextsOnEightThreadsGiveTheSingleThreadResults) {
  // The enrollment comes last in a round and starts afresh, so one
  // single-thread enrollment stands for every round that enrolls.
  std::array<RoundResult, kPrints> expected, expectedEnrolling;
  // Built on context 0 before the other contexts exist or any thread starts.
  RoundResult enrollment;
  enrollInto(enrollment, 0);
  for (int i = 0; i < kPrints; ++i) {
    expected[i] = runRound(0, prints[i], false);
    expectedEnrolling[i] = expected[i];
    expectedEnrolling[i].enrollCodes = enrollment.enrollCodes;
    expectedEnrolling[i].enrolled = enrollment.enrolled;
    expectedEnrolling[i].enrolledVerifications = enrollment.enrolledVerifications;
  }
  // These checks make sure the reference itself succeeded, so equality with it shows correct
  // results and not the same failure repeated.
  ASSERT_EQ(RD_MATCH, expected[0].verifications[2]) << "101_1 against 101_2";
  ASSERT_EQ(RD_MATCH, expected[0].identifications[3]) << "101_1 identifies 101_2";
  ASSERT_EQ(RD_OK, expected[0].convertCode);
  ASSERT_EQ(RD_OK, expected[0].drawCode);
  ASSERT_GE(enrollment.enrollCodes[5], RD_ENROLL_LOW) << "101_1..101_3 enroll";
  ASSERT_EQ(RD_MATCH, enrollment.enrolledVerifications[0]) << "enrolled 101 against 101_4";
  ASSERT_EQ(RD_OK, enrollment.enrolledVerifications[2]) << "enrolled 101 against 102_1";

  // Context 0 is used without being created; the loop creates the other 31.
  std::vector<int> contexts = {0};
  for (int c = 1; c < kContexts; ++c) {
    int id = -1;
    ASSERT_EQ(RD_OK, RdCreateContext(&id));
    contexts.push_back(id);
  }
  int spare = -1;
  EXPECT_EQ(RD_ERROR_ALLOCATION, RdCreateContext(&spare)) << "all 32 slots in use";

  // Each thread writes only its own list, and the failures are reported from the main thread after
  // the joins.
  std::vector<std::vector<std::string>> mismatches(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (int c = t; c < kContexts; c += kThreads) {
          const int print = (c + round) % kPrints;
          // Only round 0 of each thread's first context enrolls, which gives eight enrollments
          // running at the same time.
          const bool enrolls = round == 0 && c == t;
          // For example, c = 5 in round 1 runs print 2 and compares against expected[2].
          if (!(runRound(contexts[c], prints[print], enrolls) ==
                (enrolls ? expectedEnrolling : expected)[print])) {
            mismatches[t].push_back("context " + std::to_string(contexts[c]) + " round " +
                                    std::to_string(round) + " print " + kImages[print]);
          }
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& list : mismatches) {
    for (const auto& m : list) ADD_FAILURE() << m;
  }
  // Context 0 stays alive, since it was never created here.
  for (int c = 1; c < kContexts; ++c) EXPECT_EQ(RD_OK, RdDestroyContext(contexts[c]));
}

// The capture callback is a plain function, so its state is global; the counters are atomic and
// are reset by the test that uses them.
std::atomic<int> deliveredImages{0};
std::atomic<int> wrongImages{0};
const Print* churnPrint = nullptr;

void checkFileImage(const char* id, int width, int height, const unsigned char* raw, int res) {
  // An image counts as delivered only when the sensor is "File" and its size, resolution and
  // pixels equal churnPrint; anything else counts as wrong.
  const bool same = std::string(id) == "File" && width == churnPrint->width && height == churnPrint->height &&
                    res == 500 &&
                    std::equal(raw, raw + static_cast<std::size_t>(width) * height, churnPrint->pixels.begin());
  (same ? deliveredImages : wrongImages).fetch_add(1);
}

TEST_F(StressConcurrencyTest, FileCaptureChurnWhileOtherThreadsMatch) {
  constexpr int kMatchers = 6;
  constexpr int kChurns = 40;
  TempFolder folder;
  const std::string bmp = folder.file("print.bmp");
  churnPrint = &prints[0];
  deliveredImages = wrongImages = 0;
  // The BMP of print 0 is what the File device loads, so checkFileImage can compare each delivery
  // with prints[0].
  ASSERT_EQ(RD_OK, RdCapSaveRawImageToFile(prints[0].pixels.data(), prints[0].width, prints[0].height,
                                           bmp.c_str(), RD_IMAGEFORMAT_BMP));
  ASSERT_EQ(RD_OK, RdCapInitialize(nullptr));

  const std::vector<int> expected = matchAgainstGallery(0);
  std::vector<int> contexts(kMatchers, -1);
  for (int& id : contexts) ASSERT_EQ(RD_OK, RdCreateContext(&id));

  std::atomic<bool> churning{true};
  std::atomic<int> loaded{0};
  std::vector<int> mismatches(kMatchers, 0);
  std::vector<std::thread> threads;
  for (int m = 0; m < kMatchers; ++m) {
    threads.emplace_back([&, m] {
      // do-while makes each matcher finish at least one full pass, even if the churn ends first.
      do {
        // A pass that differs from the context 0 result adds 1.
        mismatches[m] += matchAgainstGallery(contexts[m]) != expected;
      } while (churning.load());
    });
  }
  // Starts and stops the same device in a loop alongside the main thread; its return codes are
  // ignored because either thread can find the device already started or already stopped.
  std::thread stopper([&] {
    while (churning.load()) {
      RdCapStartCapture("File", nullptr, checkFileImage);
      RdCapStopCapture("File");
    }
  });
  for (int i = 0; i < kChurns; ++i) {
    ASSERT_EQ(RD_OK, RdCapStartCapture("File", nullptr, checkFileImage));
    // Only successful loads are counted; the stopper can stop the device before delivery, which is
    // why deliveries are checked as at most the loads.
    loaded += RdCapLoadImageFromFile(bmp.c_str(), 500) == RD_OK;
    RdCapStopCapture("File");
  }
  // Churning stops only after all 40 rounds; the stopper is joined before the matchers.
  churning = false;
  stopper.join();
  for (auto& thread : threads) thread.join();

  for (int m = 0; m < kMatchers; ++m) EXPECT_EQ(0, mismatches[m]) << "matcher " << m;
  EXPECT_EQ(0, wrongImages.load());
  EXPECT_LE(deliveredImages.load(), loaded.load());
  // Once the churn is over, a single start, load and stop must deliver exactly one image, which
  // shows the device still works.
  const int before = deliveredImages.load();
  ASSERT_EQ(RD_OK, RdCapStartCapture("File", nullptr, checkFileImage));
  EXPECT_EQ(RD_OK, RdCapLoadImageFromFile(bmp.c_str(), 500));
  EXPECT_EQ(RD_OK, RdCapStopCapture("File"));
  EXPECT_EQ(before + 1, deliveredImages.load());
  EXPECT_EQ(RD_OK, RdCapFinalize());
  for (int id : contexts) EXPECT_EQ(RD_OK, RdDestroyContext(id));
}

}  // namespace
}  // namespace ridgel::test
