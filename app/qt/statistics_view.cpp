#include "app/qt/statistics_view.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>

#include "app/qt/deferred_refresh.h"
#include "app/qt/field_values.h"
#include "app/qt/histogram_view.h"
#include "app/qt/shown_text.h"
#include "platform/variant.h"
#include "viewer/tree/attribute_text.h"

namespace vx::qt {

namespace {

// The first columns of the table: X and Y, where the features' position is.
constexpr int kXColumn = 3;
constexpr int kYColumn = 4;

// The margins around the view's contents, in pixels.
constexpr int kMargin = 4;
// The characters of a field's name the field chooser shows at least (a longer name is cut).
constexpr int kFieldCharacters = 6;
// The digits a figure has room for at least; a longer one is cut in the middle where the view
// is narrower than it needs, its tooltip whole.
constexpr int kLeastDigits = 9;

// A figure: right-aligned, as wide as its text where there is room, else cut in its middle.
class FigureLabel : public QLabel {
 public:
  explicit FigureLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  QSize minimumSizeHint() const override {
    return {fontMetrics().horizontalAdvance(QString(kLeastDigits, QLatin1Char('0'))),
            QLabel::minimumSizeHint().height()};
  }
  // Whether the text shows whole.
  bool Whole() const { return fontMetrics().horizontalAdvance(text()) <= contentsRect().width(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
  }
};

}  // namespace

const std::array<const char*, StatisticsView::kFigures> StatisticsView::kFigureNames = {
    "Count", "Empty", "Min", "Max", "Mean", "Median", "Sum"};

StatisticsView::StatisticsView(VXSearch& panel, QWidget* parent)
    : QWidget(parent),
      panel_(panel),
      layout_(new QBoxLayout(QBoxLayout::TopToBottom, this)),
      field_(new QComboBox(this)),
      histogram_(new HistogramView(this)) {
  setObjectName(QStringLiteral("Statistics"));
  // The first numeric field is shown once the view is.
  refresh_ = new DeferredRefresh(*this, [this] { Refresh(); });
  refresh_->Request();
  field_->setObjectName(QStringLiteral("StatisticsField"));
  field_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  field_->setMinimumContentsLength(kFieldCharacters);
  field_->setPlaceholderText(QStringLiteral("No numeric field"));
  connect(field_, &QComboBox::activated, this, [this](int index) {
    wanted_ = field_->itemData(index).toInt();
    Refresh();
  });
  auto* grid = figuresLayout_ = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(0);
  grid->addWidget(field_, 0, 0);
  const char* const heads[] = {"Selected", "Layer"};
  for (int c = 0; c < 2; ++c) {
    auto* head = new QLabel(QString::fromLatin1(heads[c]), this);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(head, 0, c + 1);
  }
  for (int f = 0; f < kFigures; ++f) {
    grid->addWidget(
        new QLabel(QString::fromLatin1(kFigureNames[static_cast<std::size_t>(f)]), this), f + 1, 0);
    for (int c = 0; c < 2; ++c) {
      auto* value = new FigureLabel(this);
      value->setObjectName(QStringLiteral("%1%2").arg(
          QString::fromLatin1(kFigureNames[static_cast<std::size_t>(f)]),
          c == 0 ? QStringLiteral("Selected") : QStringLiteral("Layer")));
      grid->addWidget(value, f + 1, c + 1);
      figures_[static_cast<std::size_t>(f)][static_cast<std::size_t>(c)] = value;
    }
  }
  auto* figures = new QVBoxLayout;
  figures->addLayout(grid);
  figures->addStretch(1);
  // The view may be smaller than the figures and the histogram together: resizeEvent places
  // the histogram where there is room for it.
  layout_->setSizeConstraint(QLayout::SetNoConstraint);
  layout_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout_->addLayout(figures);
  layout_->addWidget(histogram_, 1);
}

QSize StatisticsView::minimumSizeHint() const {
  return figuresLayout_->minimumSize() + QSize(2 * kMargin, 2 * kMargin);
}

QSize StatisticsView::sizeHint() const {
  const QSize figures = minimumSizeHint();
  return {figures.width() + histogram_->sizeHint().width(), figures.height()};
}

int StatisticsView::Column() const {
  return field_->currentIndex() < 0 ? 0 : field_->currentData().toInt();
}

void StatisticsView::ListFields() {
  const forms::ListView& table = panel_.ListView1;
  const forms::ListBox& fields = panel_.SearchAttribute;
  std::vector<std::pair<QString, int>> offered;
  for (const int c : {kXColumn, kYColumn})
    if (c <= table.ColumnCount()) offered.emplace_back(ShownText(table.ColumnText(c), 80), c);
  int firstField = 0;
  for (int e = 1; e < fields.ListCount(); ++e) {
    const std::int32_t code = fields.ItemData(e);
    const int column = ColumnOfEntry(e);
    if ((code != viewer::kIntegerCode && code != viewer::kRealCode) || column > table.ColumnCount())
      continue;
    offered.emplace_back(ShownText(table.ColumnText(column), 80), column);
    if (firstField == 0) firstField = column;
  }
  bool same = static_cast<int>(offered.size()) == field_->count();
  for (int i = 0; same && i < field_->count(); ++i)
    same = field_->itemText(i) == offered[static_cast<std::size_t>(i)].first &&
           field_->itemData(i).toInt() == offered[static_cast<std::size_t>(i)].second;
  if (!same) {
    field_->clear();
    for (const auto& [name, column] : offered)
      field_->addItem(name, column);
  }
  int at = field_->findData(wanted_);
  if (at < 0) at = field_->findData(firstField != 0 ? firstField : kXColumn);
  field_->setCurrentIndex(at);
}

void StatisticsView::FollowEntry(int entry) {
  const forms::ListBox& fields = panel_.SearchAttribute;
  if (entry < 0 || entry >= fields.ListCount()) return;
  const std::int32_t code = fields.ItemData(entry);
  if (entry == 0)
    wanted_ = kXColumn;
  else if (code == viewer::kIntegerCode || code == viewer::kRealCode)
    wanted_ = ColumnOfEntry(entry);
  else
    return;
  if (isVisible())
    Refresh();
  else
    refresh_->Request();
}

bool StatisticsView::ShowColumn(int column) {
  wanted_ = column;
  Refresh();
  return Column() == column;
}

void StatisticsView::ScheduleRefresh() {
  refresh_->Request();
}

void StatisticsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The histogram under the figures or beside them, where it has more room, or (in a view
  // too small for either) not at all.
  const QSize figures = minimumSizeHint();
  const QSize least = histogram_->minimumSizeHint();
  const int below = height() - figures.height() - layout_->spacing();
  const int beside = width() - figures.width() - layout_->spacing();
  const bool fitsBelow = below >= least.height() && width() >= least.width();
  const bool fitsBeside = beside >= least.width() && height() >= least.height();
  const bool under = fitsBelow && (!fitsBeside || below * width() >= beside * height());
  const auto direction = under ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  if (layout_->direction() != direction) layout_->setDirection(direction);
  histogram_->setVisible(fitsBelow || fitsBeside);
}

void StatisticsView::Refresh() {
  refresh_->Done();
  ListFields();
  const int column = Column();
  if (column == 0)
    statistics_.Clear();
  else
    statistics_.Compute(panel_.ListView1, column);
  ShowFigures();
}

int StatisticsView::CutFigures() const {
  int cut = 0;
  for (const auto& row : figures_)
    for (const QLabel* label : row)
      cut += !static_cast<const FigureLabel*>(label)->Whole();
  return cut;
}

QString StatisticsView::FigureText(Figure figure, bool selection) const {
  if (Column() == 0 || statistics_.Column() == 0) return {};
  const NumberSummary& s = selection ? statistics_.Selection() : statistics_.Layer();
  const forms::ListView& table = panel_.ListView1;
  const auto text = [&](double value, std::int64_t row) {
    return QString::fromStdString(statistics_.Text(table, s, value, row));
  };
  switch (figure) {
    case kCount:
      return QLocale().toString(static_cast<qlonglong>(s.count));
    case kEmpty:
      return QLocale().toString(static_cast<qlonglong>(s.empty));
    case kMin:
      return text(s.min, s.minRow);
    case kMax:
      return text(s.max, s.maxRow);
    case kMean:
      return text(s.mean, 0);
    case kMedian:
      return text(s.median, s.medianRow);
    case kSum:
      return text(s.sum, 0);
    case kFigures:
      break;
  }
  return {};
}

void StatisticsView::ShowFigures() {
  for (int f = 0; f < kFigures; ++f)
    for (int c = 0; c < 2; ++c) {
      QLabel* label = figures_[static_cast<std::size_t>(f)][static_cast<std::size_t>(c)];
      const QString text = FigureText(static_cast<Figure>(f), c == 0);
      label->setText(text);
      label->setToolTip(text);
    }
  histogram_->SetBins(statistics_.Bins(),
                      [](double v) { return QString::fromStdString(FormatDouble(v)); });
}

}  // namespace vx::qt
