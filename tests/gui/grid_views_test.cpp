// The grids of the windows offscreen, on the sample week's Monday: after a
// scroll sideways by a step, to the end and back, by the scroll bar, a drag
// or the wheel, each shows on screen exactly what it shows drawn anew (the
// cell its right edge cuts is drawn to that edge, so pixels merely moved
// would show pieces of two texts), and a cell or heading an edge cuts shows
// its text whole or marked by an ellipsis. And captions broken into lines
// between their words.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "archive/big_payout_list.h"
#include "common/appfolder.h"
#include "factorview/factor_viewer.h"
#include "gui/factor_viewer_window.h"
#include "gui/grid_view.h"
#include "gui/gui_reporter.h"
#include "gui/past_results_window.h"
#include "gui/predictions_window.h"
#include "gui/run_gui.h"
#include "gui/tekichu_list_window.h"
#include "support/qt/window_test.h"
#include "support/recording_reporter.h"
#include "support/run_program.h"
#include "support/sample_week_roots.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;
using konshu::gui::GridView;

namespace {

// Shows `w` on its pages: every tab control it lies in turned to the page
// that holds it.
void TurnToPage(QWidget* w) {
  for (QWidget* page = w; page && page->parentWidget(); page = page->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs) tabs->setCurrentWidget(page);
  }
  QCoreApplication::processEvents();
}

// What the screen shows of `view`: its part of the window's backing store.
QImage OnScreen(const GridView* view) {
  QWidget* window = view->window();
  const QPoint at = view->mapTo(window, QPoint(0, 0));
  return window->screen()->grabWindow(window->winId(), at.x(), at.y(), view->width(), view->height()).toImage();
}

// `view` and every part of it drawn anew.
QImage DrawnAnew(GridView* view) {
  view->update();
  for (QWidget* part : view->findChildren<QWidget*>()) part->update();
  QCoreApplication::processEvents();
  return OnScreen(view);
}

// The first pixel row where two images differ, -1 when none.
int FirstDifferentRow(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  for (int r = 0; r < x.height(); ++r)
    if (memcmp(x.constScanLine(r), y.constScanLine(r), static_cast<size_t>(x.bytesPerLine())) != 0) return r;
  return -1;
}

// Only half-width and full-width spaces.
bool IsBlank(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == ' ' || c == QChar(0x3000); });
}

// The cell painter's look at a cell: how it is drawn at `rect`.
class DelegateProbe : public konshu::gui::GridDelegate {
 public:
  explicit DelegateProbe(const GridView* view) : GridDelegate(view->gridModel(), nullptr), view_(view) {}
  // The text the cell shows and where: empty when its box lies in view
  // and it shows its whole text, a part of it marked by an ellipsis, or
  // nothing (no room for an ellipsis); a text of blanks alone shows nothing.
  QString EdgeFault(const QModelIndex& index, const QRect& rect) const {
    QStyleOptionViewItem o;
    o.initFrom(view_->viewport());
    o.widget = view_;
    o.rect = rect;
    o.font = view_->font();
    o.fontMetrics = QFontMetrics(o.font);
    initStyleOption(&o, index);
    const QStyle* style = view_->style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemText, &o, view_);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    const QString text = o.text;
    const QString shown = o.textElideMode == Qt::ElideNone
                              ? text
                              : o.fontMetrics.elidedText(text, o.textElideMode, box.width() - 2 * margin);
    const bool inView = box.left() >= 0 && box.right() < view_->viewport()->width();
    if (IsBlank(index.data().toString()) && !shown.trimmed().isEmpty())
      return QStringLiteral("blank shown as \"%1\"").arg(shown);
    if (text.isEmpty() || (inView && (shown.isEmpty() || shown == text || shown.contains(QChar(0x2026))))) return {};
    return QStringLiteral("\"%1\" shown as \"%2\" in %3..%4").arg(text, shown).arg(box.left()).arg(box.right());
  }

 private:
  const GridView* view_;
};

