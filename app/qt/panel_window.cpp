#include "app/qt/panel_window.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>
#include <cmath>
#include <exception>

#include "app/qt/button_pictures.h"
#include "app/qt/form_style.h"
#include "app/qt/panel_extent.h"
#include "app/qt/result_table_view.h"
#include "app/qt/shown_text.h"
#include "app/qt/text_sync.h"
#include "platform/error.h"
#include "platform/forms/list_box.h"
#include "platform/forms/list_view.h"
#include "platform/forms/text_box.h"
#include "viewer/tree/attribute_text.h"

namespace vx::qt {

using forms::Change;
using forms::ControlKind;

namespace {

// The palette roles a kind of widget draws its background and text with.
std::pair<QPalette::ColorRole, QPalette::ColorRole> RolesOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::CommandButton:
      return {QPalette::Button, QPalette::ButtonText};
    case ControlKind::TextBox:
    case ControlKind::ListBox:
    case ControlKind::ListView:
      return {QPalette::Base, QPalette::Text};
    default:
      return {QPalette::Window, QPalette::WindowText};
  }
}

bool Is(std::string_view property, std::string_view name) {
  return property.empty() || property == name;
}

}  // namespace

PanelWindow::PanelWindow(VXSearch& panel, UiServices& ui, std::optional<double> dpi,
                         QWidget* parent)
    : QWidget(parent), panel_(panel), ui_(ui), dpi_(dpi.value_or(96)), fixedDpi_(dpi.has_value()) {
  if (!fixedDpi_ && screen()) dpi_ = screen()->logicalDotsPerInchX();
  setWindowTitle(QStringLiteral("Attribute Search"));
  setObjectName(QStringLiteral("PanelWindow"));
  setAutoFillBackground(true);
  for (forms::Control* c : panel_.Controls()) {
    controls_.push_back(c);
    QWidget* w = Create(*c);
    if (!w) continue;
    w->setObjectName(QString::fromStdString(c->Name()));
    widgets_[c] = w;
    controlOf_[w] = c;
  }
  for (forms::Control* c : controls_) {
    auto it = widgets_.find(c);
    if (it == widgets_.end()) continue;
    QWidget* parentWidget = this;
    if (c->Container()) {
      auto container = widgets_.find(c->Container());
      if (container != widgets_.end()) parentWidget = container->second;
    }
    it->second->setParent(parentWidget);
  }
  for (forms::Control* c : controls_) {
    auto it = widgets_.find(c);
    if (it == widgets_.end()) continue;
    Apply(*c, it->second, {});
    Connect(*c, it->second);
    c->SetObserver(this);
  }
  resize(DesignSize());
}

PanelWindow::~PanelWindow() {
  // The panel outlives its window: nothing may call back into the widgets.
  for (forms::Control* c : controls_)
    if (c->Observer() == this) c->SetObserver(nullptr);
}

QSize PanelWindow::DesignSize() const {
  return {TwipsToPixels(11190, dpi_), TwipsToPixels(8595, dpi_)};
}

namespace {

// Pixels for `twips` at `dpi`, rounded up: what a size of that many twips needs.
int PixelsHolding(double twips, double dpi) {
  return static_cast<int>(std::ceil(twips * dpi / kTwipsPerInch));
}

}  // namespace

QSize PanelWindow::MinimumSize() const {
  const TwipSize minimum = FormMinimum(panel_);
  return {PixelsHolding(minimum.width, dpi_), PixelsHolding(minimum.height, dpi_)};
}

int PanelWindow::WholeWidth() const {
  return PixelsHolding(FormWholeWidth(panel_), dpi_);
}

QWidget* PanelWindow::WidgetOf(std::string_view name) const {
  for (const auto& [control, widget] : widgets_)
    if (control->Name() == name) return widget;
  return nullptr;
}

QPoint PanelWindow::TwipsToGlobal(float x, float y) const {
  return mapToGlobal(QPoint(TwipsToPixels(x, dpi_), TwipsToPixels(y, dpi_)));
}

