// Lends a matcher's host services to the template operations that need
// trigonometry, arena blocks and file reads (rotation, the services loaders).
#pragma once

#include "features/template/template_host_services.h"
#include "matching/services/rd_maquina_virtual_base.h"

namespace ridgel {

// Forwards to the services object, which must outlive the adapter. Same
// thread rules as the services object.
class TemplateHostServicesAdapter final : public TemplateHostServices {
 public:
  explicit TemplateHostServicesAdapter(RdMaquinaVirtualBase& servicos) : servicos_(servicos) {}

  double seno(int16_t degrees) override { return servicos_.seno(degrees); }
  double cosseno(int16_t degrees) override { return servicos_.cosseno(degrees); }
  void* aloca(int size) override { return servicos_.aloca(size); }
  void libera(void* block) override { servicos_.libera(block); }
  // -1 also for a file too large for an int.
  int tamanhoArquivo(int handle) override;
  int leDados(int handle, void* buffer, int length) override {
    return servicos_.leDados(handle, buffer, length);
  }
  int leLinha(int handle, char* buffer, int capacity) override {
    return servicos_.leLinha(handle, buffer, capacity);
  }

 private:
  RdMaquinaVirtualBase& servicos_;
};

}  // namespace ridgel
