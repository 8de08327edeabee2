// Reading Windows cursor files: the project's own crosshair, images of every supported depth,
// and files that hold no cursor the viewer can show.
#include "viewer/host/cursor_file.h"
#include "tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace vx::viewer {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kClear = 0;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// One image of a cursor file, rows from the top, each row's bytes without padding.
struct Image {
  std::int32_t width = 2, height = 2;
  std::uint16_t bits = 1;
  std::vector<std::uint32_t> palette = {0x000000, 0xFFFFFF};  // RGB
  std::vector<Bytes> colour;                                  // height rows
  std::vector<Bytes> mask;                                    // height rows, 1 bit per pixel
  std::uint16_t hotX = 1, hotY = 0;
};

void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Appends `rows` bottom-up, each padded to 4 bytes.
void PutRows(Bytes& b, const std::vector<Bytes>& rows) {
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    Bytes row = *r;
    row.resize((row.size() + 3) / 4 * 4, 0);
    b.insert(b.end(), row.begin(), row.end());
  }
}

// The bytes of a cursor file holding `image`.
Bytes Encode(const Image& image) {
  Bytes data;
  Put32(data, 40);
  Put32(data, static_cast<std::uint32_t>(image.width));
  Put32(data, static_cast<std::uint32_t>(2 * image.height));
  Put16(data, 1);
  Put16(data, image.bits);
  Put32(data, 0);
  Put32(data, 0);
  Put32(data, 0);
  Put32(data, 0);
  Put32(data, static_cast<std::uint32_t>(image.palette.size()));
  Put32(data, 0);
  for (std::uint32_t rgb : image.palette)
    Put32(data, rgb);  // blue, green, red, reserved in little-endian order
  PutRows(data, image.colour);
  PutRows(data, image.mask);
  Bytes file;
  Put16(file, 0);
  Put16(file, 2);
  Put16(file, 1);
  file.push_back(static_cast<std::uint8_t>(image.width));
  file.push_back(static_cast<std::uint8_t>(image.height));
  file.push_back(0);
  file.push_back(0);
  Put16(file, image.hotX);
  Put16(file, image.hotY);
  Put32(file, static_cast<std::uint32_t>(data.size()));
  Put32(file, 22);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// Offsets into an encoded file.
constexpr std::size_t kType = 2, kCount = 4, kImageSize = 14, kImageOffset = 18, kWidth = 26,
                      kHeight = 30, kBits = 36, kCompression = 38, kColoursUsed = 54;

void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint32_t> Pixels(const Bytes& file) {
  const auto cursor = DecodeCursor(file);
  return cursor ? cursor->pixels : std::vector<std::uint32_t>{0xDEAD};
}

TEST(CursorFile, TheProjectsCrosshairBesideTheProgram) {
  const fs::path path = fs::read_symlink("/proc/self/exe").parent_path() / "cursor_m.cur";
  const auto cursor = ReadCursorFile(path.string());
  ASSERT_TRUE(cursor.has_value()) << path;
  EXPECT_EQ(cursor->width, 32);
  EXPECT_EQ(cursor->height, 32);
  EXPECT_EQ(cursor->hotspotX, 15);
  EXPECT_EQ(cursor->hotspotY, 15);
  // Black arms outlined in white around a gap, a black dot on the hot spot, clear elsewhere.
  const struct {
    int x, y;
    std::uint32_t pixel;
  } samples[] = {
      {15, 15, kBlack}, {15, 14, kWhite}, {15, 13, kWhite}, {15, 12, kBlack}, {15, 2, kBlack},
      {15, 1, kWhite},  {14, 5, kWhite},  {16, 5, kWhite},  {2, 15, kBlack},  {29, 15, kWhite},
      {28, 15, kBlack}, {0, 0, kClear},   {31, 31, kClear}, {20, 20, kClear}, {15, 30, kClear},
  };
  for (const auto& s : samples)
    EXPECT_EQ(cursor->At(s.x, s.y), s.pixel) << s.x << "," << s.y;
}

TEST(CursorFile, ImagesOfEveryDepth) {
  // 1 bit: colour bits and mask bits give black, white, clear and inverted (shown black).
  Image oneBit;
  oneBit.colour = {{0b01000000}, {0b01000000}};
  oneBit.mask = {{0b00000000}, {0b11000000}};
  EXPECT_EQ(Pixels(Encode(oneBit)), (std::vector<std::uint32_t>{kBlack, kWhite, kClear, kBlack}));
  const auto decoded = DecodeCursor(Encode(oneBit));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->hotspotX, 1);
  EXPECT_EQ(decoded->hotspotY, 0);

  Image fourBit = oneBit;
  fourBit.bits = 4;
  fourBit.palette = {0x000000, 0x112233, 0x445566};
  fourBit.colour = {{0x12}, {0x21}};
  fourBit.mask = {{0}, {0}};
  EXPECT_EQ(Pixels(Encode(fourBit)),
            (std::vector<std::uint32_t>{0xFF112233, 0xFF445566, 0xFF445566, 0xFF112233}));

  Image eightBit = fourBit;
  eightBit.bits = 8;
  eightBit.colour = {{2, 0}, {1, 1}};
  EXPECT_EQ(Pixels(Encode(eightBit)),
            (std::vector<std::uint32_t>{0xFF445566, kBlack, 0xFF112233, 0xFF112233}));

  Image rgb = fourBit;
  rgb.bits = 24;
  rgb.palette = {};
  rgb.colour = {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, {0, 0, 0, 0xFF, 0xFF, 0xFF}};
  rgb.mask = {{0b01000000}, {0}};
  EXPECT_EQ(Pixels(Encode(rgb)),
            (std::vector<std::uint32_t>{0xFF030201, 0xFF000000, kBlack, kWhite}));

  // 32 bits with an alpha channel: the channel decides, the mask is ignored.
  Image argb = rgb;
  argb.bits = 32;
  argb.colour = {{0x01, 0x02, 0x03, 0x80, 0, 0, 0, 0}, {0, 0, 0, 0xFF, 9, 9, 9, 0x10}};
  argb.mask = {{0b11000000}, {0b11000000}};
  EXPECT_EQ(Pixels(Encode(argb)),
            (std::vector<std::uint32_t>{0x80030201, 0x00000000, 0xFF000000, 0x10090909}));
  // 32 bits with an empty alpha channel: the mask decides.
  argb.colour = {{0x01, 0x02, 0x03, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 9, 9, 9, 0}};
  argb.mask = {{0b01000000}, {0}};
  EXPECT_EQ(Pixels(Encode(argb)),
            (std::vector<std::uint32_t>{0xFF030201, kClear, kBlack, 0xFF090909}));
}

