// File > Open Recent: the files (and database tables) opened last, most recent first, and the
// folder a file was last opened or chosen from, kept in the viewer's settings. A database source
// is kept without its passwords (viewer/database_source.h).
#pragma once

#include <QSettings>
#include <QStringList>

namespace vx::qt {

// Files remembered at most.
inline constexpr int kRecentFiles = 10;

// The files remembered in `settings`, most recent first.
QStringList RecentFiles(const QSettings& settings);
// Puts `path` (a file made absolute, a database source without its passwords) first, dropping
// an earlier entry of the same source and what goes beyond kRecentFiles.
void AddRecentFile(QSettings& settings, const QString& path);
// Forgets `path`, or every file when `path` is empty.
void ForgetRecentFile(QSettings& settings, const QString& path = {});

// The folder a file was last opened or chosen from; empty when none is kept.
QString LastFolder(const QSettings& settings);
// Keeps the folder of file `path` as the last one (a database source has none).
void KeepLastFolder(QSettings& settings, const QString& path);

// What a menu shows of a recent entry: a file's name, a database table's title.
QString RecentName(const QString& path);
// What a tooltip or the status bar shows of a source: the source with its passwords masked.
QString ShownSource(const QString& path);

}  // namespace vx::qt
