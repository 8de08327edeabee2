// The panel's window as built from the form models: where each control lands at two dpis, what
// it shows (captions, fonts, colours, pictures), how the window follows the models (resizing,
// the operator frames, the query box's Enter), and the popup menu and message boxes.
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/qt/result_table_view.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

// Where a control's widget lies in the panel's window.
QRect InWindow(QWidget* w) {
  // Positions are taken relative to the window, because pos() would count from the parent frame:
  // AnyPart, two frames deep, would report 8, 8 at 96 dpi instead of 296, 40.
  return {w->mapTo(w->window(), QPoint(0, 0)), w->size()};
}

// Both rectangles are written out because twips are rounded to whole pixels separately at each
// dpi. NewSearch's left of 9490 is 632.67 pixels at 96 dpi and becomes 633, but 1265.33 at 192 dpi
// and becomes 1265, not twice 633.
struct Placement {
  // The control's name in the form, with its index in brackets where it has one.
  const char* name;
  QRect at96;   // 15 twips per pixel
  QRect at192;  // 7.5 twips per pixel
};

// The window opens at the design size, and the panel's resize then lays it out: Frame1 11090
// wide, ListView1 10990 x 5495, NewSearch at 9490 in Frame1, SelectFrame at top 8050 and
// OkCalncelFrame at 8005, 8050. Positions add up through the frames: AnyPart sits at 120, 120
// in TextFrame (4320, 480) in Frame1; PerformButton at 0, 120 in OkCalncelFrame.
constexpr Placement kPlacements[] = {
    {"Frame1", {0, 0, 739, 153}, {0, 0, 1479, 306}},
    {"FoundObjects", {4, 152, 152, 15}, {8, 304, 304, 30}},
    {"ListView1", {0, 168, 733, 366}, {0, 336, 1465, 733}},
    {"SearchAttribute", {0, 8, 225, 95}, {0, 16, 450, 190}},
    {"AnyPart", {296, 40, 89, 17}, {592, 80, 178, 34}},
    {"NewSearch", {633, 130, 100, 20}, {1265, 260, 200, 40}},
    {"Invert(2)", {176, 545, 81, 25}, {352, 1089, 162, 50}},
    {"PerformButton", {534, 545, 81, 25}, {1067, 1089, 162, 50}},
};

// The parameter is the dpi, which the test copies into the fixture's own dpi field for V() to
// build the viewer with.
class PanelGeometry : public ViewerTest, public ::testing::WithParamInterface<double> {};

