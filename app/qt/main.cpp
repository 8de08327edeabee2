// vxviewer: the desktop viewer with the search panel beside its map.
#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/options/command_line.h"
#include "app/qt/display_check.h"
#include "app/qt/viewer_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Asked for the usage or the version, the viewer answers without a display (Qt's own
  // options, which the reading does not know, wait for the application).
  const vx::options::Reading reading =
      vx::options::ReadCommandLine(vx::options::Program::kViewer, args);
  if (reading.outcome == vx::options::Reading::Outcome::kHelp ||
      reading.outcome == vx::options::Reading::Outcome::kVersion)
    return *vx::options::Answer(vx::options::Program::kViewer, reading, std::cout, std::cerr);
  // Without a display Qt's start would abort the program.
  if (const auto missing =
          vx::qt::MissingDisplay(args, [](const char* name) { return std::getenv(name); })) {
    std::cerr << "vxviewer: " << *missing << '\n';
    return vx::qt::kExitNoDisplay;
  }
  std::optional<vx::qt::DisplayStartGuard> starting(std::in_place);
  QApplication app(argc, argv);
  starting.reset();
  QApplication::setApplicationName(QStringLiteral("vxviewer"));
  QApplication::setApplicationDisplayName(QStringLiteral("vxviewer"));
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(fusion);
  std::vector<std::string> remaining;
  const QStringList all = QApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i)
    remaining.push_back(all[i].toStdString());
  return vx::qt::RunViewer(remaining);
}
