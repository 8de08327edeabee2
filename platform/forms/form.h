// The set of child controls a form declares, in declaration order: each control constructed
// with a form adds itself, so a front end or a script finds every control without a second list.
#pragma once

#include <string_view>
#include <vector>

namespace vx::forms {

class Control;

class Form {
 public:
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Adds `control` at the end (controls call this from their constructor).
  void Add(Control& control) { controls_.push_back(&control); }
  // Every control, in declaration order.
  const std::vector<Control*>& Controls() const { return controls_; }
  // The control declared under `name` ("Query", "SelectAll(0)"); nullptr when none.
  Control* Find(std::string_view name) const;

 private:
  std::vector<Control*> controls_;
};

}  // namespace vx::forms
