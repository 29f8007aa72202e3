// Two threads make the process's first capture calls at the same moment.
// The capture manager is made on first use, so only a fresh process shows
// this: the program runs each round in a child process of its own.
//
//   first_capture_calls_race [--rounds N]   N rounds of each pairing, in
//                                           children; exit 0 when none failed
//   first_capture_calls_race --round KIND   one round (add-add, add-init,
//                                           nested-add-init)
//
// A round passes when every RdCapAddPlugin that answered 0 left its object
// registered: its sensor starts, and after an RdCapInitialize it was
// initialised once. A child that exits 1 lost an add; any other failure (a
// sanitizer report, a crash, a round that hangs) is counted apart.
//
// The program's folder holds a plug-in ("Nest") that adds its object with
// RdCapAddPlugin from inside discovery, after calling
// ridgelTestDuringDiscovery below.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "frontend/capture/fake_capture.h"
#include "ridgel/ridgel.h"

extern char** environ;

namespace {

using ridgel::test::FakeCapture;

constexpr int kLost = 1;
constexpr int kBadUsage = 2;

void ignoreStatus(const char*, int) {}
void ignoreFinger(const char*, int) {}
void ignoreImage(const char*, int, int, const unsigned char*, int) {}

// Runs first and second on two threads released together.
template <typename First, typename Second>
void atOnce(First first, Second second) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  auto begin = [&] {
    ready.fetch_add(1);
    while (!go.load()) std::this_thread::yield();
  };
  std::thread a([&] {
    begin();
    first();
  });
  std::thread b([&] {
    begin();
    second();
  });
  while (ready.load() < 2) std::this_thread::yield();
  go.store(true);
  a.join();
  b.join();
}

// An add that answered 0 must have left its object registered.
bool registered(FakeCapture& object, int added, const char* sensor) {
  if (added != RD_OK) {
    std::fprintf(stderr, "RdCapAddPlugin(%s) answered %d\n", object.getName(), added);
    return false;
  }
  const int started = RdCapStartCapture(sensor, ignoreFinger, ignoreImage);
  if (started != RD_OK) {
    std::fprintf(stderr, "%s was added but starting %s answers %d\n", object.getName(), sensor, started);
    return false;
  }
  return true;
}

int addAndAdd() {
  FakeCapture first("AddA");
  FakeCapture second("AddB");
  int addedFirst = 0, addedSecond = 0;
  atOnce([&] { addedFirst = RdCapAddPlugin(&first); }, [&] { addedSecond = RdCapAddPlugin(&second); });
  const bool ok = registered(first, addedFirst, "AddA1") && registered(second, addedSecond, "AddB1");
  return ok ? 0 : kLost;
}

int addAndInitialize() {
  FakeCapture object("AddI");
  int added = 0, initialized = 0;
  atOnce([&] { added = RdCapAddPlugin(&object); }, [&] { initialized = RdCapInitialize(ignoreStatus); });
  bool ok = initialized == RD_OK && registered(object, added, "AddI1");
  if (ok && object.initializeCalls != 1) {
    std::fprintf(stderr, "AddI was added during the initialise and initialised %d times\n",
                 object.initializeCalls);
    ok = false;
  }
  RdCapFinalize();
  return ok ? 0 : kLost;
}

// Set by the nested-add-init round: the plug-in's discovery starts an
// RdCapInitialize on another thread, which becomes the runner and then
// waits for the manager while the plug-in's own add is still to come.
std::atomic<bool> initializeDuringDiscovery{false};
std::thread duringDiscovery;
int initializedDuringDiscovery = -1;

int nestedAddAndInitialize() {
  FakeCapture object("AppN");
  initializeDuringDiscovery.store(true);
  const int added = RdCapAddPlugin(&object);  // the first call: discovery runs here
  if (duringDiscovery.joinable()) duringDiscovery.join();
  bool ok = initializedDuringDiscovery == RD_OK && registered(object, added, "AppN1");
  const int nestStarted = RdCapStartCapture("Nest1", ignoreFinger, ignoreImage);
  if (nestStarted != RD_OK) {
    std::fprintf(stderr, "the plug-in's nested add left no Nest object: start answers %d\n", nestStarted);
    ok = false;
  }
  if (ok && object.initializeCalls != 1) {
    std::fprintf(stderr, "AppN was initialised %d times\n", object.initializeCalls);
    ok = false;
  }
  RdCapFinalize();
  return ok ? 0 : kLost;
}

int runRound(const char* kind) {
  // A round that hangs fails instead of stalling the test.
  alarm(120);
  if (std::strcmp(kind, "add-add") == 0) return addAndAdd();
  if (std::strcmp(kind, "add-init") == 0) return addAndInitialize();
  if (std::strcmp(kind, "nested-add-init") == 0) return nestedAddAndInitialize();
  std::fprintf(stderr, "unknown round: %s\n", kind);
  return kBadUsage;
}

// The exit status of one round in a child; -1 when it did not exit.
int spawnRound(const char* self, const char* kind) {
  char roundFlag[] = "--round";
  std::string kindArg = kind;
  std::string selfArg = self;
  char* argv[] = {&selfArg[0], roundFlag, &kindArg[0], nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runRounds(const char* self, int rounds) {
  bool failed = false;
  for (const char* kind : {"add-add", "add-init", "nested-add-init"}) {
    int lost = 0, otherFailures = 0;
    for (int i = 0; i < rounds; ++i) {
      const int status = spawnRound(self, kind);
      if (status == kLost) ++lost;
      if (status != 0 && status != kLost) ++otherFailures;
    }
    std::printf("%s: %d of %d rounds lost an add, %d failed otherwise\n", kind, lost, rounds, otherFailures);
    std::fflush(stdout);
    failed = failed || lost > 0 || otherFailures > 0;
  }
  return failed ? 1 : 0;
}

}  // namespace

// Called by the "Nest" plug-in from inside discovery.
extern "C" __attribute__((visibility("default"))) void ridgelTestDuringDiscovery() {
  if (!initializeDuringDiscovery.exchange(false)) return;
  std::atomic<bool> calling{false};
  duringDiscovery = std::thread([&calling] {
    calling.store(true);
    initializedDuringDiscovery = RdCapInitialize(ignoreStatus);
  });
  while (!calling.load()) std::this_thread::yield();
  // Time for the initialise to take the runner's place; on a slow machine
  // the round passes without the overlap it looks for.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--round") == 0) return runRound(argv[2]);
  int rounds = 20;
  if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) {
    rounds = std::atoi(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--rounds N | --round add-add|add-init|nested-add-init]\n", argv[0]);
    return kBadUsage;
  }
  if (rounds < 1) return kBadUsage;
  // The children run this very file.
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return kBadUsage;
  return runRounds(self, rounds);
}
