// File > Open Recent: the files opened last, most recent first, and the folder a file was last
// opened or chosen from, kept in the viewer's settings.
#pragma once

#include <QSettings>
#include <QStringList>

namespace vx::qt {

// Files remembered at most.
inline constexpr int kRecentFiles = 10;

// The files remembered in `settings`, most recent first.
QStringList RecentFiles(const QSettings& settings);
// Puts `path` (made absolute) first, dropping an earlier entry of the same file and what goes
// beyond kRecentFiles.
void AddRecentFile(QSettings& settings, const QString& path);
// Forgets `path`, or every file when `path` is empty.
void ForgetRecentFile(QSettings& settings, const QString& path = {});

// The folder a file was last opened or chosen from; empty when none is kept.
QString LastFolder(const QSettings& settings);
// Keeps the folder of file `path` as the last one.
void KeepLastFolder(QSettings& settings, const QString& path);

}  // namespace vx::qt
