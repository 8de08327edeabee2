// Texts of any length as widgets show them: the part shown, cut on a character, and tooltips
// broken into lines; message boxes that keep a long text in their details.
#include <gtest/gtest.h>

#include "app/qt/qt_ui.h"
#include "app/qt/shown_text.h"

namespace vx::qt {
namespace {

TEST(ShownText, ShowsAtMostTheLimitCutOnACharacter) {
  const struct {
    std::string text;
    qsizetype limit;
    QString shown;
  } cases[] = {
      {"", 3, ""},
      {"abc", 3, "abc"},
      {"abcd", 3, QStringLiteral("abc\u2026")},
      {"é€𝄞x", 3, QStringLiteral("é€𝄞\u2026")},  // two, three and four bytes each
      {"é€𝄞", 3, QStringLiteral("é€𝄞")},
      {"ab", 0, QStringLiteral("\u2026")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShownText(c.text, c.limit), c.shown) << c.text;
  // Ten megabytes become the limit.
  const std::string huge(10'000'000, 'x');
  EXPECT_EQ(ShownText(huge).size(), kShownCharacters + 1);
}

TEST(ShownText, TooltipsAreBrokenIntoLinesAtBlanksOrAnywhere) {
  const struct {
    QString text;
    qsizetype width;
    QString broken;
  } cases[] = {
      {"short", 10, "short"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"abcdefghij", 4, "abcd\nefgh\nij"},
      {"ab\ncdefg", 4, "ab\ncdef\ng"},
      {QStringLiteral("a𝄞𝄞"), 3, QStringLiteral("a𝄞\n𝄞")},  // never inside a surrogate pair
  };
  for (const auto& c : cases)
    EXPECT_EQ(BrokenIntoLines(c.text, c.width), c.broken) << c.text.toStdString();
}

TEST(MessageLayout, ALongTextShowsItsFirstLineWithTheWholeTextInTheDetails) {
  const std::string unbroken = "22315474 > " + std::string(9999, 't');
  const std::string lines = "First line\r\n" + std::string(400, 'a') + " b";
  const std::string wordy = [] {
    std::string t;
    while (t.size() < 290)
      t += "word ";
    return t;
  }();
  const struct {
    const char* what;
    std::string text;
    QString boxText;
    bool details;
  } cases[] = {
      {"short", "Syntax error", "Syntax error", false},
      {"under the limit, wrapped by the box", wordy, QString::fromStdString(wordy), false},
      {"one long word", "x " + std::string(61, 'y'), "x " + QString(61, 'y'), true},
      {"long, several lines", lines, "First line", true},
      {"the query's working text", unbroken,
       QString::fromStdString(unbroken.substr(0, kSummaryCharacters)) + QChar(0x2026), true},
  };
  for (const auto& c : cases) {
    const MessageLayout layout = LayOutMessage(c.text);
    EXPECT_EQ(layout.text, c.boxText) << c.what;
    // The details hold the text itself, unchanged.
    EXPECT_EQ(layout.details, c.details ? QString::fromStdString(c.text) : QString()) << c.what;
  }
  // Ten megabytes: the details stop at their limit.
  const MessageLayout huge = LayOutMessage(std::string(10'000'000, 'z'));
  EXPECT_EQ(huge.details.size(), kDetailCharacters + 1);
  EXPECT_LE(huge.text.size(), kSummaryCharacters + 1);
}

}  // namespace
}  // namespace vx::qt
