/*
 * Keeps the recent list and the last folder as two independent settings values. Adding and
 * forgetting both pass the path through Entry, so the same source compares equal however it was
 * written. The stored list is read, changed and written back whole on each call.
 */
#include "app/qt/recent_files.h"

#include <QFileInfo>

#include "viewer/import/database_source.h"

namespace vx::qt {

namespace {
const QString kKey = QStringLiteral("files/recent");
const QString kFolderKey = QStringLiteral("files/lastFolder");

// The entry kept for `path`.
QString Entry(const QString& path) {
  const std::string source = path.toStdString();
  // A database source is not a file path, so it must not reach QFileInfo, which would prefix the
  // current directory.
  if (viewer::IsDatabaseSource(source))
    return QString::fromStdString(viewer::WithoutPasswords(source));
  return QFileInfo(path).absoluteFilePath();
}
}  // namespace

QStringList RecentFiles(const QSettings& settings) {
  // A missing key gives an empty list.
  return settings.value(kKey).toStringList();
}

void AddRecentFile(QSettings& settings, const QString& path) {
  const QString file = Entry(path);
  QStringList files = RecentFiles(settings);
  // Removing before prepending moves a reopened file to the front instead of listing it twice, and
  // a full list of ten then loses nothing.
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
  files.removeAll(Entry(path));
  settings.setValue(kKey, files);
}

QString LastFolder(const QSettings& settings) {
  return settings.value(kFolderKey).toString();
}

void KeepLastFolder(QSettings& settings, const QString& path) {
  // A database source leaves the previously kept folder in place.
  if (viewer::IsDatabaseSource(path.toStdString())) return;
  settings.setValue(kFolderKey, QFileInfo(path).absolutePath());
}

QString RecentName(const QString& path) {
  const std::string source = path.toStdString();
  if (viewer::IsDatabaseSource(source))
    return QString::fromStdString(viewer::DatabaseSourceTitle(source));
  return QFileInfo(path).fileName();
}

QString ShownSource(const QString& path) {
  return QString::fromStdString(viewer::MaskPasswords(path.toStdString()));
}

}  // namespace vx::qt
