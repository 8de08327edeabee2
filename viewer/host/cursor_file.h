// Reading a Windows cursor file (.cur): the first image of the file, as pixels a front end can
// show, with its hot spot. Uncompressed bitmap images of 1, 4, 8, 24 or 32 bits per pixel are
// read; anything else (a PNG image, a truncated or malformed file) is no cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx::viewer {

// A cursor image.
struct CursorImage {
  std::int32_t width = 0;             // pixels, 1 to 256
  std::int32_t height = 0;            // pixels, 1 to 256
  std::int32_t hotspotX = 0;          // the pixel that points, from the left
  std::int32_t hotspotY = 0;          // the pixel that points, from the top
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows from the top; 0 is transparent
  // The pixel at column x, row y (from the top).
  std::uint32_t At(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// The largest cursor file read; longer files are no cursor.
inline constexpr std::size_t kMaxCursorFileBytes = 1 << 20;

// The cursor in the bytes of a .cur file; nullopt when they hold none that can be read.
// Pixels that would invert the screen are shown black.
std::optional<CursorImage> DecodeCursor(std::span<const std::uint8_t> bytes);

// The cursor in the regular file at `path`; nullopt when it is missing, not a regular file,
// longer than kMaxCursorFileBytes or holds no cursor that can be read.
std::optional<CursorImage> ReadCursorFile(const std::string& path);

}  // namespace vx::viewer