// The cells the view's left and right edges cut: empty when each shows
// its text within the view, whole or marked by an ellipsis where it is
// cut, so that no part of it reads as another, shorter text.
QString EdgeCellFault(const GridView* view) {
  const DelegateProbe probe(view);
  const int width = view->viewport()->width();
  for (int column : {view->columnAt(0), view->columnAt(width - 1)}) {
    if (column < 0) continue;
    const int left = view->columnViewportPosition(column);
    if (left >= 0 && left + view->columnWidth(column) <= width) continue;
    for (int row = view->rowAt(0); row >= 0 && row <= view->rowAt(view->viewport()->height() - 1); ++row) {
      const QModelIndex index = view->model()->index(row, column);
      const QString fault = probe.EdgeFault(index, view->visualRect(index));
      if (!fault.isEmpty()) return QStringLiteral("row %1 column %2: %3").arg(row).arg(column).arg(fault);
    }
  }
  return {};
}

// The header sections the view's left and right edges cut: empty when
// each shows every line of its caption within the view, whole or marked by
// an ellipsis where it is cut, as its cells are ("…1" of 単勝1, never "勝1").
QString EdgeHeadingFault(const GridView* view) {
  auto* header = static_cast<konshu::gui::GridHeader*>(view->horizontalHeader());
  if (header->isHidden()) return {};
  const konshu::GridModel& grid = view->gridModel()->grid();
  const int hc = view->gridModel()->headerColumns();
  const QFontMetrics metrics(header->font());
  const int width = header->width();
  for (int section : {header->logicalIndexAt(0), header->logicalIndexAt(width - 1)}) {
    if (section < 0) continue;
    const QRect rect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
    if (rect.left() >= 0 && rect.right() < width) continue;
    const std::vector<QRect> bands = header->Bands(rect, grid.fixedRows());
    for (size_t r = 0; r < bands.size(); ++r) {
      const QString caption = QString::fromStdString(grid.Text(static_cast<int>(r), section + hc));
      const QStringList lines = header->WrapsCaptions() ? header->CaptionLinesIn(caption, rect.width())
                                                        : QStringList{caption};
      const auto shown = header->CaptionInView(lines.join('\n'), bands[r], header);
      const QStringList shownLines = shown.text.split('\n');
      const QString where = QStringLiteral("section %1 \"%2\" shown as \"%3\" in %4..%5")
                                .arg(section)
                                .arg(lines.join('/'), shownLines.join('/'))
                                .arg(shown.rect.left())
                                .arg(shown.rect.right());
      if (!shown.cut || shown.rect.left() < 0 || shown.rect.right() >= width || shownLines.size() != lines.size())
        return where;
      for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = shownLines[i];
        QString whole = lines[i];
        while (!whole.isEmpty() && whole.back().isSpace()) whole.chop(1);
        const bool marked = line.isEmpty() || line == whole || line.contains(QChar(0x2026));
        if (!marked || metrics.horizontalAdvance(line) > header->CaptionRoom(shown.rect.width())) return where;
      }
    }
  }
  return {};
}

// The lines of ink in a header section as painted: for each, the width
// from its leftmost to its rightmost dark pixel (the section's borders
// left out).
QList<int> InkLines(GridView* view, int section) {
  QHeaderView* header = view->horizontalHeader();
  view->scrollTo(view->model()->index(0, section));
  QCoreApplication::processEvents();
  const QImage image = header->grab().toImage();
  const int left = header->sectionViewportPosition(section) + 2;
  const int right = left + header->sectionSize(section) - 5;
  QList<int> lines;
  bool inLine = false;
  for (int y = 2; y < image.height() - 2; ++y) {
    int first = -1, last = -1;
    for (int x = std::max(left, 0); x <= std::min(right, image.width() - 1); ++x)
      if (qGray(image.pixel(x, y)) < 100) {
        if (first < 0) first = x;
        last = x;
      }
    if (first >= 0 && !inLine) lines << 0;
    if (first >= 0) lines.back() = std::max(lines.back(), last - first + 1);
    inLine = first >= 0;
  }
  return lines;
}

