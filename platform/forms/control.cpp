#include "platform/forms/control.h"

#include "platform/forms/form.h"

namespace vx::forms {

Control::Control(std::string name, ControlKind kind, Geometry geometry, std::string caption)
    : name_(std::move(name)), kind_(kind), geometry_(geometry), caption_(std::move(caption)) {}

Control::Control(Form& form, std::string name, ControlKind kind, Geometry geometry,
                 std::string caption)
    : Control(std::move(name), kind, geometry, std::move(caption)) {
  form.Add(*this);
}

Control* Form::Find(std::string_view name) const {
  for (Control* c : controls_)
    if (c->Name() == name) return c;
  return nullptr;
}

void Control::Notify(const Change& change) const {
  if (observer_) observer_->OnChanged(*this, change);
}

void Control::NotifyProperty(std::string_view property) const {
  Notify({Change::Kind::Property, 0, 0, property});
}

void Control::SetLeft(float v) {
  geometry_.left = v;
  NotifyProperty("Left");
}
void Control::SetTop(float v) {
  geometry_.top = v;
  NotifyProperty("Top");
}
void Control::SetWidth(float v) {
  geometry_.width = v;
  NotifyProperty("Width");
}
void Control::SetHeight(float v) {
  geometry_.height = v;
  NotifyProperty("Height");
}
void Control::SetCaption(std::string_view caption) {
  caption_ = caption;
  NotifyProperty("Caption");
}
void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  NotifyProperty("Visible");
}
void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  NotifyProperty("Enabled");
}
void Control::SetFont(Font font) {
  font_ = std::move(font);
  NotifyProperty("Font");
}
void Control::SetBackColor(OleColor c) {
  backColor_ = c;
  NotifyProperty("BackColor");
}
void Control::SetForeColor(OleColor c) {
  foreColor_ = c;
  NotifyProperty("ForeColor");
}
void Control::SetPicture(int width, int height) {
  pictureWidth_ = width;
  pictureHeight_ = height;
  NotifyProperty("Picture");
}

}  // namespace vx::forms
