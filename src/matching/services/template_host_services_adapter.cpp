// The file-size bridge of the template services adapter.
#include "matching/services/template_host_services_adapter.h"

#include <cstdint>

namespace ridgel {

int TemplateHostServicesAdapter::tamanhoArquivo(int handle) {
  const int64_t tamanho = servicos_.tamanhoArquivo(handle);
  return tamanho < 0 || tamanho > INT32_MAX ? -1 : static_cast<int>(tamanho);
}

}  // namespace ridgel