// Scrolls `view` sideways in the ways a user does and, after each, its
// pixels on screen against the view drawn anew, and its cells and headings
// at the edges against what they hold: empty when they were the
// same each time, or when the view has nothing to scroll sideways
// (`scrolls` false); otherwise the first scroll after which they were not
// (the two images saved in `shots`). With `narrowed`, a view with room for
// all its columns is narrowed to half its width first, as a smaller window
// would have it.
QString ScrollDifference(GridView* view, const QString& name, const fs::path& shots, bool narrowed, bool& scrolls) {
  TurnToPage(view);
  QScrollBar* bar = view->horizontalScrollBar();
  if (narrowed && bar->maximum() == 0 && view->isVisible()) {
    view->setMaximumWidth(view->width() / 2);
    QCoreApplication::processEvents();
  }
  scrolls = bar->maximum() > 0;
  if (!scrolls) return {};
  bar->setValue(0);
  QCoreApplication::processEvents();
  const auto wheel = [view](int delta) {
    const QPointF at = view->viewport()->rect().center();
    QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(delta, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
  };
  const std::vector<std::pair<QString, std::function<void()>>> ways = {
      {"step right", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
      {"to the end", [&] { bar->triggerAction(QAbstractSlider::SliderToMaximum); }},
      {"step left", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }},
      {"page left", [&] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }},
      {"dragged to the middle", [&] {
         bar->setSliderDown(true);
         bar->setSliderPosition(bar->maximum() / 2);
         bar->setSliderDown(false);
       }},
      {"wheel right", [&] { wheel(-120); }},
      {"wheel left", [&] { wheel(120); }},
      {"End key", [&] {
         view->setCurrentIndex(view->model()->index(0, bar->value()));
         QTest::keyClick(view, Qt::Key_End);
       }},
      {"Home key", [&] { QTest::keyClick(view, Qt::Key_Home); }},
  };
  int step = 0;
  for (const auto& [how, scroll] : ways) {
    const int before = bar->value();
    scroll();
    QCoreApplication::processEvents();
    const QImage shown = OnScreen(view);
    const QImage anew = DrawnAnew(view);
    const int row = FirstDifferentRow(shown, anew);
    if (row >= 0) {
      fs::create_directories(shots);
      const QString stem = QString::fromStdString((shots / name.toStdString()).string()) + "-" + QString::number(step);
      shown.save(stem + "-shown.png");
      anew.save(stem + "-anew.png");
      return QStringLiteral("%1, %2 (%3 to %4): pixel row %5 differs, see %6-*.png")
          .arg(name, how)
          .arg(before)
          .arg(bar->value())
          .arg(row)
          .arg(stem);
    }
    QString edge = EdgeCellFault(view);
    if (edge.isEmpty()) edge = EdgeHeadingFault(view);
    if (!edge.isEmpty()) return QStringLiteral("%1, %2: %3").arg(name, how, edge);
    ++step;
  }
  return {};
}

// Every grid view of `window` that scrolls sideways, each checked: their
// names in `scrolled`; the first difference, empty when none.
QString CheckEveryGrid(QWidget* window, const fs::path& shots, bool narrowed, QStringList& scrolled) {
  for (GridView* view : window->findChildren<GridView*>()) {
    bool scrolls = false;
    const QString difference =
        ScrollDifference(view, window->objectName() + "." + view->objectName(), shots, narrowed, scrolls);
    if (!difference.isEmpty()) return difference;
    if (scrolls) scrolled << view->objectName();
  }
  return {};
}

// A window of the sample week as the user opens it: "predictions" on its
// last race, "past" on 2026年12月12日5回中山3日目, "hits", or the factor
// weights' viewer "turf", "dirt" or "hurdle".
std::unique_ptr<QWidget> OpenWindow(const QString& window, const fs::path& app, konshu::Reporter& main) {
  std::unique_ptr<QWidget> w;
  if (window == "predictions") {
    auto* p = new konshu::gui::PredictionsWindow(main);
    w.reset(p);
    p->RunLoadStep();
    p->show();
    if (p->list()->count() == 0) return nullptr;
    p->list()->setCurrentRow(p->list()->count() - 1);
  } else if (window == "past") {
    auto* p = new konshu::gui::PastResultsWindow(main);
    w.reset(p);
    p->RunLoadStep();
    p->show();
    auto* list = static_cast<QListWidget*>(p->control("List1"));
    const auto day = list->findItems(QStringLiteral("12月12日5回中山3日目"), Qt::MatchContains);
    if (day.size() != 1) return nullptr;
    list->setCurrentItem(day.front());
  } else if (window == "hits") {
    w = std::make_unique<konshu::gui::TekichuListWindow>(konshu::LoadBigPayoutList(app, main));
    w->show();
  } else {
    const konshu::Surface surface = window == "turf"   ? konshu::Surface::Turf
                                    : window == "dirt" ? konshu::Surface::Dirt
                                                       : konshu::Surface::Jumps;
    std::vector<konshu::FactorWeightError> errors;
    auto data = konshu::LoadFactorWeightViewer(surface, app, errors);
    if (!data) return nullptr;
    w = std::make_unique<konshu::gui::FactorViewerWindow>(std::move(*data));
    w->show();
  }
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  return w;
}

}  // namespace

class GridViewsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<konshu::testing::TempDir> dir_;
  fs::path app_;
  fs::path shots_;

 private slots:
  void initTestCase() {
    konshu::gui::UseJapaneseFont(*qApp);
    dir_ = std::make_unique<konshu::testing::TempDir>();
    const fs::path dir = dir_->path();
    const konshu::testing::SampleWeekRoots week = konshu::testing::RunSampleMonday(dir, "1,2,4,5,6,past,hits");
    QCOMPARE(week.sampleExit, 0);
    QCOMPARE(week.monday.exitCode, 0);
    app_ = week.monday.app;
    konshu::AppFolder::Set(app_);
    konshu::gui::SetMessageSink([](QWidget*, const QString&) {});
    // Where a difference is shown: kept after the test.
    shots_ = fs::temp_directory_path() / "konshu-grid-scroll-shots";
  }

  void cleanupTestCase() {
    konshu::testing::CloseAllWindows();
    konshu::gui::SetMessageSink({});
  }

  void cleanup() { konshu::testing::CloseAllWindows(); }

  // The windows whose grids scroll sideways; in each, the grids named must
  // be among those that do. The viewers' item grids have room for their
  // columns in a window of the designed size: they are narrowed.
  void scrolledGridsShowWhatTheyShowDrawnAnew_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("scrolling");
    QTest::addColumn<bool>("narrowed");
    QTest::newRow("predictions, the last race") << "predictions" << QStringList{"RACEDETAILGrid1", "RACEDETAILGrid2"} << false;
    QTest::newRow("past results, 12 December at Nakayama")
        << "past" << QStringList{"RACEFG(11)", "TanFukuFG", "TFTekiKaiFG"} << false;
    QTest::newRow("hit list") << "hits" << QStringList{"tekichuFG"} << false;
    QTest::newRow("turf viewer") << "turf" << QStringList{} << true;
    QTest::newRow("dirt viewer") << "dirt" << QStringList{} << true;
    QTest::newRow("hurdle viewer") << "hurdle" << QStringList{} << true;
  }

  void scrolledGridsShowWhatTheyShowDrawnAnew() {
    QFETCH(QString, window);
    QFETCH(QStringList, scrolling);
    QFETCH(bool, narrowed);
    konshu::testing::RecordingReporter main;
    const std::unique_ptr<QWidget> w = OpenWindow(window, app_, main);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QStringList scrolled;
    const QString difference = CheckEveryGrid(w.get(), shots_, narrowed, scrolled);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY2(!scrolled.isEmpty(), "no grid scrolls sideways");
    for (const QString& name : scrolling) QVERIFY2(scrolled.contains(name), qPrintable(name));
    qInfo() << window << "scrolled:" << scrolled;
  }

  // A cell the view's edge cuts: a text of blanks alone (half-width,
  // full-width, both) shows nothing, neither an ellipsis; any other text is
  // cut short with one at that edge, and a cell in view is as it is. Then
  // painted: the cut cells of a column of blanks are as blank as an empty
  // cell, while a text beside them cut at the same edge leaves its ink.
  void blankCellsCutAtAnEdgeShowNothing() {
    const QFontMetrics metrics(QApplication::font());
    struct Case {
      const char* name;
      QString text;
      int left;               // the cell's left in a view 100 pixels wide, 80 wide
      Qt::TextElideMode cut;  // how the edge cuts it
      bool blank;             // it shows nothing
    };
    const QString wide = QStringLiteral("1234567890");
    const std::vector<Case> cases = {
        {"spaces, right edge", QStringLiteral("          "), 60, Qt::ElideRight, true},
        {"full-width spaces, right edge", QStringLiteral("\u3000\u3000\u3000\u3000\u3000"), 60, Qt::ElideRight, true},
        {"both, left edge", QStringLiteral(" \u3000 \u3000 \u3000  "), -40, Qt::ElideLeft, true},
        {"empty, right edge", QString(), 60, Qt::ElideRight, true},
        {"digits, right edge", wide, 60, Qt::ElideRight, false},
        {"digits padded, left edge", wide + QStringLiteral("   "), -40, Qt::ElideLeft, false},
        {"spaces in view", QStringLiteral("   "), 10, Qt::ElideNone, false},
    };
    for (const Case& c : cases) {
      const konshu::gui::CellInView shown = konshu::gui::CellTextInView(c.text, QRect(c.left, 0, 80, 20), 100);
      QVERIFY2(shown.cut == c.cut, c.name);
      if (c.cut == Qt::ElideNone) {
        QCOMPARE(shown.text, c.text);
        QCOMPARE(shown.rect, QRect(c.left, 0, 80, 20));
        continue;
      }
      QCOMPARE(shown.rect, c.cut == Qt::ElideLeft ? QRect(0, 0, 40, 20) : QRect(60, 0, 40, 20));
      const QString drawn = metrics.elidedText(shown.text, shown.cut, 30);
      if (c.blank) QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("%1: \"%2\"").arg(c.name, drawn)));
      else QVERIFY2(drawn.contains(QChar(0x2026)), qPrintable(QStringLiteral("%1: \"%2\"").arg(c.name, drawn)));
    }

    // Column 1 of blanks in rows 0 and 1 (as the hit grid's 的中 of 01R and
    // 02R), an empty cell in row 2 and digits in row 3; the view's right
    // edge cuts it.
    konshu::GridModel grid(5, 2);
    grid.SetFixed(1, 0);
    grid.SetText(0, 0, "レース");
    grid.SetText(0, 1, "的中");
    grid.SetText(1, 1, "                    ");
    grid.SetText(2, 1, "　　　　　　　　　　");
    grid.SetText(4, 1, "12345678901234567890");
    grid.SetColumnWidth(0, 1500);
    grid.SetColumnWidth(1, 3000);
    GridView view(&grid);
    view.resize(view.columnWidth(0) + view.columnWidth(1) / 2, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int right = view.viewport()->width();
    QVERIFY(view.columnViewportPosition(1) < right && view.columnViewportPosition(1) + view.columnWidth(1) > right);
    const QImage image = view.viewport()->grab().toImage();
    const auto ink = [&](int row) {
      const QRect cell = view.visualRect(view.model()->index(row, 1)).intersected(view.viewport()->rect());
      int dark = 0;
      for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1; ++x) dark += qGray(image.pixel(x, y)) < 160;
      return dark;
    };
    QCOMPARE(ink(0), 0);
    QCOMPARE(ink(1), 0);
    QCOMPARE(ink(2), 0);
    QVERIFY(ink(3) > 0);
    QCOMPARE(EdgeCellFault(&view), QString());
  }

  // Captions laid into lines as wide as `room`, in the program's face.
  void captionsBreakBetweenWords_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QStringList>("lines");
    const auto row = [](const char* caption, const char* room, QStringList lines) {
      QTest::newRow(caption) << QString::fromUtf8(caption) << QString::fromUtf8(room) << lines;
    };
    row("推定タイム", "推定タイ", {"推定", "タイム"});
    row("合成タイム", "合成タイ", {"合成", "タイム"});
    row("ハンデKg", "ハンデ", {"ハンデ", "Kg"});
    row("単勝 オッズ", "単勝 オ", {"単勝", "オッズ"});
    // Kana after kanji stay with them.
    row("騎手上がり時速", "騎手上が", {"騎手", "上がり", "時速"});
    // Digits stay with what they touch.
    row("実上3Fタイム", "実上3Fタ", {"実上3F", "タイム"});
    row("前12残差", "前12残差", {"前12残差"});
    // Before an opening bracket; a dash joins.
    row("残差平均（時速）", "残差平均（", {"残差平均", "（時速）"});
    row("実-合成(時速）", "実-合成(", {"実-合成", "(時速）"});
    // Blanks at a break are dropped, a line of blanks with them.
    row("  3連単23", "3連単23", {"3連単23"});
    // A word of kanji wider than the line: between its kanji.
    row("予想順位", "予想", {"予想", "順位"});
    // A piece wider than the line: between its characters.
    row("タイム", "タイ", {"タイ", "ム"});
  }

  void captionsBreakBetweenWords() {
    QFETCH(QString, caption);
    QFETCH(QString, room);
    QFETCH(QStringList, lines);
    const QFontMetrics metrics(QApplication::font());
    QCOMPARE(konshu::gui::CaptionLines(caption, metrics, metrics.horizontalAdvance(room)), lines);
  }

  // The captions of the windows' grids that wrap them: the ones named in
  // the lines given, the designed width kept where each word fits it; and
  // every caption of the window whole in lines within its column and its
  // header (no line wider than the column's room, none below the header's
  // foot).
  void headingsBreakBetweenWords_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("designedWidth");
    QTest::newRow("residual 推定タイム") << "predictions" << "RACEDETAILGrid2" << 7 << QStringList{"推定", "タイム"} << true;
    QTest::newRow("residual 合成タイム") << "predictions" << "RACEDETAILGrid2" << 8 << QStringList{"合成", "タイム"} << true;
    QTest::newRow("factor 合成タイム") << "predictions" << "RACEDETAILGrid1" << 10 << QStringList{"合成", "タイム"} << true;
    QTest::newRow("factor 騎手上がり時速")
        << "predictions" << "RACEDETAILGrid1" << 14 << QStringList{"騎手", "上がり", "時速"} << true;
    QTest::newRow("runners 推定タイム") << "past" << "RACEFG(11)" << 10 << QStringList{"推定", "タイム"} << true;
    // Wider than designed by what ハンデ needs.
    QTest::newRow("runners ハンデKg") << "past" << "RACEFG(11)" << 7 << QStringList{"ハンデ", "Kg"} << false;
    QTest::newRow("hit list") << "hits" << "tekichuFG" << 16 << QStringList{"距離(m)"} << true;
  }

  void headingsBreakBetweenWords() {
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(int, column);
    QFETCH(QStringList, lines);
    QFETCH(bool, designedWidth);
    konshu::testing::RecordingReporter main;
    const std::unique_ptr<QWidget> w = OpenWindow(window, app_, main);
    QVERIFY(w);
    auto* named = w->findChild<GridView*>(grid);
    QVERIFY(named);
    const auto linesOf = [](GridView* view, int c) {
      auto* header = static_cast<konshu::gui::GridHeader*>(view->horizontalHeader());
      const int hc = view->gridModel()->headerColumns();
      const QString caption = QString::fromStdString(view->gridModel()->grid().Text(0, c));
      return header->CaptionLinesIn(caption, view->columnWidth(c - hc));
    };
    QCOMPARE(linesOf(named, column), lines);
    // Painted so: as many lines of ink, each as wide as its text (less the
    // blank sides of its first and last glyph, short of a character).
    const QList<int> ink = InkLines(named, column - named->gridModel()->headerColumns());
    QCOMPARE(ink.size(), lines.size());
    const QFontMetrics face(named->horizontalHeader()->font());
    for (qsizetype i = 0; i < lines.size(); ++i)
      QVERIFY2(ink[i] <= face.horizontalAdvance(lines[i]) && ink[i] >= face.horizontalAdvance(lines[i]) - 8,
               qPrintable(QStringLiteral("%1: %2 px of ink").arg(lines[i]).arg(ink[i])));
    const int designed = named->gridModel()->grid().ColumnWidth(column) / 15;
    if (designedWidth) QCOMPARE(named->columnWidth(column - named->gridModel()->headerColumns()), designed);

    for (GridView* view : w->findChildren<GridView*>()) {
      auto* header = static_cast<konshu::gui::GridHeader*>(view->horizontalHeader());
      if (!header->WrapsCaptions()) continue;
      const konshu::GridModel& g = view->gridModel()->grid();
      const int hc = view->gridModel()->headerColumns();
      const QFontMetrics metrics(header->font());
      for (int c = hc; c < g.columns(); ++c) {
        const int room = header->CaptionRoom(view->columnWidth(c - hc));
        int height = 0;
        for (int r = 0; r < g.fixedRows(); ++r) {
          const QString caption = QString::fromStdString(g.Text(r, c));
          const QStringList shown = header->CaptionLinesIn(caption, view->columnWidth(c - hc));
          const QString where = QStringLiteral("%1 column %2: %3 as %4").arg(view->objectName()).arg(c).arg(caption, shown.join('/'));
          const auto bare = [](QString t) {
            t.removeIf([](QChar ch) { return ch.isSpace(); });
            return t;
          };
          QVERIFY2(bare(shown.join(QString())) == bare(caption), qPrintable(where));
          for (const QString& line : shown) QVERIFY2(metrics.horizontalAdvance(line) <= room, qPrintable(where));
          height += metrics.boundingRect(QRect(0, 0, room, 10000), Qt::AlignLeft, shown.join('\n')).height();
        }
        QVERIFY2(height <= header->height(), qPrintable(QStringLiteral("%1 column %2").arg(view->objectName()).arg(c)));
      }
    }
  }
};

QTEST_MAIN(GridViewsTest)
#include "grid_views_test.moc"
