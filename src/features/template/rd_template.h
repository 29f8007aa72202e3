// RdTemplate: the in-memory fingerprint template (minutiae, segments, the
// ridge skeleton as polylines and curves, quality, class, image size, limits)
// and its load, store, editing and geometry operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/byte_io.h"
#include "features/template/rd_serializavel.h"
#include "features/template/ridge.h"
#include "features/template/template_curve.h"
#include "features/template/template_records.h"

namespace ridgel {

class TemplateHostServices;

// Not thread-safe: a template belongs to one context, whose lock serialises
// every call. Copying is disabled; use clona().
//
// Owned arrays: `minutiae` has room for limits.maxMinutiae records and
// `segments` for limits.maxSegments (both capacities only grow). The polyline
// store lives on the heap so that a template built on the stack stays small.
class RdTemplate : public RdSerializavel {
 public:
  static constexpr int kMaxPolylinePoints = 50000;
  static constexpr int kMaxPolylines = 10000;
  static constexpr int kUnknownQuality = 255;
  static constexpr int kUnknownImageSize = 500;
  // The largest coordinate bounds the limits constructor keeps.
  static constexpr int32_t kLargestMaxX = 4000;
  static constexpr int32_t kLargestMaxY = 8000;

  struct PolylineStore {
    PolylinePoint points[kMaxPolylinePoints];
    Polyline polylines[kMaxPolylines];
  };

  // Limits 640 x 640 with both capacities 0: no arrays until the first load,
  // no ridge vector.
  RdTemplate();
  // Limits 640 x 640; a capacity of 0 or less becomes 255 (minutiae) or 1500
  // (segments); both arrays and an empty ridge vector are allocated.
  RdTemplate(int maxMinutiae, int maxSegments);
  // Copies the limits (null: 640, 640, 255, 1500); maxX is clamped to 4000,
  // maxY to 8000, capacities of 0 or less become 255 / 1500.
  explicit RdTemplate(const TemplateLimits* limits);
  ~RdTemplate() override;

  RdTemplate(const RdTemplate&) = delete;
  RdTemplate& operator=(const RdTemplate&) = delete;

  // ---- Content -----------------------------------------------------------
  int32_t minutiaCount = 0;
  std::unique_ptr<Minutia[]> minutiae;
  int32_t segmentCount = 0;
  int32_t curveCount = 0;
  std::unique_ptr<TemplateCurve[]> curves;  // null until constroiCurvas
  std::unique_ptr<Segment[]> segments;
  uint8_t quality = kUnknownQuality;       // 0..100; 255 unknown
  int32_t fingerprintClass = kClassUnknown;
  TemplateLimits limits;
  std::unique_ptr<PolylineStore> store;    // always allocated
  // Used entries of the store (at most kMaxPolylinePoints / kMaxPolylines);
  // 32-bit because the point store holds more than an i16 can count.
  int32_t pointCount = 0;
  int32_t polylineCount = 0;
  std::unique_ptr<std::vector<Ridge>> ridges;  // absent after the default constructor
  uint8_t curvesPainted = 0;
  int32_t width = kUnknownImageSize;
  int32_t height = kUnknownImageSize;

  PolylinePoint* points() { return store->points; }
  const PolylinePoint* points() const { return store->points; }
  Polyline* polylines() { return store->polylines; }
  const Polyline* polylines() const { return store->polylines; }

  // ---- Capacity ----------------------------------------------------------
  // Make room for at least n minutiae / segments, keeping the current
  // content; the capacity (limits.maxMinutiae / maxSegments) becomes n when
  // it grows. False, with nothing changed, when n is negative or the
  // allocation fails.
  bool reserveMinutiae(int n);
  bool reserveSegments(int n);

  // ---- Lifecycle ---------------------------------------------------------
  // Resets the content (counts, quality, class, ridges, polylines, curves,
  // image size) and keeps the limits and arrays.
  void limpa();
  // A new template with this one's limits and copies of its minutiae,
  // segments, quality, class, polyline store, ridges and curves; width,
  // height and curvesPainted keep their defaults. Caller deletes; null when
  // an allocation fails.
  RdTemplate* clona() const;

