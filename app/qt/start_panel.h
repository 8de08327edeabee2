// What the empty map offers: the bundled sample, File > Open and the files opened last, in a
// panel centred on the map. The main window shows it while the tree holds nothing.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QVBoxLayout;

namespace vx::qt {

// Recent files the panel lists at most.
inline constexpr int kStartRecentFiles = 5;

class StartPanel : public QFrame {
  Q_OBJECT

 public:
  // A panel over `map`, hidden until shown.
  explicit StartPanel(QWidget* map);

  // Offers the sample at `sample` (none when empty) and the files `recent` (most recent
  // first; the first kStartRecentFiles of them).
  void Fill(const QString& sample, const QStringList& recent);

 signals:
  // The user chose a file to open: the sample or a recent one.
  void openFile(const QString& path);
  // The user chose File > Open.
  void openDialog();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Centres the panel on the map.
  void Centre();

  QVBoxLayout* entries_;  // the buttons, rebuilt by Fill
};

}  // namespace vx::qt
