#include "viewer/tree/wkb_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx::viewer {

namespace {

// Collections nested deeper than this are no geometry the import keeps.
constexpr int kMaxDepth = 32;

// Reads a well-known binary geometry from the front of its bytes, widening a box.
class BoundsReader {
 public:
  explicit BoundsReader(std::span<const std::uint8_t> wkb) : wkb_(wkb) {}

  // Reads one geometry; false when the bytes end early or hold an unknown type.
  bool Geometry(int depth) {
    if (depth > kMaxDepth || pos_ >= wkb_.size()) return false;
    const bool little = wkb_[pos_++] == 1;
    std::uint32_t type = 0;
    if (!Uint32(little, type)) return false;
    // Extended WKB: flags in the high bits, an SRID after the type.
    bool z = (type & 0x80000000u) != 0, m = (type & 0x40000000u) != 0;
    if (type & 0x20000000u) {
      std::uint32_t srid;
      if (!Uint32(little, srid)) return false;
    }
    type &= 0x0FFFFFFFu;
    // ISO WKB: thousands for Z, M and ZM.
    z = z || type / 1000 == 1 || type / 1000 == 3;
    m = m || type / 1000 == 2 || type / 1000 == 3;
    const std::size_t dims = 2 + (z ? 1 : 0) + (m ? 1 : 0);
    switch (type % 1000) {
      case 1:  // point
        return Points(little, 1, dims);
      case 2:    // line string
      case 8: {  // circular string
        std::uint32_t n;
        return Uint32(little, n) && Points(little, n, dims);
      }
      case 3:     // polygon
      case 17: {  // triangle
        std::uint32_t rings;
        if (!Uint32(little, rings)) return false;
        for (std::uint32_t r = 0; r < rings; ++r) {
          std::uint32_t n;
          if (!Uint32(little, n) || !Points(little, n, dims)) return false;
        }
        return true;
      }
      case 4:
      case 5:
      case 6:
      case 7:
      case 9:
      case 10:
      case 11:
      case 12:
      case 15:
      case 16: {
        std::uint32_t parts;
        if (!Uint32(little, parts)) return false;
        for (std::uint32_t p = 0; p < parts; ++p)
          if (!Geometry(depth + 1)) return false;
        return true;
      }
      default:
        return false;
    }
  }

  const std::optional<WkbBox>& Box() const { return box_; }

 private:
  bool Uint32(bool little, std::uint32_t& value) {
    if (wkb_.size() - pos_ < 4) return false;
    std::uint8_t b[4];
    std::memcpy(b, wkb_.data() + pos_, 4);
    pos_ += 4;
    value = little ? (b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24)
                   : (b[3] | b[2] << 8 | b[1] << 16 | static_cast<std::uint32_t>(b[0]) << 24);
    return true;
  }
  double Double(bool little) {
    std::uint8_t b[8];
    std::memcpy(b, wkb_.data() + pos_, 8);
    pos_ += 8;
    if (!little) std::reverse(b, b + 8);
    double value;
    std::memcpy(&value, b, 8);
    return value;
  }
  // Reads `n` points of `dims` coordinates each.
  bool Points(bool little, std::uint32_t n, std::size_t dims) {
    if ((wkb_.size() - pos_) / (8 * dims) < n) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
      const double x = Double(little), y = Double(little);
      pos_ += 8 * (dims - 2);
      if (std::isnan(x) || std::isnan(y)) continue;  // an empty point
      if (!box_) {
        box_ = WkbBox{x, y, x, y};
        continue;
      }
      box_->minX = std::min(box_->minX, x);
      box_->minY = std::min(box_->minY, y);
      box_->maxX = std::max(box_->maxX, x);
      box_->maxY = std::max(box_->maxY, y);
    }
    return true;
  }

  std::span<const std::uint8_t> wkb_;  // the bytes
  std::size_t pos_ = 0;                // where the next read starts
  std::optional<WkbBox> box_;          // the coordinates read so far
};

}  // namespace

std::optional<WkbBox> WkbBounds(std::span<const std::uint8_t> wkb) {
  BoundsReader reader(wkb);
  if (!reader.Geometry(0)) return std::nullopt;
  return reader.Box();
}

}  // namespace vx::viewer