  // ---- Bytes -------------------------------------------------------------
  // Writes format 1 into out (size bytes). End of the written bytes, or null.
  unsigned char* serializa(unsigned char* out, int size) const override;
  // Writes the format with internal code `code` into out. *size holds the
  // capacity on entry and the written length on success (unchanged on
  // failure). Returns the end of the written bytes, or null when no
  // serializer has the code, the buffer is too small or the template cannot
  // be stored in that format.
  unsigned char* serializaFormato(unsigned char* out, int* size, int code) const;
  // The smallest capacity with which serializaFormato writes this template
  // in format `code`; 0 when no serializer has the code or the template
  // cannot be stored in that format whatever the capacity. Throws
  // std::bad_alloc when memory runs out.
  size_t requiredLength(int code) const;
  // 41 + 7 x minutiaCount + 10 x segmentCount (the classic format's length).
  int tamanhoSerializado() const override;

  // Reads a template of any registered format from `in`, which has no
  // length: each format bounds the record by its own header, checked
  // against the format's hard maxima, and reads nothing beyond the record
  // the header declares. Returns the end of the consumed bytes, or null.
  // On null the content is unchanged when no format recognised the bytes,
  // otherwise partly read.
  const unsigned char* deserializa(const unsigned char* in) override;
  // The same for bytes of known length: nothing outside `in` is read.
  const unsigned char* deserializeBounded(ByteView in);

  // Reads the whole file and deserializes it; false for a null path, an
  // unreadable file, a file of 21 bytes or less, or bytes no format reads.
  bool carregaArquivo(const char* path);
  // Serializes in format `code` into memory (capacity *size), then writes a
  // temporary file beside `path` and renames it over `path`. 1 after a
  // complete write and close (*size = written length), else 0 and `path`
  // is left as it was.
  int gravaArquivo(const char* path, int* size, int code) const;

  // ---- Geometry of segments and curves -----------------------------------
  // Recomputes length and angle of segment i from its two minutiae.
  void calculaSegmento(int i);
  // Builds `curves` from the polylines once (no-op when already built).
  void constroiCurvas();

  // ---- Segment graph ------------------------------------------------------
  // The standard graph parameters, used by the extractor and by loads of
  // stored templates without segments.
  static constexpr bool kGraphUseDelaunay = true;
  static constexpr bool kGraphUseNeighbourTriangles = true;
  static constexpr int kGraphNeighbours = 8;
  static constexpr int kGraphMinDistance = 4;
  // Replaces the segments by the graph of the ridge minutiae; returns 0.
  // Defined by the segment graph module.
  int geraSegmentos(bool useDelaunay, bool useNeighbourTriangles, int k, int minDist);
  // geraSegmentos with the standard parameters.
  int geraSegmentosPadrao();
  // Replaces the segments by the standard graph with their geometry computed
  // and attribute 63, then normalises (ordenaMinucias): what a load does for
  // a stored template without segments.
  void derivaSegmentos();

  // ---- Ridges ------------------------------------------------------------
  // Thins every ridge into a polyline of the store. Defined by the ridge
  // operations module.
  void converteCristasEmPolilinhas();

