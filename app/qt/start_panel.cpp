#include "app/qt/start_panel.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/qt/bundled_data.h"
#include "app/qt/recent_files.h"

namespace vx::qt {

StartPanel::StartPanel(QWidget* map) : QFrame(map), entries_(new QVBoxLayout) {
  setObjectName(QStringLiteral("StartPanel"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 18, 24, 18);
  layout->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("Nothing is open yet"), this);
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.25);
  title->setFont(bold);
  layout->addWidget(title);
  layout->addLayout(entries_);
  auto* hint = new QLabel(QStringLiteral("Or drop a dataset on the map."), this);
  hint->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(hint);
  map->installEventFilter(this);
  hide();
}

void StartPanel::Fill(const QString& sample, const QStringList& recent) {
  while (QLayoutItem* item = entries_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto add = [this](const QString& text, const QString& name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setMinimumWidth(button->sizeHint().width() + 16);
    entries_->addWidget(button);
    return button;
  };
  if (!sample.isEmpty()) {
    QPushButton* open = add(QString::fromLatin1(kSampleCaption), QStringLiteral("OpenSample"));
    open->setToolTip(sample);
    connect(open, &QPushButton::clicked, this, [this, sample] { emit openFile(sample); });
  }
  connect(add(QStringLiteral("Open a File..."), QStringLiteral("OpenDialog")),
          &QPushButton::clicked, this, &StartPanel::openDialog);
  if (!recent.isEmpty()) {
    auto* heading = new QLabel(QStringLiteral("Recent files:"), this);
    entries_->addSpacing(6);
    entries_->addWidget(heading);
  }
  for (int i = 0; i < std::min<int>(kStartRecentFiles, static_cast<int>(recent.size())); ++i) {
    const QString path = recent[i];
    QPushButton* file = add(RecentName(path), QStringLiteral("Recent%1").arg(i + 1));
    file->setFlat(true);
    file->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
    file->setToolTip(path);
    connect(file, &QPushButton::clicked, this, [this, path] { emit openFile(path); });
  }
  adjustSize();
  Centre();
}

bool StartPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) Centre();
  return QFrame::eventFilter(watched, event);
}

void StartPanel::Centre() {
  if (const auto* map = parentWidget())
    move((map->width() - width()) / 2, (map->height() - height()) / 2);
}

}  // namespace vx::qt
