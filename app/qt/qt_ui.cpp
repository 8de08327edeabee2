#include "app/qt/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <iostream>

#include "platform/forms/common_dialog.h"
#include "platform/forms/control.h"

namespace vx::qt {

QtUi::~QtUi() {
  if (waitCursor_) QApplication::restoreOverrideCursor();
}

void QtUi::SetPanelWindow(QWidget* window, TwipsToGlobal twipsToGlobal) {
  panelWindow_ = window;
  twipsToGlobal_ = std::move(twipsToGlobal);
}

int QtUi::MessageBox(std::string_view text, int buttons, std::string_view title) {
  const bool question = buttons == kMsgYesNo;
  const QString qtitle = title.empty() ? QApplication::applicationDisplayName()
                                       : QString::fromUtf8(title.data(), qsizetype(title.size()));
  const QString qtext = QString::fromUtf8(text.data(), qsizetype(text.size()));
  if (!interactive_) {
    std::cerr << "message: " << qtext.toStdString();
    if (!title.empty()) std::cerr << " [" << qtitle.toStdString() << "]";
    std::cerr << '\n';
    return question ? scriptedAnswer_ : kAnswerOk;
  }
  // Over the panel, unless a pick has minimized it: a box over a minimized window could stay
  // out of sight while it holds the application.
  QWidget* owner = panelWindow_ ? panelWindow_->window() : nullptr;
  if (owner && owner->isMinimized()) owner = QApplication::activeWindow();
  QMessageBox box(QMessageBox::NoIcon, qtitle, qtext, QMessageBox::NoButton, owner);
  box.setTextFormat(Qt::PlainText);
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
  if (!interactive_) return scriptedSavePath_;
  QFileDialog box(panelWindow_ ? panelWindow_->window() : nullptr,
                  QString::fromStdString(dialog.DialogTitle()));
  box.setAcceptMode(QFileDialog::AcceptSave);
  box.setFileMode(QFileDialog::AnyFile);
  box.setNameFilter(NameFilters(dialog.Filter()));
  box.setDefaultSuffix(QString::fromStdString(dialog.DefaultExt()));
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
