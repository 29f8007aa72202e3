// The template operations that need host services, run on the matcher's.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

#include "features/template/rd_template.h"
#include "matching/services/rd_maquina_virtual_it.h"
#include "matching/services/template_host_services_adapter.h"
#include "segment_templates.h"

namespace ridgel {
namespace {

TEST(TemplateHostServicesAdapter, RotatesWithTheServicesTables) {
  // The adapter gives the template's operations their host services from servicos.
  RdMaquinaVirtualIT servicos(4096);
  TemplateHostServicesAdapter adaptador(servicos);
  RdTemplate t(&test::kLimitesContexto);
  Minutia m;
  m.x = 300;
  m.y = 250;
  m.angle = 30;
  t.minutiae[t.minutiaCount++] = m;
  // From (300, 250) at 30 degrees, the expected result is (250, 300) at 300 degrees, which is 30 −
  // 90 wrapped into 0..359.
  t.rotaciona(90, adaptador);
  ASSERT_EQ(t.minutiaCount, 1);
  EXPECT_EQ(t.minutiae[0].x, 250);
  EXPECT_EQ(t.minutiae[0].y, 300);
  EXPECT_EQ(t.minutiae[0].angle, 300);
}

TEST(TemplateHostServicesAdapter, LoadsAFileThroughTheArena) {
  // The template written to the file; its 16 minutiae are checked again after loading.
  auto origem = test::reticulado(4, 30, 10, [](int i) { return i * 20; });
  std::vector<unsigned char> bytes(4096);
  int tamanho = static_cast<int>(bytes.size());
  ASSERT_NE(origem->serializaFormato(bytes.data(), &tamanho, 1), nullptr);
  // mkstemp overwrites the XXXXXX in place, so the path must be a writable array, not a string
  // literal.
  char caminho[] = "/tmp/tplXXXXXX";
  const int fd = mkstemp(caminho);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), static_cast<size_t>(tamanho)), tamanho);
  close(fd);

  RdMaquinaVirtualIT servicos(8192);
  TemplateHostServicesAdapter adaptador(servicos);
  const int32_t handle = servicos.abreBinarioLeitura(caminho);
  // A handle greater than 0 means the file was opened.
  ASSERT_GT(handle, 0);
  EXPECT_EQ(adaptador.tamanhoArquivo(handle), tamanho);
  RdTemplate lido(&test::kLimitesContexto);
  EXPECT_EQ(lido.carregaArquivoServicos(handle, adaptador), 1);
  EXPECT_EQ(lido.minutiaCount, 16);
  // Zero outstanding blocks shows that the load returned its buffer to the arena.
  EXPECT_EQ(servicos.verificaBlocos(), 0);  // the block went back to the arena
  servicos.fechaArquivo(handle);
  // Once the file is closed, its handle no longer resolves and the size query gives -1.
  EXPECT_EQ(adaptador.tamanhoArquivo(handle), -1);
  std::remove(caminho);
}

}  // namespace
}  // namespace ridgel
