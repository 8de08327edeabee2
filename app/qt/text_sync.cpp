/*
 * Converts text and carets between model and editor. Both caret functions convert the text before
 * the caret and measure the result, so they follow the same line break rules as the text itself.
 */
#include "app/qt/text_sync.h"

namespace vx::qt {

QString DisplayText(std::string_view modelText) {
  QString text = QString::fromUtf8(modelText.data(), static_cast<qsizetype>(modelText.size()));
  // Pairs go first; otherwise "\r\n" would end up as two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::string ModelText(const QString& displayText, bool multiLine) {
  if (!multiLine) return displayText.toStdString();
  QString text = displayText;
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text.toStdString();
}

int DisplayPosition(std::string_view modelText, std::size_t caret) {
  if (caret > modelText.size()) caret = modelText.size();
  // A caret between "\r" and "\n" stands before the line break.
  if (caret > 0 && caret < modelText.size() && modelText[caret - 1] == '\r' &&
      modelText[caret] == '\n')
    --caret;
  // A caret inside a UTF-8 sequence stands before that character.
  while (caret > 0 && caret < modelText.size() &&
         (static_cast<unsigned char>(modelText[caret]) & 0xC0) == 0x80)
    --caret;
  // For "a\r\nb", caret 3 gives "a\n" and so position 2; caret 2 has stepped back to 1 and gives
  // 1.
  return static_cast<int>(DisplayText(modelText.substr(0, caret)).size());
}

std::size_t ModelCaret(const QString& displayText, int position, bool multiLine) {
  if (position < 0) position = 0;
  // In a multi-line box, position 2 of "é\n" gives 4: two bytes for each character.
  return ModelText(displayText.left(position), multiLine).size();
}

int KeyAsciiOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0;
    default:
      break;
  }
  const QString text = event.text();
  if (text.size() != 1) return 0;
  const char16_t unit = text.at(0).unicode();
  // Half of a surrogate pair is no character by itself.
  if (unit == 0 || unit == 127 || (unit >= 0xD800 && unit < 0xE000)) return 0;
  return unit;
}

}  // namespace vx::qt
