// A fixture that leaves the library uninitialised, with the real engine,
// before and after each test.
#pragma once

#include <gtest/gtest.h>

#include "frontend/context/context_table.h"
#include "ridgel/ridgel.h"
#include "support/fake_context.h"

namespace ridgel::test {

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { resetLibrary(); }
  void TearDown() override { resetLibrary(); }

  // Runs the exports over the fake engine from now on.
  static void useFakeEngine() { contextTable().TEST_setFactory(makeFakeContext); }

 private:
  static void resetLibrary() {
    if (contextTable().initialized()) RdFinalize();
    contextTable().TEST_setFactory(nullptr);
    fakeEngine().reset();
  }
};

}  // namespace ridgel::test
