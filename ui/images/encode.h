#pragma once
// File formats for the built-in images: PNG with alpha, 24-bit BMP, and a
// multi-size ICO. Input pixels are straight RGBA rows, top to bottom.

#include <cstdint>
#include <vector>

namespace images {

using Bytes = std::vector<std::uint8_t>;

struct Pixels {
  int width = 0, height = 0;
  Bytes rgba;
};

// An RGBA PNG. The image data is stored without compression: the pictures
// are tiny, and the program needs no compressor to be built.
Bytes EncodePng(const Pixels& image);

// A 24-bit BMP; alpha is dropped, so draw on an opaque background.
Bytes EncodeBmp(const Pixels& image);

// An icon file holding each image as a 32-bit bitmap with its AND mask.
Bytes EncodeIco(const std::vector<Pixels>& images);

}  // namespace images
