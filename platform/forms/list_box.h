// A list box: entries with a display text and a 32-bit data word, and the selected index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/form.h"

namespace vx::forms {

class ListBox : public Control {
 public:
  ListBox(std::string name, Geometry geometry);
  // The same, declared as a child control of `form`.
  ListBox(Form& form, std::string name, Geometry geometry);

  // Number of entries.
  int ListCount() const { return static_cast<int>(entries_.size()); }
  // Appends an entry; returns its index.
  int AddItem(std::string_view text);
  // Removes entry `index` (error 5 when out of range).
  void RemoveItem(int index);
  // Removes every entry.
  void Clear();
  // Text and data word of entry `index` (error 5 when out of range).
  const std::string& List(int index) const;
  std::int32_t ItemData(int index) const;
  void SetItemData(int index, std::int32_t data);
  // The selected index; -1 for none.
  int ListIndex() const { return listIndex_; }
  // Selects `index` (-1 for none; error 380 outside -1 .. ListCount - 1).
  void SetListIndex(int index);

 private:
  struct Entry {
    std::string text;
    std::int32_t data = 0;
  };
  const Entry& At(int index) const;
  std::vector<Entry> entries_;
  int listIndex_ = -1;
};

}  // namespace vx::forms
