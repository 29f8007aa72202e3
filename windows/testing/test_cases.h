// A minimal test runner for the Windows test programs, which run under wine
// without GoogleTest: named cases, CHECK and CHECK_EQ that report the failing
// line and go on, and a closing "N passed, N failed" line.
#ifndef RIDGEL_TEST_CASES_H
#define RIDGEL_TEST_CASES_H

#include <stdio.h>
#include <string.h>

namespace testing_support {

// Holds the failure count for the case now running. Because it is a function-local static in an
// inline function, every file that includes this header shares one counter, and runTestCases
// resets it before each case.
inline int& currentFailures() {
  static int failures = 0;
  return failures;
}

// Prints the failing location and message indented under the case, then bumps the counter so the
// case is marked failed. It does not stop the case, so later checks still run.
inline void reportFailure(const char* file, int line, const char* what) {
  printf("  %s:%d: %s\n", file, line, what);
  ++currentFailures();
}

struct TestCase {
  const char* name;
  void (*run)();
};

// Runs every case, prints one line per failed case and the totals, and
// returns the process exit code.
inline int runTestCases(const char* program, const TestCase* cases, int count) {
  int passed = 0;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    // The reset makes a failure count only against the case that reported it.
    currentFailures() = 0;
    cases[i].run();
    if (currentFailures() == 0) {
      ++passed;
    } else {
      ++failed;
      printf("FAILED %s\n", cases[i].name);
    }
    // Flushing after each case makes lines already printed reach the output even if a later case
    // crashes the process.
    fflush(stdout);
  }
  printf("%s: %d passed, %d failed\n", program, passed, failed);
  // Returns exit code 1 when any case failed, and 0 otherwise, including when count is zero.
  return failed == 0 ? 0 : 1;
}

}  // namespace testing_support

// The condition is evaluated once, and its source text becomes the failure message.
#define CHECK(condition) \
  ((condition) ? (void)0 : testing_support::reportFailure(__FILE__, __LINE__, #condition))

// Both sides are cast to long long before comparing. Messages over 256 bytes are cut short by
// snprintf.
#define CHECK_EQ(expected, actual)                                                       \
  do {                                                                                   \
    long long expected_ = static_cast<long long>(expected);                              \
    long long actual_ = static_cast<long long>(actual);                                  \
    if (expected_ != actual_) {                                                          \
      char what_[256];                                                                   \
      snprintf(what_, sizeof what_, "%s == %s: expected %lld, got %lld", #expected,      \
               #actual, expected_, actual_);                                             \
      testing_support::reportFailure(__FILE__, __LINE__, what_);                         \
    }                                                                                    \
  } while (0)

// A null actual always fails and prints as (null). Expected goes straight to strcmp, so it must
// not be null.
#define CHECK_STREQ(expected, actual)                                                    \
  do {                                                                                   \
    const char* expected_ = (expected);                                                  \
    const char* actual_ = (actual);                                                      \
    if (actual_ == nullptr || strcmp(expected_, actual_) != 0) {                         \
      char what_[512];                                                                   \
      snprintf(what_, sizeof what_, "%s: expected \"%s\", got \"%s\"", #actual,          \
               expected_, actual_ != nullptr ? actual_ : "(null)");                      \
      testing_support::reportFailure(__FILE__, __LINE__, what_);                         \
    }                                                                                    \
  } while (0)

#endif
