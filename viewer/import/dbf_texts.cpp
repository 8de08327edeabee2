#include "viewer/import/dbf_texts.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace vx::viewer {

namespace {

// Bytes read from the file at a time (at least one record).
constexpr std::size_t kWindowBytes = 1 << 20;

bool IsBlank(char c) {
  return c == ' ' || c == '\0';
}

}  // namespace

std::unique_ptr<DbfTexts> DbfTexts::Open(const std::string& path) {
  VSILFILE* file = VSIFOpenL(path.c_str(), "rb");
  if (!file) return nullptr;
  // The header: 32 bytes, its length, then the whole of it.
  std::string header(32, '\0');
  std::optional<DbfLayout> layout;
  if (VSIFReadL(header.data(), 1, header.size(), file) == header.size()) {
    const std::size_t length =
        static_cast<unsigned char>(header[8]) |
        (static_cast<std::size_t>(static_cast<unsigned char>(header[9])) << 8);
    header.resize(std::max<std::size_t>(length, 32));
    if (VSIFSeekL(file, 0, SEEK_SET) == 0 &&
        VSIFReadL(header.data(), 1, header.size(), file) == header.size())
      layout = ReadDbfLayout(header);
  }
  if (!layout || layout->recordLength == 0) {
    VSIFCloseL(file);
    return nullptr;
  }
  return std::unique_ptr<DbfTexts>(new DbfTexts(file, std::move(*layout)));
}

DbfTexts::~DbfTexts() {
  VSIFCloseL(file_);
}

std::optional<std::string_view> DbfTexts::Text(std::int64_t record, int field) {
  if (record < 0 || record >= layout_.records || field < 0 ||
      static_cast<std::size_t>(field) >= layout_.fields.size())
    return std::nullopt;
  if (record < first_ || record >= first_ + count_) {
    // The window from this record on.
    const std::int64_t perWindow =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(kWindowBytes / layout_.recordLength));
    const std::int64_t count = std::min<std::int64_t>(perWindow, layout_.records - record);
    window_.resize(static_cast<std::size_t>(count) * layout_.recordLength);
    const auto at = static_cast<vsi_l_offset>(layout_.RecordAt(static_cast<std::size_t>(record)));
    const std::size_t read = VSIFSeekL(file_, at, SEEK_SET) == 0
                                 ? VSIFReadL(window_.data(), 1, window_.size(), file_)
                                 : 0;
    first_ = record;
    count_ = static_cast<std::int64_t>(read / layout_.recordLength);
    if (record >= first_ + count_) return std::nullopt;
  }
  const DbfField& f = layout_.fields[static_cast<std::size_t>(field)];
  std::string_view text(
      window_.data() + static_cast<std::size_t>(record - first_) * layout_.recordLength + f.offset,
      static_cast<std::size_t>(f.width));
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

bool ShowsStoredReal(std::string_view stored, double value) {
  // [-]digits[.digits]
  std::size_t i = !stored.empty() && stored[0] == '-' ? 1 : 0;
  const std::size_t integer = i;
  while (i < stored.size() && stored[i] >= '0' && stored[i] <= '9')
    ++i;
  if (i == integer) return false;
  if (i < stored.size() && stored[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < stored.size() && stored[i] >= '0' && stored[i] <= '9')
      ++i;
    if (i == fraction) return false;
  }
  if (i != stored.size()) return false;
  double read = 0;
  const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), read);
  return ec == std::errc() && end == stored.data() + stored.size() &&
         std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(value);
}

}  // namespace vx::viewer
