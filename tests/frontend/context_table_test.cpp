// Library lifecycle, context slots and the check order of the exports.
#include <functional>
#include <string>
#include <vector>

#include "frontend/library_fixture.h"

namespace ridgel::test {
namespace {

using ContextTableTest = LibraryTest;

TEST_F(ContextTableTest, InitializeTwiceKeepsContextZero) {
  // Context 0 exists from initialisation on, so its verify parameters can be set with no
  // RdCreateContext.
  ASSERT_EQ(RD_OK, RdInitialize());
  ASSERT_EQ(RD_OK, RdSetVerifyParameters(50, 90, 0));
  // The refused second initialise must not rebuild context 0: the 50 and 90 set before it still
  // read back afterwards.
  EXPECT_EQ(RD_ERROR_ALREADY_INITIALIZED, RdInitialize());
  int threshold = 0, rotation = 0;
  ASSERT_EQ(RD_OK, RdGetVerifyParameters(&threshold, &rotation, 0));
  EXPECT_EQ(50, threshold);
  EXPECT_EQ(90, rotation);
}

TEST_F(ContextTableTest, FinalizeThenInitializeAgain) {
  int threshold = 0, rotation = 0;
  // Finalise is refused before any initialise. After a finalise, the exports report not
  // initialised again until the next RdInitialize.
  EXPECT_EQ(RD_ERROR_NOT_INITIALIZED, RdFinalize());
  ASSERT_EQ(RD_OK, RdInitialize());
  ASSERT_EQ(RD_OK, RdFinalize());
  EXPECT_EQ(RD_ERROR_NOT_INITIALIZED, RdGetVerifyParameters(&threshold, &rotation, 0));
  int id = -1;
  EXPECT_EQ(RD_ERROR_NOT_INITIALIZED, RdCreateContext(&id));
  EXPECT_EQ(RD_ERROR_NOT_INITIALIZED, RdDestroyContext(0));
  ASSERT_EQ(RD_OK, RdInitialize());
  EXPECT_EQ(RD_OK, RdGetVerifyParameters(&threshold, &rotation, 0));
}

TEST_F(ContextTableTest, ThirtyOneContextsThenNoFreeSlot) {
  ASSERT_EQ(RD_OK, RdInitialize());
  // Slot 0 is taken by initialisation, so created ids run from 1 in order up to 31, the last slot.
  for (int expected = 1; expected <= 31; ++expected) {
    int id = -1;
    ASSERT_EQ(RD_OK, RdCreateContext(&id));
    EXPECT_EQ(expected, id);
  }
  // 99 is a sentinel: a failed creation must leave *id as it was.
  int id = 99;
  EXPECT_EQ(RD_ERROR_ALLOCATION, RdCreateContext(&id));
  EXPECT_EQ(99, id) << "id written although no slot was free";
}

TEST_F(ContextTableTest, DestroyedSlotIsReused) {
  ASSERT_EQ(RD_OK, RdInitialize());
  int id = -1;
  ASSERT_EQ(RD_OK, RdCreateContext(&id));
  ASSERT_EQ(1, id);
  // Destroying slot 0 frees it, and the next creation takes that lowest free slot, giving 0 rather
  // than 2.
  ASSERT_EQ(RD_OK, RdDestroyContext(0));
  ASSERT_EQ(RD_OK, RdCreateContext(&id));
  EXPECT_EQ(0, id);
}

TEST_F(ContextTableTest, DestroyCodes) {
  ASSERT_EQ(RD_OK, RdInitialize());
  // Slot 5 lies within 0..31 but holds nothing, while 32 and -1 lie outside the range; the two
  // cases get different codes.
  EXPECT_EQ(RD_ERROR_CONTEXT_NOT_CREATED, RdDestroyContext(5));
  EXPECT_EQ(RD_ERROR_INVALID_CONTEXT, RdDestroyContext(32));
  EXPECT_EQ(RD_ERROR_INVALID_CONTEXT, RdDestroyContext(-1));
  EXPECT_EQ(RD_OK, RdDestroyContext(0));
  EXPECT_EQ(RD_ERROR_CONTEXT_NOT_CREATED, RdDestroyContext(0));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdCreateContext(nullptr));
}

TEST_F(ContextTableTest, FailedInitializationLeavesSlotEmpty) {
  useFakeEngine();
  // With the fake's initialise returning -7, RdInitialize reports an allocation failure. It still
  // destroys the context it built, so the destroyed count is 1 and the table stays uninitialised.
  fakeEngine().initializeResult = -7;
  EXPECT_EQ(RD_ERROR_ALLOCATION, RdInitialize());
  EXPECT_FALSE(contextTable().initialized());
  EXPECT_EQ(1, fakeEngine().destroyed);

  fakeEngine().initializeResult = 0;
  ASSERT_EQ(RD_OK, RdInitialize());
  fakeEngine().initializeResult = -7;
  int id = -1;
  // Creation fails the same way but writes the id first. id reads 1 while slot 1 stays empty,
  // which RdStartEnroll(1) reports as an invalid context.
  EXPECT_EQ(RD_ERROR_ALLOCATION, RdCreateContext(&id));
  EXPECT_EQ(1, id) << "the id is written before the outcome";
  EXPECT_EQ(RD_ERROR_INVALID_CONTEXT, RdStartEnroll(1));
}

TEST_F(ContextTableTest, ExceptionInsideCallReturnsUnexpectedAndUnlocks) {
  useFakeEngine();
  ASSERT_EQ(RD_OK, RdInitialize());
  fakeEngine().throwInVerify = true;
  int score = 0;
  const unsigned char tpt[4] = {};
  // The exception thrown by the fake inside verify comes back as RD_ERROR_UNEXPECTED rather than
  // leaving the export.
  EXPECT_EQ(RD_ERROR_UNEXPECTED, RdVerify(tpt, tpt, &score, 0));
  // The slot mutex was released: the next call on the context goes through,
  // and so does destroying it.
  fakeEngine().throwInVerify = false;
  EXPECT_EQ(RD_OK, RdVerify(tpt, tpt, &score, 0));
  EXPECT_EQ(RD_OK, RdDestroyContext(0));
}

// One export call with its pointer arguments valid or nulled, on a context.
struct ExportCase {
  std::string name;
  // False for exports whose arguments are all values; they skip the null-pointer check.
  bool hasPointers;
  // When nullPointers is true, every pointer argument of the export is null; the int is the
  // context id passed through.
  std::function<int(bool nullPointers, int context)> call;
};

std::vector<ExportCase> contextExports() {
  // These are static so that the buffers and counters outlive the returned lambdas, which capture
  // by copy. Sizes fit the 64x64 image, 512-byte templates and the three-byte-per-pixel output
  // passed to the calls.
  static unsigned char raw[64 * 64] = {};
  static unsigned char tpt[512] = {};
  static unsigned char out[512] = {};
  static unsigned char rgb[64 * 64 * 3] = {};
  static int size = 0, score = 0, a = 0, b = 0, quality = 0;
  // Passes ptr through or gives null, so one flag nulls every pointer argument of a call at once.
  auto p = [](bool n, auto* ptr) { return n ? nullptr : ptr; };
  return {
      {"RdExtract", true,
       [=](bool n, int c) { size = 512; return RdExtract(p(n, raw), 64, 64, 500, p(n, out), p(n, &size), c); }},
      {"RdExtractEx", true,
       [=](bool n, int c) { size = 512; return RdExtractEx(p(n, raw), 64, 64, 500, p(n, out), p(n, &size), c, 1); }},
      {"RdConvertTemplate", true,
       [=](bool n, int c) { size = 512; return RdConvertTemplate(p(n, tpt), p(n, out), p(n, &size), c, 1); }},
      {"RdVerify", true, [=](bool n, int c) { return RdVerify(p(n, tpt), p(n, tpt), p(n, &score), c); }},
      {"RdIdentifyPrepare", true, [=](bool n, int c) { return RdIdentifyPrepare(p(n, tpt), c); }},
      {"RdIdentify", true, [=](bool n, int c) { return RdIdentify(p(n, tpt), p(n, &score), c); }},
      {"RdSetIdentifyParameters", false, [](bool, int c) { return RdSetIdentifyParameters(40, 90, c); }},
      {"RdSetVerifyParameters", false, [](bool, int c) { return RdSetVerifyParameters(40, 90, c); }},
      {"RdGetIdentifyParameters", true, [=](bool n, int c) { return RdGetIdentifyParameters(p(n, &a), p(n, &b), c); }},
      {"RdGetVerifyParameters", true, [=](bool n, int c) { return RdGetVerifyParameters(p(n, &a), p(n, &b), c); }},
      {"RdStartEnroll", false, [](bool, int c) { return RdStartEnroll(c); }},
      {"RdEnroll", true,
       [=](bool n, int c) {
         // size is the in/out capacity and a call may overwrite it, so each call starts again from
         // 512.
         size = 512;
         return RdEnroll(p(n, raw), 64, 64, 500, p(n, out), p(n, &size), p(n, &quality), 1, c);
       }},
      {"RdBiometricDisplayRaw", true,
       [=](bool n, int c) { return RdBiometricDisplayRaw(p(n, tpt), p(n, raw), 64, 64, 500, p(n, rgb), c); }},
  };
}

TEST_F(ContextTableTest, ChecksComeInOrder) {
  // Each stage passes inputs that are also bad for later checks, so only the earliest check can
  // explain the code seen. For example, nulls with id 32 must give not initialised here and
  // invalid argument once initialised.
  for (const ExportCase& e : contextExports()) {
    SCOPED_TRACE(e.name);
    // Uninitialised: -2 before anything else is looked at.
    EXPECT_EQ(RD_ERROR_NOT_INITIALIZED, e.call(true, 32));
    EXPECT_EQ(RD_ERROR_NOT_INITIALIZED, e.call(false, 0));
  }
  ASSERT_EQ(RD_OK, RdInitialize());
  for (const ExportCase& e : contextExports()) {
    SCOPED_TRACE(e.name);
    // Then the pointers, before the context id.
    if (e.hasPointers) {
      EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, e.call(true, 32));
    }
    // Then the context id: outside 0..31 or an empty slot.
    EXPECT_EQ(RD_ERROR_INVALID_CONTEXT, e.call(false, 32));
    EXPECT_EQ(RD_ERROR_INVALID_CONTEXT, e.call(false, 7));
    // RdBiometricDisplayRaw accepts -1 as drawing with no context, so -1 is no invalid id for it.
    if (e.name != "RdBiometricDisplayRaw") {
      EXPECT_EQ(RD_ERROR_INVALID_CONTEXT, e.call(false, -1));
    }
  }
}

