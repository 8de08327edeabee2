// Text box contents between the form model and a Qt editor: the model holds UTF-8 with "\r\n"
// line breaks and a caret in bytes, the editor UTF-16 with "\n" and a caret in UTF-16 units.
#pragma once

#include <QKeyEvent>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::qt {

// The model's text as an editor shows it ("\r\n" and a lone "\r" become "\n").
QString DisplayText(std::string_view modelText);
// The editor's text as the model holds it; in a multi-line box "\n" becomes "\r\n".
std::string ModelText(const QString& displayText, bool multiLine);
// The editor position of the model's caret `caret` (bytes into `modelText`).
int DisplayPosition(std::string_view modelText, std::size_t caret);
// The model caret (bytes) of editor position `position` in `displayText`.
std::size_t ModelCaret(const QString& displayText, int position, bool multiLine);

// The character code a key press hands to a key-press handler: 13 for Enter, 8 for Backspace,
// 27 for Escape, the typed character otherwise; 0 for keys that type nothing (arrows, Tab,
// modifiers).
int KeyAsciiOf(const QKeyEvent& event);

}  // namespace vx::qt
