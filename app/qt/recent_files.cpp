#include "app/qt/recent_files.h"

#include <QFileInfo>

namespace vx::qt {

namespace {
const QString kKey = QStringLiteral("files/recent");
const QString kFolderKey = QStringLiteral("files/lastFolder");
}  // namespace

QStringList RecentFiles(const QSettings& settings) {
  return settings.value(kKey).toStringList();
}

void AddRecentFile(QSettings& settings, const QString& path) {
  const QString file = QFileInfo(path).absoluteFilePath();
  QStringList files = RecentFiles(settings);
  files.removeAll(file);
  files.prepend(file);
  while (files.size() > kRecentFiles)
    files.removeLast();
  settings.setValue(kKey, files);
}

void ForgetRecentFile(QSettings& settings, const QString& path) {
  if (path.isEmpty()) {
    settings.remove(kKey);
    return;
  }
  QStringList files = RecentFiles(settings);
  files.removeAll(QFileInfo(path).absoluteFilePath());
  settings.setValue(kKey, files);
}

QString LastFolder(const QSettings& settings) {
  return settings.value(kFolderKey).toString();
}

void KeepLastFolder(QSettings& settings, const QString& path) {
  settings.setValue(kFolderKey, QFileInfo(path).absolutePath());
}

}  // namespace vx::qt
