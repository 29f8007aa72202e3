// Placing an image on the classifier's white canvas, and row flipping.
#pragma once

#include <cstdint>
#include <vector>

namespace ridgel::nbis {

// Smallest canvas the classifier's segmenter accepts.
constexpr int kCanvasMinWidth = 512;
constexpr int kCanvasMinHeight = 480;

// Fills the cw x ch canvas with 255 and copies the w x h image onto it with
// its top-left at ((cw - w) / 2, (ch - h) / 2); the image must fit.
void centreOnCanvas(const uint8_t* image, int w, int h, uint8_t* canvas, int cw, int ch);

// Exchanges row i and row rows - 1 - i of a rows x rowLength image.
void flipRows(uint8_t* image, int rowLength, int rows);

}  // namespace ridgel::nbis
