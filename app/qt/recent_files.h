// File > Open Recent: the files opened last, most recent first, kept in the viewer's settings.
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

}  // namespace vx::qt