TEST_P(PanelGeometry, ControlsSitAtTheirTwipsThroughTheirFrames) {
  dpi = GetParam();
  PanelAlone();
  ASSERT_EQ(V().PanelView().size(), V().PanelView().DesignSize());
  for (const Placement& p : kPlacements) {
    QWidget* w = Widget(p.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(InWindow(w), *dpi == 96 ? p.at96 : p.at192) << p.name << " at " << *dpi;
  }
  // Pictures and fonts scale with the dpi as well.
  auto* add = Widget<QPushButton>("FieldAdd");
  EXPECT_TRUE(add->text().isEmpty());
  EXPECT_FALSE(add->icon().isNull());
  EXPECT_EQ(add->iconSize(), *dpi == 96 ? QSize(22, 12) : QSize(44, 24));
  EXPECT_EQ(Widget<QPushButton>("GetPoint1")->iconSize(),
            *dpi == 96 ? QSize(21, 13) : QSize(42, 26));
  EXPECT_EQ(Widget("NewSearch")->font().pixelSize(), *dpi == 96 ? 11 : 22);
}

// With 1440 twips to the inch, 192 dpi gives 7.5 twips per pixel, so the second value also covers
// a fractional ratio.
INSTANTIATE_TEST_SUITE_P(Dpi, PanelGeometry, ::testing::Values(96.0, 192.0));

class CaptionWidths : public ViewerTest, public ::testing::WithParamInterface<double> {};

// Every caption of a label or button fits its box: the form's faces are drawn in a
// metric-compatible stand-in, and one a little wider than its box is condensed, never cut.
TEST_P(CaptionWidths, NoCaptionIsWiderThanItsBox) {
  dpi = GetParam();
  LoadSample();
  PanelAlone();
  // Counts of every width the count label shows.
  const std::vector<std::string> queries = {"[population] < 0", "[population] > 0"};
  for (const std::string& query : queries) {
    V().Panel().Query.SetText(query);
    QTest::mouseClick(Widget("NewSearch"), Qt::LeftButton);
    int captions = 0;
    for (const forms::Control* control : V().Panel().Controls()) {
      QWidget* w = V().PanelView().WidgetOf(control->Name());
      QString text;
      if (const auto* label = qobject_cast<QLabel*>(w))
        text = label->text();
      else if (const auto* button = qobject_cast<QPushButton*>(w))
        text = button->text();
      if (text.isEmpty()) continue;
      ++captions;
      EXPECT_EQ(QFontInfo(w->font()).family(), "Liberation Sans") << control->Name();
      EXPECT_LE(QFontMetricsF(w->font()).horizontalAdvance(text), PanelWindow::CaptionRoom(*w))
          << control->Name() << " \"" << text.toStdString() << "\" at " << *dpi << " dpi";
      // Condensed a little at most.
      EXPECT_GE(w->font().stretch(), 85) << control->Name();
    }
    EXPECT_GT(captions, 25);
  }
  EXPECT_EQ(Widget<QLabel>("FoundObjects")->text(), "2000 Objects selected");
}

INSTANTIATE_TEST_SUITE_P(Dpi, CaptionWidths, ::testing::Values(96.0, 144.0));

TEST_F(ViewerTest, CaptionsFontsAndColoursComeFromTheForm) {
  const struct {
    const char* name;
    const char* caption;
  } captions[] = {
      {"SelectAll(0)", "Select All"},
      {"ClearAll(1)", "Clear All"},
      {"PerformButton", "Perform >"},
      {"NewSearch", "Execute"},
      {"ClearQuery", "Clear Query"},
      {"Command1", ".."},
      {"AnyPart", "Contains"},
      {"Greater", ">"},
      {"Label2(2)", "String:"},
      {"Label1", "Click to select area from 3D:"},
      {"FoundObjects", "0 Objects Selected"},
  };
  for (const auto& c : captions) {
    QWidget* w = Widget(c.name);
    // Labels and push buttons keep their text in separate classes, hence the two casts. The second
    // result is used unchecked, so a row added to captions must name a label or a push button.
    const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                  : qobject_cast<QPushButton*>(w)->text();
    EXPECT_EQ(text.toStdString(), c.caption) << c.name;
  }
  const struct {
    const char* name;
    bool bold, underline;
    const char* family;
  } fonts[] = {
      {"NewSearch", true, false, "Arial"},      {"FoundObjects", true, true, "Arial"},
      {"Label2(3)", true, false, "Arial"},      {"ClearQuery", false, false, "MS Sans Serif"},
      {"Query", false, false, "MS Sans Serif"},
  };
  for (const auto& f : fonts) {
    const QFont font = Widget(f.name)->font();
    EXPECT_EQ(font.bold(), f.bold) << f.name;
    EXPECT_EQ(font.underline(), f.underline) << f.name;
    // families() gives the family that was asked for, not the one the platform found for it, so
    // the check does not need these fonts installed. value(0) yields an empty string if the list
    // is empty.
    EXPECT_EQ(font.families().value(0).toStdString(), f.family) << f.name;
    // pixelSize() is -1 for a font sized in points, so this also requires the fonts to be set in
    // pixels.
    EXPECT_EQ(font.pixelSize(), 11) << f.name;
  }
  // System colours are compared with the application's palette instead of fixed values, as they
  // differ between platforms and styles.
  const QPalette app = QApplication::palette();
  auto* count = Widget<QLabel>("FoundObjects");
  EXPECT_EQ(count->palette().color(QPalette::Window), QColor(255, 255, 192));
  EXPECT_EQ(count->palette().color(QPalette::WindowText), app.color(QPalette::WindowText));
  // The alignment holds horizontal and vertical flags together; the mask looks at the horizontal
  // one alone.
  EXPECT_TRUE(count->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(Widget("ClearQuery")->palette().color(QPalette::Button),
            app.color(QPalette::ToolTipBase));
  EXPECT_EQ(Widget("FieldAdd")->palette().color(QPalette::Button), app.color(QPalette::Dark));
  // The query box is the multi-line one, with its scroll bar.
  auto* query = Widget<QPlainTextEdit>("Query");
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // This menu entry has no widget. WidgetOf() is asked directly, because the fixture's Widget()
  // would itself record a failure on null.
  EXPECT_EQ(V().PanelView().WidgetOf("PerformMenu(1)"), nullptr);
}

TEST_F(ViewerTest, ResizingTheWindowRunsThePanelsLayout) {
  PanelAlone();
  V().PanelView().resize(1000, 700);  // 15000 x 10500 twips
  QCoreApplication::processEvents();
  EXPECT_EQ(V().Panel().OkCalncelFrame.Left(), 11815);
  EXPECT_EQ(V().Panel().SelectFrame.Top(), 9955);
  const struct {
    const char* name;
    QRect at;
  } cases[] = {
      {"ListView1", {0, 168, 987, 493}},       {"SelectFrame", {0, 664, 273, 33}},
      {"OkCalncelFrame", {788, 664, 209, 33}}, {"Query", {0, 107, 873, 44}},
      {"NewSearch", {887, 130, 100, 20}},      {"Frame1", {0, 0, 993, 153}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InWindow(Widget(c.name)), c.at) << c.name;
  // Below the minimum height nothing moves.
  V().PanelView().resize(1000, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(InWindow(Widget("SelectFrame")), QRect(0, 664, 273, 33));
}

TEST_F(ViewerTest, ClicksInTheFieldListShowTheOperatorsOfTheFieldsType) {
  LoadSample();
  PanelAlone();
  auto* list = Widget<QListWidget>("SearchAttribute");
  ASSERT_EQ(list->count(), 8);
  ASSERT_EQ(list->item(7)->text(), "population");
  // Entry 0 is the location, 2 a text field, 7 a number; the same entry twice is two clicks.
  const struct {
    int row;
    const char* visible;
  } clicks[] = {{0, "PivotFrame"},   {2, "TextFrame"},  {7, "NumericFrame"},
                {7, "NumericFrame"}, {0, "PivotFrame"}, {0, "PivotFrame"}};
  for (const auto& c : clicks) {
    list->scrollToItem(list->item(c.row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(c.row)).center());
    EXPECT_EQ(V().Panel().SearchAttribute.ListIndex(), c.row);
    for (const char* frame : {"TextFrame", "NumericFrame", "PivotFrame"})
      EXPECT_EQ(Widget(frame)->isVisibleTo(&V().PanelView()), std::string_view(frame) == c.visible)
          << frame << " after a click on entry " << c.row;
  }
  EXPECT_EQ(V().Panel().AreaMode, 1);
}

TEST_F(ViewerTest, EnterInTheQueryBoxRunsTheQueryThenBreaksTheLine) {
  LoadSample();
  PanelAlone();
  auto* query = Widget<QPlainTextEdit>("Query");
  query->setFocus();
  QTest::keyClicks(query, "[population] >= 5000000");
  EXPECT_EQ(V().Panel().Query.Text(), "[population] >= 5000000");
  EXPECT_EQ(V().Panel().FoundObjects.Caption(), "0 Objects Selected");
  QTest::keyClick(query, Qt::Key_Return);
  // The rows the query should select, read from the table itself.
  const forms::ListView& list = V().Panel().ListView1;
  int population = 0;
  for (int c = 1; c <= list.ColumnCount(); ++c)
    if (list.ColumnText(c) == "population") population = c;
  ASSERT_GT(population, 0);
  std::int64_t expected = 0;
  for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
    const bool big = std::stoll(std::string(list.Cell(r, population))) >= 5000000;
    expected += big;
    EXPECT_EQ(list.Selected(r), big) << "row " << r;
  }
  EXPECT_GT(expected, 0);
  EXPECT_EQ(Widget<QLabel>("FoundObjects")->text().toStdString(),
            std::to_string(expected) + " Objects selected");
  EXPECT_EQ(V().Panel().Query.Text(), "[population] >= 5000000\r\n");
  EXPECT_EQ(query->toPlainText(), "[population] >= 5000000\n");
  EXPECT_EQ(query->textCursor().position(), query->toPlainText().size());
  // Typing goes on after the line break, and the model follows.
  QTest::keyClicks(query, "x");
  EXPECT_EQ(V().Panel().Query.Text(), "[population] >= 5000000\r\nx");
}

TEST_F(ViewerTest, PerformPopsUpItsMenuAtTheButton) {
  PanelAlone();
  V().PanelView().move(0, 0);
  V().PanelView().resize(400, 240);  // 6000 x 3600 twips
  QCoreApplication::processEvents();
  // X = 1215 + (6000 - 3135 - 50) - 100, Y = (3600 - 495 - 50) - 1250, in twips.
  const QPoint expected = V().PanelView().mapToGlobal(QPoint(3930 / 15, 1805 / 15));
  QPoint shownAt;
  QStringList captions;
  QStringList disabled;
  OnNextShown<QMenu>([&](QMenu* menu) {
    shownAt = menu->pos();
    for (QAction* a : menu->actions()) {
      captions << a->text();
      if (!a->isEnabled()) disabled << a->text();
    }
    menu->close();
  });
  QTest::mouseClick(Widget("PerformButton"), Qt::LeftButton);
  EXPECT_EQ(shownAt, expected);
  EXPECT_EQ(captions, (QStringList{"Show Exclusive", "Hide Exclusive", "Group Selected",
                                   "Export ...", "Edit ...", "Edit Annotations ...", "Delete"}));
  EXPECT_EQ(disabled, QStringList{"Edit Annotations ..."});
}

TEST_F(ViewerTest, QuestionsAreYesNoBoxesWithYesAsDefault) {
  const struct {
    const char* how;
    std::function<void(QMessageBox*)> answer;
    int expected;
  } cases[] = {
      {"No clicked", [](QMessageBox* b) { b->button(QMessageBox::No)->click(); }, kAnswerNo},
      {"Enter", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, kAnswerYes},
      {"Escape", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, kAnswerNo},
  };
  for (const auto& c : cases) {
    QString title, text;
    // Starts as a value the test does not expect, so that NoIcon can only have come from the box.
    QMessageBox::Icon icon = QMessageBox::Critical;
    // The buttons belong to the box, so after it has been answered these two pointers are compared
    // by address and must not be dereferenced.
    QAbstractButton* yes = nullptr;
    QAbstractButton* defaultButton = nullptr;
    OnNextShown<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      yes = box->button(QMessageBox::Yes);
      defaultButton = box->defaultButton();
      // Comes last, since the answer closes the box whose properties are read above.
      c.answer(box);
    });
    const int answer = V().Ui().MessageBox("Are you sure you want to delete selected items ?",
                                           kMsgYesNo, "Delete Objects");
    // Enter presses the default button and gives Yes; Escape gives No, as that is the one button
    // with a rejecting role.
    EXPECT_EQ(answer, c.expected) << c.how;
    EXPECT_EQ(title, "Delete Objects");
    EXPECT_EQ(text, "Are you sure you want to delete selected items ?");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_NE(yes, nullptr);
    EXPECT_EQ(defaultButton, yes);
  }
}

TEST_F(ViewerTest, APanelMessageIsAnOkBoxAnsweredInTurn) {
  LoadSample();
  // The comparison lacks its right-hand side, so evaluating it fails. Setting the text runs
  // nothing yet; the click on NewSearch does.
  V().Panel().Query.SetText("[population] >");
  QStringList texts;
  // A named std::function, because the body hands itself to OnNextShown again. It is captured by
  // reference and stays in scope until the click has returned.
  std::function<void(QMessageBox*)> answer = [&](QMessageBox* box) {
    texts << box->text();
    EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
    EXPECT_EQ(box->button(QMessageBox::Yes), nullptr);
    box->button(QMessageBox::Ok)->click();
    // Armed again after the first box is clicked away, so the timer finds the second box and not
    // the first one twice. A third box would get no answer and would hold up the click.
    if (texts.size() == 1) OnNextShown<QMessageBox>(answer);
  };
  OnNextShown<QMessageBox>(answer);
  QTest::mouseClick(Widget("NewSearch"), Qt::LeftButton);
  // Stops before texts is indexed.
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0], "Syntax error in query string. Please make sure to enter valid query");
  // The second box shows how far the first row (Shanghai) had been rewritten.
  EXPECT_EQ(texts[1], "22315474 >");
}

