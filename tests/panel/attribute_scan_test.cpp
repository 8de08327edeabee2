#include "catalogue/attribute_scan.h"

#include <gtest/gtest.h>

#include <memory>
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

// Values and tags of every length from 0 to 40 put every bracket at every place of the
// 16-byte steps the search takes, including the last bytes of the text.
TEST(FieldValueScanner, CutsValuesWhereverTheBracketsFall) {
  for (std::size_t pad = 0; pad <= 40; ++pad) {
    for (std::size_t length = 0; length <= 40; ++length) {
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
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string text = "<FieldsData><A>" + std::string(length, 'v');
    const ExactCopy copy(text);
    FieldValueScanner scanner(copy.view);
    EXPECT_EQ(ErrorNumber([&] { scanner.Next(); }), 5) << text;
  }
}

}  // namespace
}  // namespace vx
