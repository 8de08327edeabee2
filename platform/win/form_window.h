// A form's child controls as Win32 windows: the form models of platform/forms bound to USER32
// and comctl32 child windows inside one window of the form's own. Frames are borderless child
// windows holding their controls, labels are static controls, command buttons push buttons
// (drawn by the form when they are graphical or have a back colour of their own), text boxes
// edit controls (multi-line with a vertical scroll bar where the model says), list boxes list
// boxes holding each entry's data word, and list views virtual report views (ListViewWindow).
// Every window sits at its model's twip position and size at the screen's dpi, with the
// model's caption, font, colours, visibility and enabled state, and follows each change the
// models announce. The user's clicks, double clicks and key presses reach FormEvents; each
// window carries its control's name (kControlNameProperty) for programs that drive the form.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/text_box.h"
#include "platform/win/gdi_object.h"
#include "platform/win/list_view_window.h"
#include "platform/win/twips.h"
#include "platform/win/win32.h"

namespace vx::win {

// The window property holding a control window's name, as a global atom.
inline constexpr wchar_t kControlNameProperty[] = L"VXControlName";
// The name `window` carries (kControlNameProperty); empty when none.
std::wstring ControlNameOf(HWND window);

// What the user does to the form's windows.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  // A command button, a list box (after its ListIndex took the entry clicked) or a list view
  // (after the selection followed the mouse) was clicked.
  virtual void OnClick(forms::Control& control) = 0;
  // A list box entry was double-clicked.
  virtual void OnDblClick(forms::Control& control) = 0;
  // A key with character code `keyAscii` was pressed in `box`, whose model holds the text and
  // caret as they stand; true when a handler took it, false when the box is to receive the key
  // as it is.
  virtual bool OnKeyPress(forms::TextBox& box, int keyAscii) = 0;
  // The form's inner size changed to `width` x `height` twips.
  virtual void OnResize(float width, float height) = 0;
};

class FormWindow : private forms::ControlObserver {
 public:
  // The window of the form (child of `parent` at `rect` in its client pixels; with no parent a
  // hidden pop-up window, for drawing) and one child window per control of `controls` that has
  // one (menus and common dialogs have none). `backColor` is the form's own.
  FormWindow(const std::vector<forms::Control*>& controls, FormEvents& events, HWND parent,
             const RECT& rect, forms::OleColor backColor);
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // The form's window.
  HWND Handle() const { return root_; }
  // The dots per inch the twips are shown at (the screen's when the window was made).
  const Dpi& GetDpi() const { return dpi_; }
  // The window of `control`; nullptr for controls without one.
  HWND WindowOf(const forms::Control& control) const;
  // The point (x, y) of the form in twips, in screen coordinates.
  POINT TwipsToScreen(float x, float y) const;
  // Moves the form's window to `rect` (its parent's client pixels).
  void Move(const RECT& rect);
  // Writes the text and caret every edit control shows into its text box model (a multi-line
  // edit control does not announce text set from outside); run before each handler.
  void SyncTextBoxes();
  // Draws the form and its child windows as they are shown into `dc`, the form's top-left
  // corner at the origin of `dc`, one pixel a pixel.
  void Render(HDC dc) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void OnChanged(const forms::Control& control, const forms::Change& change) override;

  // Creates the window of `control` (and first its container's); nullptr when it has none.
  HWND Create(forms::Control& control);
  // Applies one property of the model to its window ("" applies all).
  void Apply(const forms::Control& control, HWND window, std::string_view property);
  void ApplyText(const forms::TextBox& box, HWND window);
  void ApplyList(const forms::Control& control, HWND window, const forms::Change& change);
  // Writes the edit control's text (when `text`) and caret into its model.
  void SyncFromEditor(forms::TextBox& box, HWND window, bool text);
  void OnCommand(HWND window, UINT code);
  bool OnDrawItem(const DRAWITEMSTRUCT& item);
  HBRUSH OnColor(HWND window, HDC dc);
  HFONT FontOf(const forms::Font& font);
  HBRUSH BrushOf(COLORREF color);
  // Whether a command button is drawn by the form: graphical, or with a back colour of its own.
  static bool OwnerDrawn(const forms::Control& control);
  void RenderWindow(HWND window, HDC dc, POINT origin) const;

  std::vector<forms::Control*> controls_;
  FormEvents& events_;
  Dpi dpi_;
  forms::OleColor backColor_;
  HWND root_ = nullptr;
  std::unordered_map<const forms::Control*, HWND> windows_;
  std::unordered_map<HWND, forms::Control*> controlOf_;
  std::unordered_map<HWND, std::unique_ptr<ListViewWindow>> listViews_;
  std::map<std::tuple<std::string, float, bool, bool, std::int16_t>, GdiObject<HFONT>> fonts_;
  std::unordered_map<COLORREF, GdiObject<HBRUSH>> brushes_;
  std::vector<ATOM> names_;  // the global atoms of the windows' names
  int syncing_ = 0;          // > 0 while a model change is written into a window
};

}  // namespace vx::win