TEST_F(ViewerTest, TheSaveDialogAddsTheSuffixAndAsksBeforeReplacing) {
  QTemporaryDir dir;
  const QString taken = dir.filePath("taken.shp");
  QFile(taken).open(QIODevice::WriteOnly);
  const struct {
    const char* typed;
    int replace;  // the answer to the question whether to replace; 0: none asked
    QString expected;
  } cases[] = {
      {"cities", 0, dir.filePath("cities.shp")},
      {"taken", QMessageBox::Yes, taken},
      {"taken", QMessageBox::No, QString()},
  };
  for (const auto& c : cases) {
    QString title, filter;
    bool asked = false;
    OnNextShown<QFileDialog>([&](QFileDialog* box) {
      title = box->windowTitle();
      filter = box->nameFilters().join(";;");
      EXPECT_EQ(box->acceptMode(), QFileDialog::AcceptSave);
      EXPECT_EQ(box->defaultSuffix(), "shp");
      box->setDirectory(dir.path());
      if (c.replace != 0) {
        OnNextShown<QMessageBox>([&](QMessageBox* question) {
          asked = true;
          question->button(static_cast<QMessageBox::StandardButton>(c.replace))->click();
          // After a No the dialog stays open: the user gives up.
          if (c.replace == QMessageBox::No) QTimer::singleShot(0, box, &QDialog::reject);
        });
      }
      // Typed into the name box as a user does: selectFile leaves the box alone while it has
      // the focus, which depends on whether the window manager has activated the dialog yet.
      auto* name = box->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(c.typed);
      static_cast<QDialog*>(box)->accept();
    });
    const std::string path = V().Ui().ShowSaveDialog(V().Panel().CommonDialog1);
    EXPECT_EQ(QString::fromStdString(path), c.expected) << c.typed;
    EXPECT_EQ(title, "Export Result");
    EXPECT_EQ(filter, "*.shp");
    EXPECT_EQ(asked, c.replace != 0) << c.typed;
  }
}

