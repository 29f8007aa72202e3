// The cipher's process-wide tables are built once when several threads make
// their first objects at the same moment, and every thread encrypts right.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "cipher/aes.h"

namespace {

TEST(AesCipherConcurrency, FirstObjectsOnManyThreadsShareOneTableBuild) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::atomic<int> correct{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      AES aes;
      uint8_t key[16];
      uint8_t block[16];
      for (int i = 0; i < 16; ++i) {
        key[i] = static_cast<uint8_t>(i);
        block[i] = static_cast<uint8_t>(0x11 * i);
      }
      aes.Configure(128, 128);
      aes.PrepareEncryption(key);
      aes.EncryptOneBlock(block, block);
      const uint8_t expected[16] = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                    0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
      bool same = true;
      for (int i = 0; i < 16; ++i) same = same && block[i] == expected[i];
      if (same) ++correct;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(correct.load(), kThreads);
}

}  // namespace
