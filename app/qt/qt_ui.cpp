#include "app/qt/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <iostream>

#include "app/qt/shown_text.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/control.h"

namespace vx::qt {

QtUi::~QtUi() {
  if (waitCursor_) QApplication::restoreOverrideCursor();
}

void QtUi::SetPanelWindow(QWidget* window, TwipsToGlobal twipsToGlobal, ShowCommand show) {
  panelWindow_ = window;
  twipsToGlobal_ = std::move(twipsToGlobal);
  show_ = std::move(show);
}

MessageLayout LayOutMessage(std::string_view text) {
  // Only what may be shown is converted: a text of megabytes is never laid out whole.
  const QString shown = ShownText(text, kDetailCharacters);
  bool longWord = false;
  qsizetype run = 0;
  for (const QChar c : shown) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > kLongestWord) {
      longWord = true;
      break;
    }
  }
  if (shown.size() <= kLongMessage && !longWord) return {shown, {}};
  QString first = shown.section(QLatin1Char('\n'), 0, 0, QString::SectionSkipEmpty);
  if (first.endsWith(QLatin1Char('\r'))) first.chop(1);
  if (first.size() > kSummaryCharacters) first = first.left(kSummaryCharacters) + QChar(0x2026);
  return {first, shown};
}

int QtUi::MessageBox(std::string_view text, int buttons, std::string_view title) {
  const bool question = buttons == kMsgYesNo;
  if ((buttons & 0xF) == kMsgOkOnly) ++failureBoxes_;
  const QString qtitle = title.empty() ? QApplication::applicationDisplayName()
                                       : QString::fromUtf8(title.data(), qsizetype(title.size()));
  if (!interactive_) {
    std::cerr << "message: " << text;
    if (!title.empty()) std::cerr << " [" << title << "]";
    std::cerr << '\n';
    return question ? scriptedAnswer_ : kAnswerOk;
  }
  // Over the panel's window, unless a pick has put it out of sight: a box over a minimized or
  // hidden window could stay out of sight while it holds the application.
  const auto inSight = [](QWidget* w) { return w && w->isVisible() && !w->isMinimized(); };
  QWidget* owner = panelWindow_ ? panelWindow_->window() : nullptr;
  if (!inSight(owner))
    owner = inSight(QApplication::activeWindow()) ? QApplication::activeWindow() : nullptr;
  const MessageLayout layout = LayOutMessage(text);
  QMessageBox box(QMessageBox::NoIcon, qtitle, layout.text, QMessageBox::NoButton, owner);
  box.setTextFormat(Qt::PlainText);
  // The whole text, selectable and scrolled, for a text too long for the box itself.
  if (!layout.details.isEmpty()) box.setDetailedText(layout.details);
  if (question) {
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    box.setDefaultButton(yes);
    // Closing the box is the safe answer.
    box.setEscapeButton(no);
  } else {
    box.setDefaultButton(box.addButton(QMessageBox::Ok));
  }
  box.exec();
  if (!question) return kAnswerOk;
  return box.clickedButton() == box.button(QMessageBox::Yes) ? kAnswerYes : kAnswerNo;
}

void QtUi::SetMousePointer(int shape) {
  pointer_ = shape;
  const bool wait = shape == kPointerHourglass;
  if (wait && !waitCursor_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
  } else if (!wait && waitCursor_) {
    QApplication::restoreOverrideCursor();
    waitCursor_ = false;
  }
}

void QtUi::ShowPanelWindow(int command) {
  if (show_) return show_(command);
  if (!panelWindow_) return;
  QWidget* window = panelWindow_->window();
  if (command == kShowMinimized) {
    window->showMinimized();
  } else if (command == kShowNormal) {
    window->showNormal();
    window->raise();
    window->activateWindow();
  }
}

QString NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  if (parts.size() < 2) return QString::fromStdString(filter);
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(';', ' ') +
                   QLatin1Char(')');
  return filters.join(QStringLiteral(";;"));
}

std::string QtUi::ShowSaveDialog(const forms::CommonDialog& dialog) {
  if (!interactive_) return dialog.WithDefaultExt(scriptedSavePath_);
  QFileDialog box(panelWindow_ ? panelWindow_->window() : nullptr,
                  QString::fromStdString(dialog.DialogTitle()));
  box.setAcceptMode(QFileDialog::AcceptSave);
  box.setFileMode(QFileDialog::AnyFile);
  box.setNameFilter(NameFilters(dialog.Filter()));
  box.setDefaultSuffix(QString::fromStdString(dialog.DefaultExt()));
  if (const QString folder = saveFolder_ ? saveFolder_() : QString(); !folder.isEmpty())
    box.setDirectory(folder);
  // Replacing an existing file is asked first (QFileDialog's confirmation stays on).
  box.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return {};
  return box.selectedFiles().constFirst().toStdString();
}

int QtUi::PopupMenu(const std::vector<const forms::Control*>& entries, float x, float y) {
  if (!interactive_) return -1;
  QMenu menu(panelWindow_);
  std::vector<const QAction*> actions(entries.size(), nullptr);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const forms::Control* e = entries[i];
    if (!e->Visible()) continue;
    QAction* a = menu.addAction(QString::fromStdString(e->Caption()));
    a->setEnabled(e->Enabled());
    actions[i] = a;
  }
  const QPoint at = twipsToGlobal_ ? twipsToGlobal_(x, y) : QCursor::pos();
  const QAction* chosen = menu.exec(at);
  if (!chosen) return -1;
  for (std::size_t i = 0; i < actions.size(); ++i)
    if (actions[i] == chosen) return static_cast<int>(i);
  return -1;
}

}  // namespace vx::qt