  // ---- List editing and search -------------------------------------------
  // Index of a minutia within r of m in x and y (first in order), else m is
  // appended (array grown by 20 when full) and its index returned; -1 when
  // growing fails.
  int adicionaMinucia(const Minutia& m, int r);
  // The same, matching only a minutia with equal x, y, type and angle.
  int adicionaMinuciaExata(const Minutia& m);
  // Removes minutia i with its segments; later indices move down by one.
  // Nothing when i is out of range.
  void removeMinucia(int i);
  // Appends s (array grown by 50 when full; nothing when growing fails).
  void adicionaSegmento(const Segment& s);
  // First segment joining a and b in either order, or -1.
  int procuraSegmento(int a, int b) const;
  // Number of segments that use minutia i.
  int contaSegmentosDaMinucia(int i) const;
  // Replaces both lists by copies of n minutiae and k segments (negative
  // counts count as 0; nothing changes when growing fails).
  void carregaMinuciasSegmentos(const Minutia* m, const Segment* s, int n, int k);
  // Replaces the minutiae by n copies and builds k segments from the byte
  // pairs (a, b); pairs naming a minutia not below n are skipped.
  void carregaMinuciasPares(const Minutia* m, const uint8_t* pairs, int n, int k);
  // Copy all minutiae / all segments / each segment's two low index bytes
  // into the caller's array (room for minutiaCount / segmentCount / 2 x
  // segmentCount entries).
  void copiaMinucias(Minutia* out) const;
  void copiaSegmentos(Segment* out) const;
  void copiaParesSegmentos(uint8_t* out) const;
  // Drops the last k segments (k clamped to 0..segmentCount); new count.
  int reduzSegmentos(int k);
  // Drops the last k minutiae (clamped) and every segment using one of them.
  void removeUltimasMinucias(int k);
  // Keeps the n minutiae (n >= 0) of highest recordQuality, an equal quality
  // keeping the earlier minutia, in their order, and derives the segments
  // anew from them. Nothing changes when the template holds at most n.
  void mantemMinuciasDeMaiorQualidade(int n);
  // Removes segments whose two minutiae both still have more than k.
  void podaSegmentos(int k);
  int quantidadeMinucias() const { return minutiaCount; }

  // ---- Validation and comparison -----------------------------------------
  // Checks every minutia (angle, x, y) then every segment (length, angle, b,
  // a); on the first failure false with the code (2 angle, 0 x, 1 y,
  // 6 length, 5 segment angle, 4 b, 3 a) and the offending value.
  bool valida(int* code, int* value) const;
  bool validaResumo() const;
  static bool minuciasIguais(const Minutia& a, const Minutia& b);
  static bool segmentosIguais(const Segment& a, const Segment& b);
  bool templatesIguais(const RdTemplate& other) const;

  // ---- Normalising and geometry ------------------------------------------
  // Angle 360 -> 0, segment angle 180 -> 0, segment a made the one with the
  // larger y, segments stably sorted by length, out-of-frame minutiae removed.
  void ordenaMinucias();
  // Moves minutiae, polyline points, ridges and curves; then drops
  // out-of-frame minutiae.
  void translada(int dx, int dy);
  void transladaCristas(int dx, int dy);
  void recortaElipse(int wx, int wy, int limit);
  void recortaRetangulo(int halfW, int halfH, int cx, int cy);
  void recortaEmTornoDoCentro(int halfW, int halfH);
  // Rotates m about the frame centre and adds it with adicionaMinuciaExata.
  int rotacionaMinucia(Minutia m, int degrees, TemplateHostServices& host);
  // Rotates every minutia and segment, then drops out-of-frame minutiae.
  void rotaciona(int degrees, TemplateHostServices& host);
  // Angle 0..179 of segment i, stored into it (0 for a bad index).
  int anguloSegmento(int i);
  // length of segment i = trunc(sqrt(dx^2 + dy^2) + 0.5).
  void comprimentoSegmento(int i);
  // Removes every minutia outside the frame (0..even maxX, 0..even maxY).
  void removeMinutiaeOutsideFrame();

  // ---- Loading through host services -------------------------------------
  // Reads a whole open file through the services and deserializes it; 0 for
  // a file below 22 bytes or a failed read, else 1.
  int carregaArquivoServicos(int handle, TemplateHostServices& host);
  // Reads a text template; 0 when a line is missing or malformed or an
  // array cannot be allocated, else 1.
  int carregaTexto(int handle, TemplateHostServices& host);

 private:
  void initialise(const TemplateLimits& limits, bool allocate);
  const unsigned char* deserializeWith(ByteView in, bool headerBounded);
};

}  // namespace ridgel
