// The host services a template needs for rotation and for loading through
// a services object: trigonometric tables, arena blocks and file reads. The
// matcher's services object provides them through an adapter.
#pragma once

#include <cstdint>

namespace ridgel {

// Abstract; an implementation decides its own thread safety.
class TemplateHostServices {
 public:
  virtual ~TemplateHostServices() = default;

  // sin / cos of a whole-degree angle (any value; brought into 0..359).
  virtual double seno(int16_t degrees) = 0;
  virtual double cosseno(int16_t degrees) = 0;

  // A block of size bytes, or null; released with libera (null is ignored).
  virtual void* aloca(int size) = 0;
  virtual void libera(void* block) = 0;

  // Size in bytes of an open file (position kept), or -1 for a bad handle.
  virtual int tamanhoArquivo(int handle) = 0;
  // Reads length bytes into buffer; 1 when all were read, else 0.
  virtual int leDados(int handle, void* buffer, int length) = 0;
  // Reads one line (newline dropped, NUL-terminated, at most capacity - 1
  // characters kept); 1 on success, 0 at end of file or for a bad handle.
  virtual int leLinha(int handle, char* buffer, int capacity) = 0;
};

}  // namespace ridgel
