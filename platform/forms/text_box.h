// A text box: its text and caret.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/form.h"

namespace vx::forms {

class TextBox : public Control {
 public:
  TextBox(std::string name, Geometry geometry, bool multiLine = false);
  // The same, declared as a child control of `form`.
  TextBox(Form& form, std::string name, Geometry geometry, bool multiLine = false);

  const std::string& Text() const { return text_; }
  // Sets the whole text; like the native control, this puts the caret at the start.
  void SetText(std::string_view text);
  // Caret position in bytes from the start of the text.
  std::size_t SelStart() const { return caret_; }
  void SetSelStart(std::size_t pos);
  // What a key with character code `keyAscii` does once it reaches the box: a printable
  // character is inserted at the caret, Enter inserts a line break (multi-line boxes only),
  // Backspace removes the character before the caret.
  void ReceiveKey(int keyAscii);
  // Inserts typed text at the caret and moves the caret after it.
  void Type(std::string_view text);

 private:
  std::string text_;
  std::size_t caret_ = 0;
};

}  // namespace vx::forms
