// RidgeMap: traces the binary image of a detection into ridge lines and
// links the minutiae to the ends of those ridges.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "features/image/byte_image.h"
#include "features/image/int_matrix.h"
#include "features/template/rd_template.h"
#include "features/template/ridge.h"

namespace ridgel {

// Tracer over one binary image. Marks the centre of every ridge crossing
// along the rows and along the columns, keeping only crossings that run
// across the local ridge direction, follows the marked pixels into ridges
// appended to the given ridge vector, and links minutiae to ridge ends.
// Not thread-safe; one tracer per extraction.
class RidgeMap {
 public:
  // One cell of the point grid: a ridge id and a point index, -1 when free.
  struct Cell {
    int16_t ridgeId = -1;
    int16_t index = -1;
  };

  // A tracer that appends to `ridges` (not owned; may be null, which makes
  // buildRidgeMap do nothing), for a width x height binary image whose
  // block direction map has numDirections directions over blocks of
  // blockSize pixels. The point grid covers maxX columns and maxY rows; it
  // is allocated (every cell free) by the first fillCellGrid.
  RidgeMap(int maxX, int maxY, std::vector<Ridge>* ridges, int width, int height,
           int numDirections, int blockSize = 8);
  // A tracer without ridge vector or directions whose point grid covers the
  // width x height image, every cell's id and index set to `value`.
  RidgeMap(int width, int height, int value);

  // Traces `binary` (0 ridge, 255 white; width x height bytes) with the
  // block direction map (-1 invalid, else 0..numDirections - 1; mapWidth x
  // mapHeight blocks) and appends the ridges of 3 points or more to the
  // ridge vector, ids from 1. Returns 1; 0, doing nothing, without a ridge
  // vector, directions, or an image.
  int buildRidgeMap(const uint8_t* binary, const int* directionMap, int width, int height,
                    int mapWidth, int mapHeight);

  // Links every minutia of `tpl` to the ridge end (of a ridge of at least
  // 10 points) within 4 pixels in x and y: curveIndex = the ridge id,
  // curvePoint = the point index; at a meeting of three ridge ends, to the
  // pair member farther from the odd ridge. Unlinked minutiae get 0 and 0.
  void linkMinutiaeToRidges(RdTemplate& tpl) const;

  // ---- Neighbour links between ridges ------------------------------------
  // Writes every ridge point's (ridge id, index) into the point grid, then
  // for every ridge of more than 10 points records in each point the first
  // point of another ridge met along each of the point's two 7-pixel
  // normals (linkA / hasLinkA for the first, linkB / hasLinkB for the second).
  void findRidgeNeighbours();
  // Every ridge point into its grid cell (row y, column x); points outside
  // the grid are skipped.
  void fillCellGrid();
  // The first cell within two cells along the row and along the column of
  // (x, y) that holds a point of a ridge other than `ownId`: true with its
  // position; false when none.
  bool findNeighbourCell(int x, int y, int ownId, int* foundX, int* foundY) const;
  // The cell of column x, row y; null outside the grid or before the grid
  // exists.
  const Cell* cell(int x, int y) const;

  int gridColumns() const { return gridColumns_; }
  int gridRows() const { return gridRows_; }

 private:
  struct Work;  // images of one buildRidgeMap call

  void scanAndMark(Work& work, const uint8_t* line, int length, bool alongRows, int fixed) const;
  void traceRidges(Work& work);
  bool isRidgeStart(const Work& work, int x, int y) const;
  bool nearestUnassigned(const Work& work, int* x, int* y, int r) const;
  bool directionStep(const Work& work, const Ridge& ridge, int* x, int* y, int step) const;
  void addRidgePoint(Work& work, Ridge& ridge, int x, int y) const;
  void setNeighbourLink(RidgePoint& point, bool first, int x, int y) const;

  std::vector<Ridge>* ridges_ = nullptr;
  int numDirections_ = 0;
  int blockSize_ = 8;
  std::vector<Cell> cellGrid_;  // gridRows_ x gridColumns_, row-major; empty until used
  int width_ = 0;
  int height_ = 0;
  int gridColumns_ = 0;
  int gridRows_ = 0;
};

// Per-pixel directions of a width x height image from a block direction
// map of blocks of blockSize pixels: the low byte of the block's value
// (255 for an invalid block or a pixel beyond the map).
ByteImage pixelDirections(const int* directionMap, int mapWidth, int mapHeight, int width,
                          int height, int blockSize);

// Centres of the ridge crossings of one line of grey values: positions
// whose value differs by more than 30 from the tops on both sides of the
// dark run they centre.
std::vector<int> scanRidgeCentres(const uint8_t* line, int length);

// The image turned by a quarter turn: width and height exchange and
// new(row width - 1 - j, column i) = old(row i, column j).
ByteImage rotatedCopy(const ByteImage& image);

// Bresenham points of the segment (x0, y0)-(x1, y1), from (x0, y0).
std::vector<std::pair<int, int>> lineBetween(int x0, int y0, int x1, int y1);

// Mean of the pixels of row `row` within r of column `position`, clipped to
// the image; 0 when none lies inside.
double rowWindowMean(const ByteImage& image, int row, int position, int r);

}  // namespace ridgel
