#include "platform/forms/text_box.h"

#include <algorithm>

namespace vx::forms {

TextBox::TextBox(std::string name, Geometry geometry, bool multiLine)
    : Control(std::move(name), ControlKind::TextBox, geometry) {
  SetMultiLine(multiLine);
  SetBackColor(kSystemColor | 5);  // window background
  SetForeColor(kSystemColor | 8);  // window text
}

TextBox::TextBox(Form& form, std::string name, Geometry geometry, bool multiLine)
    : TextBox(std::move(name), geometry, multiLine) {
  form.Add(*this);
}

void TextBox::SetText(std::string_view text) {
  text_ = text;
  caret_ = 0;
  NotifyProperty("Text");
}

void TextBox::SetSelStart(std::size_t pos) {
  caret_ = std::min(pos, text_.size());
}

void TextBox::Type(std::string_view text) {
  text_.insert(caret_, text);
  caret_ += text.size();
  NotifyProperty("Text");
}

void TextBox::ReceiveKey(int keyAscii) {
  if (keyAscii == 13) {
    if (MultiLine()) Type("\r\n");
  } else if (keyAscii == 8) {
    if (caret_ == 0) return;
    // Step back over one UTF-8 character.
    std::size_t start = caret_ - 1;
    while (start > 0 && (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80)
      --start;
    text_.erase(start, caret_ - start);
    caret_ = start;
    NotifyProperty("Text");
  } else if (keyAscii >= 32 && keyAscii < 127) {
    Type(std::string(1, static_cast<char>(keyAscii)));
  }
}

}  // namespace vx::forms
