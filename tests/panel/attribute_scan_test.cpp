#include "catalogue/attribute_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "tests/raised_error.h"

namespace vx {
namespace {

using testing::ErrorNumber;

// A copy of `text` in a buffer of exactly its size, so that a read past its end is caught under
// the address sanitizer.
struct ExactCopy {
  explicit ExactCopy(const std::string& text)
      : bytes(std::make_unique<char[]>(text.size())), view(bytes.get(), text.size()) {
    text.copy(bytes.get(), text.size());
  }
  std::unique_ptr<char[]> bytes;
  std::string_view view;
};

// Values and tags of every length from 0 to 70 put every bracket at every place of the
// 64-byte words the search reads, including the last bytes of the text.
TEST(FieldValueScanner, CutsValuesWhereverTheBracketsFall) {
  for (std::size_t pad = 0; pad <= 70; ++pad) {
    for (std::size_t length = 0; length <= 70; ++length) {
      const std::string name = "F" + std::string(pad, 'n');
      const std::string value(length, 'v');
      const std::string text = "<FieldsData><" + name + " t=\"1,8\">" + value + "</" + name +
                               "><G>" + std::string(pad, 'w') + "</G></FieldsData>";
      const ExactCopy copy(text);
      FieldValueScanner scanner(copy.view);
      ASSERT_EQ(scanner.Next(), value) << text;
      ASSERT_EQ(scanner.Next(), std::string(pad, 'w')) << text;
      ASSERT_EQ(ErrorNumber([&] { scanner.Next(); }), 5) << text;
    }
  }
}

// With no '<' after the last start tag, at any distance, the cut fails instead of reading on.
TEST(FieldValueScanner, RaisesWhenTheValueHasNoEnd) {
  for (std::size_t length = 0; length <= 140; ++length) {
    const std::string text = "<FieldsData><A>" + std::string(length, 'v');
    const ExactCopy copy(text);
    FieldValueScanner scanner(copy.view);
    EXPECT_EQ(ErrorNumber([&] { scanner.Next(); }), 5) << text;
  }
}

// 1-based position of the first `c` at or after the 1-based position `start`; 0 when none.
std::size_t InStr(std::size_t start, std::string_view s, char c) {
  if (start < 1 || start > s.size()) return 0;
  const std::size_t at = s.find(c, start - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

// Random texts of brackets and letters, so that brackets go missing, repeat and fall anywhere
// (a missing '>' sends the next search back to the beginning), cut the way the steps read,
// search by search.
TEST(FieldValueScanner, CutsAnyTextAsTheSearchesRead) {
  std::mt19937 random(7);
  const std::string_view alphabet = "<>ab";
  for (int round = 0; round < 4000; ++round) {
    std::string text(random() % 200, ' ');
    for (char& c : text)
      c = alphabet[random() % (random() % 2 == 0 ? 2 : alphabet.size())];
    const ExactCopy copy(text);
    FieldValueScanner scanner(copy.view);
    std::size_t pos = 1;
    for (int pass = 0; pass < 12; ++pass) {
      pos = InStr(pos, text, '>');
      pos = InStr(pos + 1, text, '>');
      const std::size_t q = InStr(pos + 1, text, '<');
      if (q == 0) {
        ASSERT_EQ(ErrorNumber([&] { scanner.Next(); }), 5) << text;
        break;
      }
      ASSERT_EQ(scanner.Next(), std::string_view(text).substr(pos, q - pos - 1))
          << text << " pass " << pass;
      pos = q;
    }
  }
}

}  // namespace
}  // namespace vx
