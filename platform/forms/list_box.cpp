#include "platform/forms/list_box.h"

#include "platform/error.h"

namespace vx::forms {

ListBox::ListBox(std::string name, Geometry geometry)
    : Control(std::move(name), ControlKind::ListBox, geometry) {
  SetBackColor(kSystemColor | 5);
  SetForeColor(kSystemColor | 8);
}

ListBox::ListBox(Form& form, std::string name, Geometry geometry)
    : ListBox(std::move(name), geometry) {
  form.Add(*this);
}

const ListBox::Entry& ListBox::At(int index) const {
  if (index < 0 || index >= ListCount()) Raise(err::kInvalidProcedureCall);
  return entries_[static_cast<std::size_t>(index)];
}

int ListBox::AddItem(std::string_view text) {
  entries_.push_back({std::string(text), 0});
  const int index = ListCount() - 1;
  Notify({Change::Kind::RowsInserted, index, 1, {}});
  return index;
}

void ListBox::RemoveItem(int index) {
  At(index);
  entries_.erase(entries_.begin() + index);
  if (listIndex_ == index)
    listIndex_ = -1;
  else if (listIndex_ > index)
    --listIndex_;
  Notify({Change::Kind::RowsRemoved, index, 1, {}});
}

void ListBox::Clear() {
  entries_.clear();
  listIndex_ = -1;
  Notify({Change::Kind::Reset, 0, 0, {}});
}

const std::string& ListBox::List(int index) const {
  return At(index).text;
}
std::int32_t ListBox::ItemData(int index) const {
  return At(index).data;
}

void ListBox::SetItemData(int index, std::int32_t data) {
  At(index);
  entries_[static_cast<std::size_t>(index)].data = data;
  Notify({Change::Kind::RowsChanged, index, 1, {}});
}

void ListBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) Raise(err::kInvalidPropertyValue);
  if (listIndex_ == index) return;
  listIndex_ = index;
  Notify({Change::Kind::SelectionChanged, index, 1, {}});
}

}  // namespace vx::forms
