// vxviewer: the desktop viewer with the search panel beside its map.
#include <QApplication>
#include <QStyleFactory>

#include "app/qt/viewer_program.h"

int main(int argc, char** argv) {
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