void PanelWindow::SetDpi(double dpi) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  for (forms::Control* c : controls_) {
    auto it = widgets_.find(c);
    if (it != widgets_.end()) Apply(*c, it->second, {});
  }
  updateGeometry();
  ResizePanel();
}

void PanelWindow::Run(const std::function<void()>& handler) {
  RunEventHandler(ui_, [&] {
    if (wrapper_)
      wrapper_(handler);
    else
      handler();
  });
  emit handlerRan();
}

QWidget* PanelWindow::Create(forms::Control& control) {
  switch (control.Kind()) {
    case ControlKind::Frame: {
      auto* frame = new QFrame(this);
      frame->setFrameShape(QFrame::NoFrame);
      frame->setAutoFillBackground(true);
      return frame;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      label->setAutoFillBackground(true);
      label->setAlignment(control.Centered() ? Qt::AlignHCenter | Qt::AlignTop
                                             : Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::CommandButton: {
      auto* button = new QPushButton(this);
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::TextBox:
      if (control.MultiLine()) {
        auto* edit = new QPlainTextEdit(this);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setTabChangesFocus(true);
        return edit;
      } else {
        return new QLineEdit(this);
      }
    case ControlKind::ListBox:
      return new QListWidget(this);
    case ControlKind::ListView:
      table_ = new ResultTableView(static_cast<forms::ListView&>(control), this);
      return table_;
    case ControlKind::Menu:
    case ControlKind::CommonDialog:
      return nullptr;
  }
  return nullptr;
}

void PanelWindow::Connect(forms::Control& control, QWidget* widget) {
  const std::string_view name = control.Name();
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    if (const PanelEventHandler click = ClickHandlerNamed(name))
      connect(button, &QPushButton::clicked, this, [this, click] { Run([&] { click(panel_); }); });
    return;
  }
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    auto& box = static_cast<forms::ListBox&>(control);
    const PanelEventHandler click = ClickHandlerNamed(name);
    const PanelEventHandler dblClick = DblClickHandlerNamed(name);
    list->viewport()->installEventFilter(this);
    connect(list, &QListWidget::currentRowChanged, this, [this, &box, click](int row) {
      if (syncing_) return;
      listClicked_ = true;
      Run([&] {
        box.SetListIndex(row < box.ListCount() ? row : -1);
        if (click) click(panel_);
      });
    });
    connect(list, &QListWidget::itemClicked, this, [this, click] {
      // A press on the entry already selected changes nothing but is a click all the same.
      if (!listClicked_ && click) Run([&] { click(panel_); });
      listClicked_ = false;
    });
    if (dblClick)
      connect(list, &QListWidget::itemDoubleClicked, this,
              [this, dblClick] { Run([&] { dblClick(panel_); }); });
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    connect(edit, &QLineEdit::textEdited, this,
            [this, &control, edit] { SyncFromEditor(control, edit, true); });
    connect(edit, &QLineEdit::cursorPositionChanged, this,
            [this, &control, edit] { SyncFromEditor(control, edit, false); });
    edit->installEventFilter(this);
    return;
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, &control, edit] { SyncFromEditor(control, edit, true); });
    connect(edit, &QPlainTextEdit::cursorPositionChanged, this,
            [this, &control, edit] { SyncFromEditor(control, edit, false); });
    edit->installEventFilter(this);
    return;
  }
  if (widget == table_) {
    // The field list says which columns hold numbers.
    for (const auto signal :
         {&ResultTableModel::columnsChanged, &ResultTableModel::rowsOrSelectionChanged})
      connect(&table_->Model(), signal, this,
              [this] { table_->Model().SetNumericColumns(NumericColumns()); });
    connect(table_, &ResultTableView::clickedRows, this, [this, name] {
      if (const PanelEventHandler click = ClickHandlerNamed(name))
        Run([&] { click(panel_); });
      else
        emit handlerRan();
    });
  }
}

