// Plain models of a form's child controls. Geometry is in twips, single precision. A model
// announces its changes to an observer, which a real widget (or a test) follows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::forms {

// What kind of control a model stands for.
enum class ControlKind : std::uint8_t {
  Frame,
  Label,
  CommandButton,
  TextBox,
  ListBox,
  ListView,
  Menu,
  CommonDialog,
};

// OLE colours: plain RGB values (&H00BBGGRR&) or system colours (&H800000nn&).
using OleColor = std::uint32_t;
inline constexpr OleColor kSystemColor = 0x80000000u;

// A font as a form stores it.
struct Font {
  std::string name = "MS Sans Serif";
  float size = 8.25f;
  bool bold = false;
  bool underline = false;
  std::int16_t charset = 0;
};

// Position and size in twips, relative to the container.
struct Geometry {
  float left = 0, top = 0, width = 0, height = 0;
};

// One change a model announces.
struct Change {
  enum class Kind : std::uint8_t {
    Property,          // a property such as Caption or Left; `property` names it
    RowsInserted,      // rows [first, first + count) were inserted (0-based)
    RowsRemoved,       // rows [first, first + count) were removed
    RowsChanged,       // the cells of rows [first, first + count) changed
    SelectionChanged,  // the selection of rows [first, first + count) changed
    ColumnsChanged,    // columns were added or removed
    Reset,             // everything may have changed
  };
  Kind kind;
  std::int64_t first = 0;
  std::int64_t count = 0;
  std::string_view property;
};

class Control;
class Form;

// Follows the changes of one or more controls.
class ControlObserver {
 public:
  virtual ~ControlObserver() = default;
  // Called after `control` changed.
  virtual void OnChanged(const Control& control, const Change& change) = 0;
};

// The properties every control has.
class Control {
 public:
  Control(std::string name, ControlKind kind, Geometry geometry = {}, std::string caption = {});
  // The same, declared as a child control of `form`.
  Control(Form& form, std::string name, ControlKind kind, Geometry geometry = {},
          std::string caption = {});
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The control's name as the form declares it ("Query", "SelectAll(0)").
  const std::string& Name() const { return name_; }
  ControlKind Kind() const { return kind_; }
  // The frame that holds the control; nullptr when it sits on the panel itself.
  const Control* Container() const { return container_; }
  void SetContainer(const Control* container) { container_ = container; }

  const Geometry& GetGeometry() const { return geometry_; }
  float Left() const { return geometry_.left; }
  float Top() const { return geometry_.top; }
  float Width() const { return geometry_.width; }
  float Height() const { return geometry_.height; }
  void SetLeft(float v);
  void SetTop(float v);
  void SetWidth(float v);
  void SetHeight(float v);

  // Caption of labels, buttons, frames and menu entries.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const Font& GetFont() const { return font_; }
  void SetFont(Font font);
  OleColor BackColor() const { return backColor_; }
  void SetBackColor(OleColor c);
  OleColor ForeColor() const { return foreColor_; }
  void SetForeColor(OleColor c);
  // Command buttons: graphical style showing a picture of the given size in pixels.
  bool Graphical() const { return pictureWidth_ > 0; }
  int PictureWidth() const { return pictureWidth_; }
  int PictureHeight() const { return pictureHeight_; }
  void SetPicture(int width, int height);
  // Labels: text centred.
  bool Centered() const { return centered_; }
  void SetCentered(bool c) { centered_ = c; }
  // Text boxes: several lines with a vertical scroll bar.
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool m) { multiLine_ = m; }

  // The observer that follows this control (one at a time; nullptr for none).
  void SetObserver(ControlObserver* observer) { observer_ = observer; }
  ControlObserver* Observer() const { return observer_; }

 protected:
  // Announces a change to the observer, if any.
  void Notify(const Change& change) const;
  void NotifyProperty(std::string_view property) const;

 private:
  std::string name_;
  ControlKind kind_;
  Geometry geometry_;
  std::string caption_;
  bool visible_ = true;
  bool enabled_ = true;
  bool centered_ = false;
  bool multiLine_ = false;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  Font font_;
  OleColor backColor_ = kSystemColor | 15;  // button face
  OleColor foreColor_ = kSystemColor | 18;  // button text
  const Control* container_ = nullptr;
  ControlObserver* observer_ = nullptr;
};

}  // namespace vx::forms