TEST_F(ContextTableTest, ExportsReachTheContextInTheirSlot) {
  useFakeEngine();
  ASSERT_EQ(RD_OK, RdInitialize());
  const std::vector<ExportCase> exports = contextExports();
  for (const ExportCase& e : exports) {
    if (e.name == "RdBiometricDisplayRaw") continue;  // reads the context, not one of its slots
    SCOPED_TRACE(e.name);
    // rfind with position 0 is a prefix test, true for RdExtract and RdExtractEx. Those two answer
    // 2 from the fake and the rest answer 0.
    const int expected = e.name.rfind("RdExtract", 0) == 0 ? 2 : 0;  // the fake's answers
    EXPECT_EQ(expected, e.call(false, 0));
  }
  int a = 0, b = 0;
  // The fake's verify parameters read back as 3 and 4, not the 40 and 90 the loop set, so the read
  // went to the fake context in slot 0.
  ASSERT_EQ(RD_OK, RdGetVerifyParameters(&a, &b, 0));
  EXPECT_EQ(3, a);
  EXPECT_EQ(4, b);
}

}  // namespace
}  // namespace ridgel::test

namespace ridgel::test {
namespace {

TEST(ContextTableExitHandler, DestroyAllDeletesEveryContext) {
  // The fake's state is shared and this test uses no fixture, so it resets before and after.
  fakeEngine().reset();
  ContextTable table;
  // The table is a local one, not the library's, so the fake factory is installed on it directly.
  table.TEST_setFactory(makeFakeContext);
  ASSERT_EQ(0, table.initialize());
  int id = -1;
  ASSERT_EQ(0, table.createContext(&id));
  ASSERT_EQ(0, table.createContext(&id));
  table.destroyAll();
  // Three contexts existed: slot 0 from initialize and the two created ones, at ids 1 and 2.
  EXPECT_EQ(3, fakeEngine().destroyed);
  EXPECT_FALSE(table.initialized());
  // After destroyAll, no slot can be locked any more, neither slot 0 nor a created one.
  EXPECT_EQ(nullptr, table.lockContext(0));
  EXPECT_EQ(nullptr, table.lockContext(2));
  fakeEngine().reset();
}

}  // namespace
}  // namespace ridgel::test
