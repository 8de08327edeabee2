// Draws the area picker's cursor, a small crosshair, and writes it as a Windows cursor file
// (.cur, one 32 x 32 image at 1 bit per pixel with a transparency mask) to every path given.
//
//   make_cursor PATH...
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int kSide = 32;
constexpr int kCentre = 15;   // the hot spot, in both directions
constexpr int kArmStart = 2;  // the arms run from here ...
constexpr int kGap = 3;       // ... to this many pixels short of the centre
constexpr int kRowBytes = kSide / 8;

enum class Ink : std::uint8_t { Clear, Black, White };

// The crosshair: black arms with a gap around a black centre dot, outlined in white so that it
// shows on dark and light maps alike.
std::array<std::array<Ink, kSide>, kSide> Draw() {
  std::array<std::array<Ink, kSide>, kSide> ink{};
  for (int i = kArmStart; i <= 2 * kCentre - kArmStart; ++i) {
    if (i > kCentre - kGap && i < kCentre + kGap) continue;
    ink[kCentre][i] = Ink::Black;
    ink[i][kCentre] = Ink::Black;
  }
  ink[kCentre][kCentre] = Ink::Black;
  auto outlined = ink;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      if (ink[y][x] != Ink::Clear) continue;
      const bool nextToBlack = (y > 0 && ink[y - 1][x] == Ink::Black) ||
                               (y + 1 < kSide && ink[y + 1][x] == Ink::Black) ||
                               (x > 0 && ink[y][x - 1] == Ink::Black) ||
                               (x + 1 < kSide && ink[y][x + 1] == Ink::Black);
      if (nextToBlack) outlined[y][x] = Ink::White;
    }
  return outlined;
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<std::uint8_t> Encode(const std::array<std::array<Ink, kSide>, kSide>& ink) {
  constexpr std::uint32_t kHeader = 40, kPalette = 2 * 4, kMask = kRowBytes * kSide;
  constexpr std::uint32_t kImage = kHeader + kPalette + 2 * kMask;
  std::vector<std::uint8_t> out;
  // The directory: reserved, type 2 (cursor), one image.
  Put16(out, 0);
  Put16(out, 2);
  Put16(out, 1);
  // The image's entry: size, colours, reserved, hot spot, byte count, offset.
  out.push_back(kSide);
  out.push_back(kSide);
  out.push_back(2);
  out.push_back(0);
  Put16(out, kCentre);
  Put16(out, kCentre);
  Put32(out, kImage);
  Put32(out, 22);
  // The bitmap header: the height counts the colour bits and the mask.
  Put32(out, kHeader);
  Put32(out, kSide);
  Put32(out, 2 * kSide);
  Put16(out, 1);  // planes
  Put16(out, 1);  // bits per pixel
  Put32(out, 0);  // uncompressed
  Put32(out, 2 * kMask);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 2);  // colours used
  Put32(out, 0);
  // Palette: black, white (blue, green, red, reserved).
  for (std::uint8_t v : {0, 0, 0, 0, 255, 255, 255, 0})
    out.push_back(v);
  // Colour bits, then the mask (1 keeps the screen), both from the bottom row up.
  for (bool mask : {false, true})
    for (int y = kSide - 1; y >= 0; --y)
      for (int byte = 0; byte < kRowBytes; ++byte) {
        std::uint8_t bits = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const Ink i = ink[y][byte * 8 + bit];
          const bool set = mask ? i == Ink::Clear : i == Ink::White;
          if (set) bits |= static_cast<std::uint8_t>(0x80 >> bit);
        }
        out.push_back(bits);
      }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_cursor PATH...\n");
    return 2;
  }
  const std::vector<std::uint8_t> bytes = Encode(Draw());
  for (int i = 1; i < argc; ++i) {
    std::ofstream out(argv[i], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make_cursor: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
