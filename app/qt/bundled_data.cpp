/*
 * Lists candidate paths relative to the executable's folder, so the QCoreApplication must exist
 * first; the lookup walks that same list.
 */
#include "app/qt/bundled_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vx::qt {

QStringList BundledDataPaths(const QString& file) {
  const QDir program(QCoreApplication::applicationDirPath());
  QStringList paths = {program.filePath(QStringLiteral("../share/vxsearch/") + file),
                       program.filePath(file)};
#ifdef VX_SOURCE_DATA_DIR
  // Comes last, so a copy beside the program wins over the source tree's.
  paths << QDir(QStringLiteral(VX_SOURCE_DATA_DIR)).filePath(file);
#endif
  return paths;
}

QString FindBundledFile(const QString& file) {
  for (const QString& path : BundledDataPaths(file))
    if (QFileInfo(path).isFile()) return QFileInfo(path).absoluteFilePath();
  return {};
}

}  // namespace vx::qt