std::vector<bool> PanelWindow::NumericColumns() const {
  const forms::ListView& list = panel_.ListView1;
  const forms::ListBox& fields = panel_.SearchAttribute;
  std::vector<bool> numeric(static_cast<std::size_t>(list.ColumnCount()));
  for (int c = 1; c <= list.ColumnCount(); ++c) {
    const std::string& header = list.ColumnText(c);
    // The position's columns hold numbers; a field's column its type code says.
    bool number = (c == 3 && header == "X") || (c == 4 && header == "Y");
    for (int i = 1; !number && i < fields.ListCount(); ++i)
      if (fields.List(i) == header)
        number =
            fields.ItemData(i) == viewer::kIntegerCode || fields.ItemData(i) == viewer::kRealCode;
    numeric[static_cast<std::size_t>(c - 1)] = number;
  }
  return numeric;
}

void PanelWindow::SyncFromEditor(forms::Control& control, QWidget* widget, bool text) {
  if (syncing_) return;
  auto& box = static_cast<forms::TextBox&>(control);
  QString shown;
  int position = 0;
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    shown = line->text();
    position = line->cursorPosition();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    shown = plain->toPlainText();
    position = plain->textCursor().position();
  }
  ++syncing_;
  if (text) box.SetText(ModelText(shown, box.MultiLine()));
  box.SetSelStart(ModelCaret(shown, position, box.MultiLine()));
  --syncing_;
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && qobject_cast<QListWidget*>(watched->parent()))
    listClicked_ = false;
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto found = controlOf_.find(watched);
  if (found == controlOf_.end()) return false;
  forms::Control& control = *found->second;
  const PanelKeyHandler handler = KeyPressHandlerNamed(control.Name());
  if (!handler) return false;
  const int keyAscii = KeyAsciiOf(static_cast<QKeyEvent&>(*event));
  if (keyAscii == 0) return false;
  // The handler sees the box as it stands, then the key reaches the box: Enter goes through
  // the model (which inserts the line break in a multi-line box), other keys to the editor.
  SyncFromEditor(control, static_cast<QWidget*>(watched), true);
  Run([&] { handler(panel_, keyAscii); });
  if (keyAscii != 13) return false;
  static_cast<forms::TextBox&>(control).ReceiveKey(13);
  return true;
}

bool PanelWindow::event(QEvent* event) {
  if (event->type() == QEvent::Show && !fixedDpi_ && windowHandle()) {
    connect(windowHandle(), &QWindow::screenChanged, this, &PanelWindow::OnScreenChanged,
            Qt::UniqueConnection);
  }
  return QWidget::event(event);
}

void PanelWindow::OnScreenChanged(QScreen* screen) {
  if (screen && !fixedDpi_) SetDpi(screen->logicalDotsPerInchX());
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizePanel();
}

void PanelWindow::ResizePanel() {
  const auto width = static_cast<float>(PixelsToTwips(this->width(), dpi_));
  const auto height = static_cast<float>(PixelsToTwips(this->height(), dpi_));
  Run([&] { panel_.Resize(width, height); });
}

void PanelWindow::OnChanged(const forms::Control& control, const Change& change) {
  auto it = widgets_.find(&control);
  if (it == widgets_.end()) return;
  QWidget* widget = it->second;
  if (change.kind != Change::Kind::Property) {
    if (widget == table_)
      table_->Model().Apply(change);
    else if (auto* list = qobject_cast<QListWidget*>(widget))
      ApplyList(control, list, change);
    return;
  }
  // Text written from the editor itself is already shown.
  if (change.property == "Text" && syncing_) return;
  Apply(control, widget, change.property);
}

