// The panel in a window of its own, built from the form models: one widget per child control
// at its twip position and size (15 twips per pixel at 96 dpi, following the screen's dpi), with
// its caption, font, colours and picture. The window follows every change the models announce,
// and widget events run the panel's handlers; resizing the window runs the panel's resize, which
// lays the form out again down to its minimum (see panel_extent.h).
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "control/event_handlers.h"
#include "control/vxsearch.h"
#include "platform/forms/control.h"
#include "platform/ui.h"

class QListWidget;
class QScreen;

namespace vx::qt {

class ResultTableView;

class PanelWindow : public QWidget, private forms::ControlObserver {
  Q_OBJECT

 public:
  // Binds every child control of `panel`; errors a handler lets out are shown through `ui`.
  // `dpi` fixes the dpi (tests); by default the screen's is used.
  PanelWindow(VXSearch& panel, UiServices& ui, std::optional<double> dpi = std::nullopt,
              QWidget* parent = nullptr);
  ~PanelWindow() override;

  // The dpi the twips are shown at.
  double Dpi() const { return dpi_; }
  // Shows the panel at another dpi: every control is placed and its font sized again.
  void SetDpi(double dpi);
  // The widget of the child control named `name` ("Query", "SelectAll(0)"); nullptr for controls
  // without one (menus, the common dialog) and unknown names.
  QWidget* WidgetOf(std::string_view name) const;
  // The result table.
  ResultTableView& Table() const { return *table_; }
  // The screen position of the point (x, y) in panel twips.
  QPoint TwipsToGlobal(float x, float y) const;
  // The panel's size in pixels at the design size (11190 x 8595 twips).
  QSize DesignSize() const;
  // The form's minimum in pixels (FormMinimum): what a scroll area around the panel keeps it
  // at, at least.
  QSize MinimumSize() const;
  // The least width in pixels at which every control of the query composer is whole
  // (FormWholeWidth).
  int WholeWidth() const;
  QSize sizeHint() const override { return DesignSize(); }
  QSize minimumSizeHint() const override { return MinimumSize(); }
  // Runs a panel handler; a run-time error it lets out is shown as a message box.
  void Run(const std::function<void()>& handler);
  // What every handler runs inside (the viewer makes each one step of its undo journal).
  using RunWrapper = std::function<void(const std::function<void()>& handler)>;
  void SetRunWrapper(RunWrapper wrapper) { wrapper_ = std::move(wrapper); }
  // The pixels a label's or a button's caption has across: the label's width, a button's
  // contents inside its frame.
  static int CaptionRoom(const QWidget& widget);

 signals:
  // A handler has run (the viewer redraws what it changed).
  void handlerRan();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void OnChanged(const forms::Control& control, const forms::Change& change) override;
  // The window moved to another screen: its dpi is followed.
  void OnScreenChanged(QScreen* screen);

  // Creates the widget of one control (none for menus and the common dialog).
  QWidget* Create(forms::Control& control);
  // Connects the widget's events to the panel's handlers.
  void Connect(forms::Control& control, QWidget* widget);
  // Applies one property of the model to its widget ("" applies all).
  void Apply(const forms::Control& control, QWidget* widget, std::string_view property);
  void ApplyColors(const forms::Control& control, QWidget* widget);
  // Gives a label's or button's caption the control's font, condensed if it would not fit.
  void FitCaption(const forms::Control& control, QWidget* widget);
  void ApplyText(const forms::Control& control, QWidget* widget);
  void ApplyList(const forms::Control& control, QListWidget* list, const forms::Change& change);
  // Writes an editor's text and caret into its text box model.
  void SyncFromEditor(forms::Control& control, QWidget* widget, bool text);
  // The panel's size in twips after a resize of the window.
  void ResizePanel();
  // Which columns of the result table hold numbers: X and Y, and the fields the field list
  // gives an integer or real type code.
  std::vector<bool> NumericColumns() const;

  VXSearch& panel_;
  UiServices& ui_;
  double dpi_;
  bool fixedDpi_;
  std::vector<forms::Control*> controls_;
  std::unordered_map<const forms::Control*, QWidget*> widgets_;
  std::unordered_map<const QObject*, forms::Control*> controlOf_;
  ResultTableView* table_ = nullptr;
  RunWrapper wrapper_;
  int syncing_ = 0;           // > 0 while a model change is written into a widget
  bool listClicked_ = false;  // the field list's current press already ran its click
};

}  // namespace vx::qt
