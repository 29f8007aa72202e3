// RdSerializavel: the abstract base of everything the library stores as bytes.
#pragma once

namespace ridgel {

class RdSerializavel {
 public:
  virtual ~RdSerializavel() = default;

  // Writes the object into out when size bytes suffice; returns the end of
  // the written bytes (written length = result - out), or null.
  virtual unsigned char* serializa(unsigned char* out, int size) const = 0;
  // Reads the object from in; non-null on success, null on failure.
  virtual const unsigned char* deserializa(const unsigned char* in) = 0;
  // Number of bytes serializa needs.
  virtual int tamanhoSerializado() const = 0;
};

}  // namespace ridgel
