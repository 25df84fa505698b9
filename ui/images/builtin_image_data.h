#pragma once
// The built-in images as compiled into the program. The table and the bytes
// are written at build time by the image generator (ui/images/make_images.cpp).

#include <cstddef>
#include <span>

namespace ui {

struct BuiltInImageData {
  const char* resourceName;  // the name windows load the image by
  const char* fileName;      // its file name in the in-memory file system
  const char* mimeType;
  const unsigned char* bytes;
  std::size_t size;
};

// All built-in images in registration order.
std::span<const BuiltInImageData> BuiltInImageTable();

}  // namespace ui
