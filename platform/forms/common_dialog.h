// The settings of a common file dialog used as a save dialog.
#pragma once

#include <string>

#include "platform/forms/control.h"
#include "platform/forms/form.h"

namespace vx::forms {

class CommonDialog : public Control {
 public:
  CommonDialog(std::string name, std::string defaultExt, std::string title, std::string filter)
      : Control(std::move(name), ControlKind::CommonDialog),
        defaultExt_(std::move(defaultExt)),
        title_(std::move(title)),
        filter_(std::move(filter)) {}
  // The same, declared as a child control of `form`.
  CommonDialog(Form& form, std::string name, std::string defaultExt, std::string title,
               std::string filter)
      : CommonDialog(std::move(name), std::move(defaultExt), std::move(title), std::move(filter)) {
    form.Add(*this);
  }

  const std::string& DefaultExt() const { return defaultExt_; }
  const std::string& DialogTitle() const { return title_; }
  const std::string& Filter() const { return filter_; }
  // `path` as the dialog returns it: with "." and the default extension added when its file
  // name has no dot and it is no folder (a desktop save dialog's rule); unchanged when empty.
  std::string WithDefaultExt(std::string path) const;
  // The file name the dialog returned last (empty after a cancel).
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string name) { fileName_ = std::move(name); }

 private:
  std::string defaultExt_;
  std::string title_;
  std::string filter_;
  std::string fileName_;
};

}  // namespace vx::forms