TEST(CursorFile, FilesWithoutAReadableCursor) {
  Image good;
  good.colour = {{0}, {0}};
  good.mask = {{0}, {0}};
  const Bytes valid = Encode(good);
  ASSERT_TRUE(DecodeCursor(valid));
  const struct {
    const char* name;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"an icon, not a cursor", [](Bytes& b) { b[kType] = 1; }},
      {"no images", [](Bytes& b) { b[kCount] = 0; }},
      {"image beyond the end", [](Bytes& b) { Set32(b, kImageOffset, 1000); }},
      {"image size beyond the end", [](Bytes& b) { Set32(b, kImageSize, 0xFFFFFFF0); }},
      {"offset wraps around", [](Bytes& b) { Set32(b, kImageOffset, 0xFFFFFFFF); }},
      {"truncated", [](Bytes& b) { b.pop_back(); }},
      {"directory only", [](Bytes& b) { b.resize(22); }},
      {"width 0", [](Bytes& b) { Set32(b, kWidth, 0); }},
      {"width 257", [](Bytes& b) { Set32(b, kWidth, 257); }},
      {"negative width", [](Bytes& b) { Set32(b, kWidth, 0xFFFFFFFE); }},
      {"odd height", [](Bytes& b) { Set32(b, kHeight, 3); }},
      {"top-down height", [](Bytes& b) { Set32(b, kHeight, 0xFFFFFFFC); }},
      {"16 bits per pixel", [](Bytes& b) { b[kBits] = 16; }},
      {"run-length compressed", [](Bytes& b) { b[kCompression] = 1; }},
      {"palette larger than the depth allows", [](Bytes& b) { Set32(b, kColoursUsed, 3); }},
      {"a PNG image",
       [](Bytes& b) {
         const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
         std::copy(png.begin(), png.end(), b.begin() + 22);
       }},
  };
  for (const auto& c : cases) {
    Bytes bytes = valid;
    c.spoil(bytes);
    EXPECT_FALSE(DecodeCursor(bytes).has_value()) << c.name;
  }
}

TEST(CursorFile, ReadsOnlyRegularFilesOfReasonableSize) {
  const vx::testing::TempFolder folder("vx_cursor_file");
  const fs::path& dir = folder.path();
  Image good;
  good.colour = {{0}, {0}};
  good.mask = {{0}, {0}};
  const Bytes valid = Encode(good);
  const auto write = [&](const char* name, const Bytes& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return (dir / name).string();
  };
  EXPECT_TRUE(ReadCursorFile(write("good.cur", valid)));
  Bytes huge = valid;
  huge.resize(kMaxCursorFileBytes + 1, 0);
  EXPECT_FALSE(ReadCursorFile(write("huge.cur", huge)));
  EXPECT_FALSE(ReadCursorFile(write("text.cur", {'h', 'i'})));
  EXPECT_FALSE(ReadCursorFile((dir / "missing.cur").string()));
  EXPECT_FALSE(ReadCursorFile(dir.string()));
  EXPECT_FALSE(ReadCursorFile(""));
}

}  // namespace
}  // namespace vx::viewer