void PanelWindow::Apply(const forms::Control& control, QWidget* widget, std::string_view property) {
  if (Is(property, "Left") || Is(property, "Top") || Is(property, "Width") ||
      Is(property, "Height"))
    widget->setGeometry(PixelRect(control.GetGeometry(), dpi_));
  if (Is(property, "Visible")) widget->setHidden(!control.Visible());
  if (Is(property, "Enabled")) widget->setEnabled(control.Enabled());
  if (Is(property, "Font")) widget->setFont(FontOf(control.GetFont(), dpi_));
  if (Is(property, "BackColor") || Is(property, "ForeColor")) ApplyColors(control, widget);
  if (Is(property, "Caption")) {
    if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(ShownText(control.Caption()));
    else if (auto* button = qobject_cast<QPushButton*>(widget))
      button->setText(control.Graphical() ? QString() : ShownText(control.Caption()));
  }
  if (Is(property, "Font") || Is(property, "Caption") || Is(property, "Width"))
    FitCaption(control, widget);
  if (Is(property, "Picture")) {
    if (auto* button = qobject_cast<QPushButton*>(widget); button && control.Graphical()) {
      const double scale = dpi_ / kDesignDpi;
      const QPixmap picture =
          control.Name() == "GetPoint1"
              ? PickPicture(control.PictureWidth(), control.PictureHeight(), scale)
              : AddPicture(control.PictureWidth(), control.PictureHeight(), scale);
      button->setIcon(QIcon(picture));
      button->setIconSize(picture.size());
      button->setText({});
    }
  }
  if (Is(property, "Text")) ApplyText(control, widget);
  if (property == "Focus") widget->setFocus(Qt::OtherFocusReason);
  if (property.empty() && widget == table_) table_->SetDpi(dpi_);
  if (property.empty())
    if (auto* list = qobject_cast<QListWidget*>(widget))
      ApplyList(control, list, {Change::Kind::Reset, 0, 0, {}});
}

int PanelWindow::CaptionRoom(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget))
    return label->contentsRect().width() - 2 * std::max(0, label->margin());
  if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
  }
  return widget.width();
}

void PanelWindow::FitCaption(const forms::Control& control, QWidget* widget) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(widget))
    text = label->text();
  else if (const auto* button = qobject_cast<const QPushButton*>(widget))
    text = button->text();
  else
    return;
  widget->setFont(FittedFont(FontOf(control.GetFont(), dpi_), text, CaptionRoom(*widget)));
}

void PanelWindow::ApplyColors(const forms::Control& control, QWidget* widget) {
  const auto [back, fore] = RolesOf(control.Kind());
  const QPalette base = QApplication::palette(widget);
  QPalette palette = widget->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, back, ColorOf(control.BackColor(), base));
    palette.setColor(group, fore, ColorOf(control.ForeColor(), base));
  }
  widget->setPalette(palette);
}

void PanelWindow::ApplyText(const forms::Control& control, QWidget* widget) {
  const auto* box = dynamic_cast<const forms::TextBox*>(&control);
  if (!box) return;
  const QString text = DisplayText(box->Text());
  const int caret = DisplayPosition(box->Text(), box->SelStart());
  ++syncing_;
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    if (line->text() != text) line->setText(text);
    line->setCursorPosition(caret);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    if (plain->toPlainText() != text) plain->setPlainText(text);
    QTextCursor cursor = plain->textCursor();
    cursor.setPosition(std::min<int>(caret, static_cast<int>(plain->toPlainText().size())));
    plain->setTextCursor(cursor);
  }
  --syncing_;
}

void PanelWindow::ApplyList(const forms::Control& control, QListWidget* list,
                            const Change& change) {
  const auto& box = static_cast<const forms::ListBox&>(control);
  ++syncing_;
  const auto first = static_cast<int>(change.first);
  const auto count = static_cast<int>(change.count);
  switch (change.kind) {
    case Change::Kind::RowsInserted:
      for (int i = 0; i < count && first + i < box.ListCount(); ++i)
        list->insertItem(first + i, QString::fromStdString(box.List(first + i)));
      break;
    case Change::Kind::RowsRemoved:
      for (int i = 0; i < count; ++i)
        delete list->takeItem(first);
      break;
    case Change::Kind::SelectionChanged:
      break;
    default:
      list->clear();
      for (int i = 0; i < box.ListCount(); ++i)
        list->addItem(QString::fromStdString(box.List(i)));
      break;
  }
  if (list->count() != box.ListCount()) {
    // Out of step (a change the model made without announcing it): rebuild.
    list->clear();
    for (int i = 0; i < box.ListCount(); ++i)
      list->addItem(QString::fromStdString(box.List(i)));
  }
  if (list->currentRow() != box.ListIndex()) list->setCurrentRow(box.ListIndex());
  --syncing_;
}

}  // namespace vx::qt
