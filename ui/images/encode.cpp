/*
 * Writes pixel data in PNG, BMP and ICO byte layouts by hand, with no external library. Small put
 * helpers append integers in the byte order each format needs: big-endian for PNG, and
 * little-endian for BMP, ICO and deflate block lengths. EncodePng wraps unfiltered rows in a zlib
 * stream of stored blocks, inside chunks that each carry a CRC. EncodeBmp and EncodeIco share
 * BottomUpRows for the padded BGR(A) rows and PutBitmapInfoHeader for the header. The icon also
 * adds a transparency mask and a directory of offsets.
 */
#include "ui/images/encode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace images {
namespace {

// Writes the most significant byte first, as PNG needs for chunk lengths, CRCs and the IHDR
// fields.
void Put32BigEndian(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Writes the low byte first, the order of BMP and ICO fields and of deflate's LEN and NLEN.
void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  // The CRC-32 lookup table is built once, on the first call, from the reflected polynomial used
  // by PNG.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

// Computes the zlib trailer over the uncompressed bytes. a starts at 1, and both sums wrap at
// 65521, the largest prime below 65536. For one byte 0x01, a = 2 and b = 2, giving 0x00020002.
std::uint32_t Adler32(const Bytes& data) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void PutPngChunk(Bytes& out, std::string_view type, const Bytes& data) {
  Put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  // Records the start after the length is written, because the PNG CRC covers the chunk type and
  // data but not the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  Put32BigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream made of stored (uncompressed) deflate blocks.
Bytes ZlibStored(const Bytes& raw) {
  // These two bytes form the zlib header: deflate with a 32K window. 0x7801 is 30721 = 31 × 991,
  // which passes zlib's multiple-of-31 header check.
  Bytes out{0x78, 0x01};
  std::size_t done = 0;
  // The do-while still emits one final, empty block when raw is empty. Each stored block holds at
  // most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465, and only the second is
  // marked last.
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - done, 65535);
    const bool last = done + length == raw.size();
    // This byte carries only the final flag and block type 00 (stored), so the LEN field that
    // follows starts on a byte boundary.
    out.push_back(last ? 1 : 0);
    Put16(out, static_cast<std::uint32_t>(length));
    Put16(out, static_cast<std::uint32_t>(~length & 0xffff));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
               raw.begin() + static_cast<std::ptrdiff_t>(done + length));
    done += length;
  } while (done < raw.size());
  Put32BigEndian(out, Adler32(raw));
  return out;
}

// Bottom-up BGR(A) rows, each padded to a multiple of four bytes.
Bytes BottomUpRows(const Pixels& image, bool withAlpha) {
  const int channels = withAlpha ? 4 : 3;
  // Rounds the row length up to a multiple of four. For example, width 13 with 3 channels is 39
  // bytes, padded to 40.
  const std::size_t stride = (static_cast<std::size_t>(image.width * channels) + 3) / 4 * 4;
  Bytes out;
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t rowStart = out.size();
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
      out.insert(out.end(), {p[2], p[1], p[0]});
      if (withAlpha) out.push_back(p[3]);
    }
    // Zero-fills the row out to the stride.
    out.resize(rowStart + stride, 0);
  }
  return out;
}

// Writes the 40-byte bitmap info header. A positive height tells readers the rows are stored
// bottom-up, as BottomUpRows writes them.
void PutBitmapInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, std::size_t imageSize) {
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);  // planes
  Put16(out, static_cast<std::uint32_t>(bitsPerPixel));
  Put32(out, 0);  // no compression
  Put32(out, static_cast<std::uint32_t>(imageSize));
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
}

}  // namespace

// Writes the signature, then the IHDR, IDAT and IEND chunks in the order PNG requires. Each raw
// row is one filter byte plus 4 × width bytes.
Bytes EncodePng(const Pixels& image) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  Put32BigEndian(header, static_cast<std::uint32_t>(image.width));
  Put32BigEndian(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter, no interlace
  PutPngChunk(out, "IHDR", header);
  Bytes raw;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // filter type None
    const auto row = image.rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
  }
  PutPngChunk(out, "IDAT", ZlibStored(raw));
  PutPngChunk(out, "IEND", {});
  return out;
}

// The 14-byte file header holds 'BM', the total file size, a zero reserved field and the pixel
// offset of 54.
Bytes EncodeBmp(const Pixels& image) {
  const Bytes rows = BottomUpRows(image, false);
  Bytes out{'B', 'M'};
  Put32(out, static_cast<std::uint32_t>(14 + 40 + rows.size()));
  Put32(out, 0);
  Put32(out, 14 + 40);
  PutBitmapInfoHeader(out, image.width, image.height, 24, rows.size());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

Bytes EncodeIco(const std::vector<Pixels>& images) {
  std::vector<Bytes> entries;
  for (const Pixels& image : images) {
    const Bytes colour = BottomUpRows(image, true);
    // AND mask, 1 bit per pixel, rows padded to 32 bits: set where fully transparent.
    const std::size_t maskStride = (static_cast<std::size_t>(image.width) + 31) / 32 * 4;
    Bytes mask(maskStride * static_cast<std::size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.rgba[static_cast<std::size_t>((y * image.width + x) * 4 + 3)] == 0)
          mask[static_cast<std::size_t>(image.height - 1 - y) * maskStride +
               static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    Bytes entry;
    // The header height is doubled because the entry holds the colour rows followed by the mask
    // rows.
    PutBitmapInfoHeader(entry, image.width, image.height * 2, 32, colour.size() + mask.size());
    entry.insert(entry.end(), colour.begin(), colour.end());
    entry.insert(entry.end(), mask.begin(), mask.end());
    entries.push_back(std::move(entry));
  }
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, static_cast<std::uint32_t>(images.size()));
  // The data starts after the 6-byte icon header and one 16-byte directory entry per image. Each
  // image's bytes then follow in the same order as the directory.
  std::size_t offset = 6 + 16 * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    // The width and height bytes store 256 as 0.
    out.push_back(static_cast<std::uint8_t>(images[i].width % 256));  // 0 means 256
    out.push_back(static_cast<std::uint8_t>(images[i].height % 256));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(entries[i].size()));
    Put32(out, static_cast<std::uint32_t>(offset));
    offset += entries[i].size();
  }
  for (const Bytes& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

}  // namespace images
