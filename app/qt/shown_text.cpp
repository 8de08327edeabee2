#include "app/qt/shown_text.h"

namespace vx::qt {

QString ShownText(std::string_view text, qsizetype limit) {
  // The byte where character `limit` starts: a byte that is no continuation byte starts one.
  std::size_t end = 0;
  qsizetype characters = 0;
  while (end < text.size()) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
      if (characters == limit) break;
      ++characters;
    }
    ++end;
  }
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(end));
  if (end < text.size()) shown += QChar(0x2026);
  return shown;
}

QString BrokenIntoLines(const QString& text, qsizetype width) {
  QString out;
  out.reserve(text.size() + text.size() / width + 1);
  qsizetype lineStart = 0;  // where the current line starts in `out`
  qsizetype blank = -1;     // the last blank of the current line in `out`
  for (const QChar c : text) {
    out += c;
    if (c == QLatin1Char('\n')) {
      lineStart = out.size();
      blank = -1;
      continue;
    }
    if (c == QLatin1Char(' ')) blank = out.size() - 1;
    if (out.size() - lineStart <= width) continue;
    if (blank > lineStart) {
      out[blank] = QLatin1Char('\n');
      lineStart = blank + 1;
    } else {
      // A hard break before the last character, never inside a surrogate pair.
      const qsizetype at = out.size() - (c.isLowSurrogate() && out.size() >= 2 ? 2 : 1);
      out.insert(at, QLatin1Char('\n'));
      lineStart = at + 1;
    }
    blank = -1;
  }
  return out;
}

QString TooltipText(std::string_view text) {
  return BrokenIntoLines(ShownText(text));
}

}  // namespace vx::qt