TEST_F(ViewerTest, TheHourglassIsTheApplicationsWaitCursor) {
  QtUi& ui = V().Ui();
  // Shapes in turn and whether the wait cursor is shown after each: set twice, it is taken
  // down by one default.
  const struct {
    int shape;
    bool waiting;
  } steps[] = {{kPointerHourglass, true}, {kPointerDefault, false}, {kPointerHourglass, true},
               {kPointerHourglass, true}, {kPointerDefault, false}, {kPointerDefault, false}};
  for (const auto& s : steps) {
    ui.SetMousePointer(s.shape);
    // The shape last set is reported even where the override cursor did not change, as after the
    // second hourglass in a row.
    EXPECT_EQ(ui.MousePointer(), s.shape);
    // overrideCursor() is the top of a stack, null when the stack is empty. Pushing for both
    // hourglasses in a row would leave one behind after the first default.
    const QCursor* shown = QApplication::overrideCursor();
    EXPECT_EQ(shown != nullptr, s.waiting) << "after shape " << s.shape;
    if (shown) {
      EXPECT_EQ(shown->shape(), Qt::WaitCursor);
    }
  }
  // Assigning a layer shows it while the rows come in, and takes it down after.
  std::optional<Qt::CursorShape> whileLoading;
  // Connected before LoadSample(), which assigns the layer. If no signal came, whileLoading would
  // stay empty and the comparison with WaitCursor would fail too.
  QObject::connect(&V().PanelView().Table().Model(), &ResultTableModel::rowsOrSelectionChanged,
                   [&] {
                     if (const QCursor* c = QApplication::overrideCursor())
                       whileLoading = c->shape();
                   });
  LoadSample();
  EXPECT_EQ(whileLoading, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ViewerTest, APickPutsThePanelOutOfTheWayOnlyWhereItCoversTheMapAndMessagesStayInSight) {
  V().Show();
  QCoreApplication::processEvents();
  QDockWidget& dock = V().Main().PanelDock();
  PanelWindow& panel = V().PanelView();
  const struct {
    const char* placement;
    std::function<void()> place;
    bool hiddenDuringPick;  // the panel is out of sight while the pick goes on
  } cases[] = {
      {"docked", [] {}, false},
      {"floating", [&] { dock.setFloating(true); }, true},
      {"a window of its own", [&] { PanelAlone(); }, true},
  };
  for (const auto& c : cases) {
    c.place();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel.isVisible()) << c.placement;
    V().Ui().ShowPanelWindow(kShowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(!panel.isVisible() || panel.window()->isMinimized(), c.hiddenDuringPick)
        << c.placement;
    EXPECT_TRUE(V().Main().isVisible() && !V().Main().isMinimized()) << c.placement;
    // A message meanwhile is over a window in sight, never over the panel out of the way.
    QWidget* owner = nullptr;
    OnNextShown<QMessageBox>([&](QMessageBox* box) {
      owner = box->parentWidget();
      box->button(QMessageBox::Ok)->click();
    });
    V().Ui().MessageBox("Type mismatch", kMsgOkOnly, {});
    if (owner) {
      EXPECT_TRUE(owner->isVisible() && !owner->isMinimized()) << c.placement;
    }
    if (c.hiddenDuringPick) {
      EXPECT_NE(owner, panel.window()) << c.placement;
    }
    V().Ui().ShowPanelWindow(kShowNormal);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isVisible() && !panel.window()->isMinimized()) << c.placement;
  }
}

}  // namespace
}  // namespace vx::qt::testing
