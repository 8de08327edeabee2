/*
 * Turns the bytes of a Windows cursor into top-down ARGB pixels. ReadCursorFile loads a file of
 * limited size and hands it to DecodeCursor, which checks the directory, takes the first entry and
 * passes its byte range to DecodeImage. That function checks the header and the whole layout
 * before it touches a pixel, then fills in the colours and, unless the image has alpha, applies
 * the mask. No state is kept between calls, and input that fails a check gives nullopt.
 */
#include "viewer/host/cursor_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vx::viewer {

namespace {

constexpr std::size_t kDirectorySize = 6;    // reserved, type, count
constexpr std::size_t kEntrySize = 16;       // one image's directory entry
constexpr std::size_t kInfoHeaderSize = 40;  // the bitmap header of an image
constexpr std::uint16_t kCursorType = 2;
constexpr std::int32_t kMaxSide = 256;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Little-endian reads inside `bytes`; every read is bounds-checked by the caller's Has().
struct Reader {
  std::span<const std::uint8_t> bytes;
  bool Has(std::size_t offset, std::size_t size) const {
    // Subtracting after the first test avoids computing offset + size, which could wrap around for
    // large values taken from the file.
    return offset <= bytes.size() && size <= bytes.size() - offset;
  }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    // Each byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
};

// Bytes per row of a bitmap `width` pixels wide at `bits` per pixel (rows are padded to 4).
std::size_t RowBytes(std::int32_t width, std::uint16_t bits) {
  // Rounds the bits up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
  // 8 words, so 32 bytes, of which 30 hold pixels.
  return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

// Bit `x` of a row of a 1-bit-per-pixel mask (most significant bit first).
bool Bit(const std::uint8_t* row, std::int32_t x) {
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

std::optional<CursorImage> DecodeImage(const Reader& r, std::size_t at, std::size_t size,
                                       std::int32_t hotspotX, std::int32_t hotspotY) {
  // The fixed header fields are read without further tests, so the 40 bytes must be there first.
  if (!r.Has(at, size) || size < kInfoHeaderSize) return std::nullopt;
  const Reader image{r.bytes.subspan(at, size)};
  const std::uint32_t headerSize = image.U32(0);
  // A header longer than 40 bytes is accepted; its extra fields are skipped, since the palette is
  // looked for at headerSize.
  if (headerSize < kInfoHeaderSize || headerSize > size) return std::nullopt;
  const std::int32_t width = image.I32(4);
  const std::int32_t doubleHeight = image.I32(8);  // the colour image and the mask, stacked
  const std::uint16_t planes = image.U16(12);
  const std::uint16_t bits = image.U16(14);
  const std::uint32_t compression = image.U32(16);
  std::uint32_t colours = image.U32(32);
  // These limits keep height between 1 and 256 after halving, and the pixel vector at 65536
  // entries or fewer. A size with its top bit set reads as negative and is refused here too.
  if (width < 1 || width > kMaxSide || doubleHeight < 2 || doubleHeight > 2 * kMaxSide ||
      doubleHeight % 2 != 0 || planes != 1 || compression != 0)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const std::int32_t height = doubleHeight / 2;
  const std::size_t paletteMax = bits <= 8 ? std::size_t{1} << bits : 0;
  if (bits > 8) colours = 0;
  // A count of zero stands for the full palette, such as 16 colours at 4 bits. At 24 and 32 bits
  // both values are zero, so no palette is skipped.
  if (colours == 0) colours = static_cast<std::uint32_t>(paletteMax);
  if (colours > paletteMax) return std::nullopt;
  const std::size_t paletteAt = headerSize;
  const std::size_t colourAt = paletteAt + std::size_t{colours} * 4;
  const std::size_t colourRow = RowBytes(width, bits);
  const std::size_t maskRow = RowBytes(width, 1);
  const std::size_t maskAt = colourAt + colourRow * static_cast<std::size_t>(height);
  // Palette, colour rows and mask follow one another, so testing the end of the mask covers all
  // three. A 32 by 32 image at 4 bits with a 40-byte header has its colours at 104 and its mask at
  // 616, and needs 744 bytes.
  if (!image.Has(maskAt, maskRow * static_cast<std::size_t>(height))) return std::nullopt;

  CursorImage cursor;
  cursor.width = width;
  cursor.height = height;
  // The hot spot was read as unsigned 16 bits, so only the upper side needs clamping: 40 in an
  // image 32 wide becomes 31.
  cursor.hotspotX = hotspotX < width ? hotspotX : width - 1;
  cursor.hotspotY = hotspotY < height ? hotspotY : height - 1;
  cursor.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const auto paletteColour = [&](std::size_t index) -> std::uint32_t {
    // A palette may be shorter than the pixel values allow; an index past its end gives black
    // instead of reading colour rows as palette.
    if (index >= colours) return 0;
    const std::size_t p = paletteAt + index * 4;  // blue, green, red, reserved
    return std::uint32_t{image.bytes[p + 2]} << 16 | std::uint32_t{image.bytes[p + 1]} << 8 |
           image.bytes[p];
  };
  // The colours (and, at 32 bits, the alpha channel) first.
  bool anyAlpha = false;
  for (std::int32_t y = 0; y < height; ++y) {
    // Rows are stored from the bottom up.
    const std::size_t stored = static_cast<std::size_t>(height - 1 - y);
    const std::uint8_t* colour = image.bytes.data() + colourAt + stored * colourRow;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t argb = 0;
      switch (bits) {
        case 1:
          argb = paletteColour(Bit(colour, x));
          break;
        case 4:
          // Two pixels share a byte, the left one in the high four bits.
          argb = paletteColour((colour[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF);
          break;
        case 8:
          argb = paletteColour(colour[x]);
          break;
        default: {
          // Only 24 and 32 bits get here, so a pixel takes 3 or 4 bytes, stored blue first.
          const std::uint8_t* p = colour + static_cast<std::size_t>(x) * (bits / 8);
          argb = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
          if (bits == 32) {
            argb |= std::uint32_t{p[3]} << 24;
            // One non-zero alpha byte is enough for the whole image to count as having alpha. If
            // all are zero, the mask decides, otherwise the cursor would be entirely transparent.
            anyAlpha = anyAlpha || p[3] != 0;
          }
          break;
        }
      }
      cursor.pixels[static_cast<std::size_t>(y) * width + x] = argb;
    }
  }
  // An image with an alpha channel needs no mask.
  if (anyAlpha) return cursor;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::size_t stored = static_cast<std::size_t>(height - 1 - y);
    const std::uint8_t* mask = image.bytes.data() + maskAt + stored * maskRow;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t& out = cursor.pixels[static_cast<std::size_t>(y) * width + x];
      const std::uint32_t rgb = out & 0x00FFFFFFu;
      // A set mask bit keeps the screen (colour black) or inverts it (any other colour).
      if (Bit(mask, x))
        out = rgb == 0 ? 0 : kOpaque;
      else
        out = kOpaque | rgb;
    }
  }
  return cursor;
}

}  // namespace

std::optional<CursorImage> DecodeCursor(std::span<const std::uint8_t> bytes) {
  const Reader r{bytes};
  if (!r.Has(0, kDirectorySize) || r.U16(0) != 0 || r.U16(2) != kCursorType) return std::nullopt;
  const std::uint16_t count = r.U16(4);
  if (count == 0 || !r.Has(kDirectorySize, kEntrySize)) return std::nullopt;
  // The first image is the cursor.
  const std::size_t entry = kDirectorySize;
  const std::int32_t hotspotX = r.U16(entry + 4);
  const std::int32_t hotspotY = r.U16(entry + 6);
  // Size and offset come straight from the file; DecodeImage tests them against the file's length
  // before using them.
  const std::size_t size = r.U32(entry + 8);
  const std::size_t offset = r.U32(entry + 12);
  return DecodeImage(r, offset, size, hotspotX, hotspotY);
}

std::optional<CursorImage> ReadCursorFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  // The size is tested before the buffer is allocated, so a huge file costs no memory.
  if (ec || size > kMaxCursorFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that became shorter after its size was taken is refused. An empty one passes here and
  // fails DecodeCursor's directory test.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
  return DecodeCursor(bytes);
}

}  // namespace vx::viewer
