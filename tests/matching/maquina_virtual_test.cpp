// Host services: arena placement and release, trigonometric tables, console
// folding and the file table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "matching/services/rd_maquina_virtual_it.h"

namespace ridgel {
namespace {

// Byte distance from base to p; mv is not used.
std::ptrdiff_t offsetDe(RdMaquinaVirtualIT& mv, void* base, void* p) {
  (void)mv;
  return static_cast<unsigned char*>(p) - static_cast<unsigned char*>(base);
}

// Sizes round up to a multiple of 8, and a gap must be strictly larger than the rounded size. The
// two refusals below show this rule from both sides.
TEST(MaquinaVirtualArena, RequestMustBeStrictlySmallerThanTheGap) {
  RdMaquinaVirtualIT mv(1000);
  EXPECT_EQ(mv.aloca(993), nullptr);  // rounds to 1000, not below the 1000-byte gap
  void* p = mv.aloca(992);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mv.aloca(1), nullptr);  // 8 bytes left: a request rounded to 8 does not fit
  mv.libera(p);
  // Releasing the only block returns all 1000 bytes to the free count.
  EXPECT_EQ(mv.memoriaLivre(), 1000);
  // A negative size yields no block.
  EXPECT_EQ(mv.aloca(-1), nullptr);
}

// Blocks sit back to back. 3 rounds to 8, so b starts at 8; 13 rounds to 16, so c starts at 8 + 16
// = 24. The pointers themselves are 8-aligned, not just their offsets.
TEST(MaquinaVirtualArena, BlocksAreEightByteAligned) {
  RdMaquinaVirtualIT mv(4096);
  void* a = mv.aloca(3);
  void* b = mv.aloca(13);
  void* c = mv.aloca(1);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(offsetDe(mv, a, b), 8);
  EXPECT_EQ(offsetDe(mv, a, c), 24);
  for (void* p : {a, b, c}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
}

// The three 96-byte blocks lie at offsets 0, 96 and 192. Freeing b leaves a 96-byte gap, which a
// 96-byte request skips but an 88-byte one takes.
TEST(MaquinaVirtualArena, FirstFitSkipsAGapOfExactlyTheRequest) {
  RdMaquinaVirtualIT mv(1000);
  void* a = mv.aloca(96);
  void* b = mv.aloca(96);
  void* c = mv.aloca(96);
  ASSERT_TRUE(a && b && c);
  mv.libera(b);
  void* d = mv.aloca(96);  // the 96-byte gap is not larger than 96: the arena end
  EXPECT_EQ(offsetDe(mv, a, d), 288);
  void* e = mv.aloca(88);  // fits the gap
  EXPECT_EQ(e, b);
  // Four live blocks: a, c, d and e.
  EXPECT_EQ(mv.verificaBlocos(), 4);
}

// The count of blocks is the limit here: the 100th 16-byte request fails and no descriptor is
// free.
TEST(MaquinaVirtualArena, HoldsAtMost99Blocks) {
  RdMaquinaVirtualIT mv(kArenaPadrao);
  void* blocos[99];
  for (void*& p : blocos) {
    p = mv.aloca(16);
    ASSERT_NE(p, nullptr);
  }
  EXPECT_EQ(mv.aloca(16), nullptr);  // the 100th block
  EXPECT_EQ(mv.primeiroDescritorLivre(), -1);
  // Releasing one block frees both its descriptor and its 16-byte gap, and a request for 8 takes
  // that gap.
  mv.libera(blocos[40]);
  EXPECT_EQ(mv.aloca(8), blocos[40]);
  EXPECT_EQ(mv.verificaBlocos(), 99);
}

// libera acts only on the exact start of a live block. Null, an address inside a block and an
// address outside the arena all leave the arena unchanged.
TEST(MaquinaVirtualArena, ReleaseIgnoresUnknownAddresses) {
  RdMaquinaVirtualIT mv(1000);
  void* a = mv.aloca(100);
  mv.libera(nullptr);
  mv.libera(static_cast<char*>(a) + 8);
  int local = 0;
  mv.libera(&local);
  EXPECT_EQ(mv.verificaBlocos(), 1);
  // 100 rounds to 104, so 896 bytes stay free in one gap after the block.
  EXPECT_EQ(mv.memoriaLivre(), 1000 - 104);
  EXPECT_EQ(mv.maiorBlocoLivre(), 1000 - 104);
}

// realoca keeps the block in place when shrinking or when the bytes after it are free; otherwise
// it moves the block and keeps the old contents.
TEST(MaquinaVirtualArena, ReallocationGrowsInPlaceOrMoves) {
  RdMaquinaVirtualIT mv(1000);
  auto* a = static_cast<unsigned char*>(mv.aloca(16));
  for (int i = 0; i < 16; ++i) a[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(mv.realoca(a, 16, 8, true), a);
  EXPECT_EQ(mv.realoca(a, 16, 40, true), a);  // nothing follows: grows in place
  void* b = mv.aloca(16);
  // b takes the space after a's 40 bytes, so growing to 100 must move the block, and its first 16
  // bytes come along.
  auto* movido = static_cast<unsigned char*>(mv.realoca(a, 40, 100, true));
  ASSERT_NE(movido, nullptr);
  EXPECT_NE(movido, a);
  EXPECT_EQ(movido[15], 15);
  EXPECT_EQ(mv.realoca(nullptr, 0, 8, true), nullptr);
  // The moved block and b; a's old place was released by the move.
  EXPECT_EQ(mv.verificaBlocos(), 2);
  (void)b;
}

// An arena of size 0 reports size 0 and gives no block for any request.
TEST(MaquinaVirtualArena, FailedArenaGivesNoBlocks) {
  RdMaquinaVirtualIT mv(0);
  EXPECT_EQ(mv.tamanhoArena(), 0);
  EXPECT_EQ(mv.aloca(1), nullptr);
}

// Angles are reduced modulo 360 into the table, negatives included. In C++, -32768 % 360 is -8, so
// the check compares with 352.
TEST(MaquinaVirtualTrig, TablesWrapAnyAngle) {
  RdMaquinaVirtualIT mv(64);
  EXPECT_EQ(mv.seno(360), 0.0);
  EXPECT_EQ(mv.seno(-30), mv.seno(330));
  EXPECT_EQ(mv.cosseno(-90), mv.cosseno(270));
  // The table's cosine of -90 is close to zero, not exactly zero.
  EXPECT_NEAR(mv.cosseno(-90), 0.0, 1e-15);
  EXPECT_LT(mv.seno(30), 0.5);  // the double just below one half
  EXPECT_EQ(mv.seno(-32768), mv.seno(static_cast<int16_t>(-32768 % 360 + 360)));
  EXPECT_EQ(mv.cosseno(32767), mv.cosseno(32767 % 360));
}

// Each byte is written as it is, folded to its plain letter, or replaced by '?' when it is not
// printable. The length argument bounds the bytes, so "abcdef" with 3 prints "abc", and a line
// sent to the console gets no newline added.
TEST(MaquinaVirtualConsole, FoldsAccentsAndReplacesUnprintable) {
  RdMaquinaVirtualIT mv(64);
  testing::internal::CaptureStdout();
  const char texto[] = "Rota\xE7\xE3o: \xE9\xEA\xED\xF3\xF5\xFA\xE0\x01\n";
  mv.imprimeConsole(texto, sizeof texto - 1);
  mv.imprimeConsole("abcdef", 3);
  mv.escreveLinha(kHandleConsole, "x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Rotacao: eeiooua?\nabcx");
}

// Handles run from 1 to 10. An eleventh open returns 0, and a closed handle is the next one handed
// out.
TEST(MaquinaVirtualArquivos, TenHandlesAtMost) {
  RdMaquinaVirtualIT mv(64);
  char modelo[] = "/tmp/mqvXXXXXX";
  const int fd = mkstemp(modelo);
  ASSERT_GE(fd, 0);
  close(fd);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(mv.abreBinarioLeitura(modelo), i);
  EXPECT_EQ(mv.abreBinarioLeitura(modelo), 0);
  EXPECT_EQ(mv.arquivosAbertos(), 10);
  EXPECT_EQ(mv.fechaArquivo(3), 1);
  EXPECT_EQ(mv.abreBinarioLeitura(modelo), 3);
  // Handle 0 closes with 1 yet takes no line; handle 11 is past the table and has no size.
  EXPECT_EQ(mv.fechaArquivo(0), 1);
  EXPECT_EQ(mv.escreveLinha(0, "x"), 0);
  EXPECT_EQ(mv.tamanhoArquivo(11), -1);
  std::remove(modelo);
}

// escreveLinha writes a string up to its first newline and then ends the line: "primeira\n" is 9
// bytes and "segunda\n" is 8, hence 17.
TEST(MaquinaVirtualArquivos, LinesRoundTrip) {
  RdMaquinaVirtualIT mv(64);
  char modelo[] = "/tmp/mqvXXXXXX";
  const int fd = mkstemp(modelo);
  ASSERT_GE(fd, 0);
  close(fd);
  const int32_t h = mv.abreTextoEscrita(modelo);
  ASSERT_GT(h, 0);
  EXPECT_EQ(mv.escreveLinha(h, "primeira\nresto"), 1);
  EXPECT_EQ(mv.escreveLinha(h, "segunda"), 1);
  EXPECT_EQ(mv.tamanhoArquivo(h), 17);
  mv.fechaArquivo(h);
  const int32_t l = mv.abreTextoLeitura(modelo);
  char buffer[6];
  // leLinha fills at most size - 1 characters plus the terminator and drops the rest of the line,
  // since the next read starts at the second line.
  EXPECT_EQ(mv.leLinha(l, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), "prime");  // cut to the buffer
  EXPECT_EQ(mv.leLinha(l, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), "segun");
  // 0 at the end of the file.
  EXPECT_EQ(mv.leLinha(l, buffer, sizeof buffer), 0);
  EXPECT_EQ(mv.arquivosAbertos(), 1);  // the destructor closes it
  std::remove(modelo);
}

}  // namespace
}  // namespace ridgel
