// vxviewer: the desktop viewer with the search panel beside its map.
#include <QApplication>
#include <QStyleFactory>
#include <iostream>
#include <string>

#include "app/qt/viewer_program.h"

int main(int argc, char** argv) {
  // Asked for the usage, it is there without a display too (Qt's own options, which the
  // parse would not know, wait for the application).
  std::string error;
  if (!vx::qt::ParseViewerOptions({argv + 1, argv + argc}, error) && error.empty()) {
    std::cerr << vx::qt::kViewerUsage;
    return vx::qt::kExitUsage;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vxviewer"));
  QApplication::setApplicationDisplayName(QStringLiteral("vxviewer"));
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(fusion);
  std::vector<std::string> args;
  const QStringList all = QApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i)
    args.push_back(all[i].toStdString());
  return vx::qt::RunViewer(args);
}
