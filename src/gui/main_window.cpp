/*
 * Builds the start-up window from the control table MainWindowControls in two passes. The first
 * pass creates and names every widget. The second places each one in its frame, the top row or one
 * of three columns. Named buttons are wired to slots, and most slots run their work inside
 * reporter_.RunJob, often with a status box and an end text. Windows that may exist only once are
 * held in QPointer members, which read null after the window is deleted, so IsOpen decides between
 * making a new window and bringing the old one forward. The replay client is built in the
 * constructor, and its settings hook opens JvLinkSettingsDialog. QuitPicture draws a racecourse,
 * and a click on it quits the program.
 */
#include "gui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include "acquisition/fetch_week.h"
#include "archive/archive_walk.h"
#include "archive/big_payout_list.h"
#include "archive/past_results.h"
#include "acquisition/odds_tables.h"
#include "acquisition/structure.h"
#include "archive/venue_day_view.h"
#include "common/appfolder.h"
#include "prediction/run.h"
#include "gui/download_dialog.h"
#include "gui/expansion_window.h"
#include "gui/factor_viewer_window.h"
#include "gui/jvlink_settings_dialog.h"
#include "gui/predictions_window.h"
#include "gui/odds_tables_window.h"
#include "gui/past_results_window.h"
#include "gui/realtime_menu_window.h"
#include "gui/scratch_window.h"
#include "gui/structure_window.h"
#include "gui/tekichu_list_window.h"
#include "gui/twips.h"
#include "gui/week_odds_window.h"
#include "gui/window_parts.h"

namespace konshu::gui {

// ------------------------------------------------------------ the picture

QuitPicture::QuitPicture(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setMinimumSize(160, 96);
}

void QuitPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by one pixel; the border drawn at the end uses the full rect.
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  // The horizon sits at 42% of the height: in a 120-pixel widget, r is 118 high from y=1, so the
  // horizon is at about 50.6.
  const double horizon = r.top() + r.height() * 0.42;

  QLinearGradient sky(r.topLeft(), QPointF(r.left(), horizon));
  sky.setColorAt(0, QColor(110, 170, 230));
  sky.setColorAt(1, QColor(205, 230, 250));
  p.fillRect(QRectF(r.left(), r.top(), r.width(), horizon - r.top()), sky);
  p.fillRect(QRectF(r.left(), horizon, r.width(), r.bottom() - horizon), QColor(70, 150, 60));

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 210, 70));
  // The sun is in the upper right, with a radius of 9% of the height.
  p.drawEllipse(QPointF(r.right() - r.width() * 0.14, r.top() + r.height() * 0.17), r.height() * 0.09,
                r.height() * 0.09);

  // The oval: a dirt track round the infield, a white rail inside it.
  const QRectF outer(r.left() + r.width() * 0.06, horizon - r.height() * 0.04, r.width() * 0.88, r.height() * 0.56);
  // The infield is inset by 11% of the oval's width at each side and by 24% of its height at the
  // top and bottom.
  const QRectF inner = outer.adjusted(outer.width() * 0.11, outer.height() * 0.24, -outer.width() * 0.11,
                                      -outer.height() * 0.24);
  p.setBrush(QColor(175, 135, 90));
  // A corner radius of half the height makes the ends semicircles.
  p.drawRoundedRect(outer, outer.height() / 2, outer.height() / 2);
  p.setBrush(QColor(95, 180, 80));
  p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 1.5));
  // The rail is drawn with no brush, so only its outline lies over the infield.
  p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);

  // A horse with its rider on the home straight.
  const double s = r.height() / 75.0;
  // The origin is at the oval's horizontal centre, five units above its bottom. s scales the
  // 75-unit design height: about 1.57 for a 118-pixel r.
  const QPointF o(outer.center().x(), outer.bottom() - 5 * s);
  // Maps design units around the origin to widget coordinates.
  auto at = [&](double x, double y) { return o + QPointF(x * s, y * s); };
  QPainterPath horse;
  horse.moveTo(at(-15, -2));
  horse.lineTo(at(-9, -10));
  horse.lineTo(at(8, -10));
  horse.lineTo(at(14, -18));
  horse.lineTo(at(20, -16));
  horse.lineTo(at(13, -7));
  horse.lineTo(at(16, 3));
  horse.lineTo(at(12, 3));
  horse.lineTo(at(8, -4));
  horse.lineTo(at(-6, -4));
  horse.lineTo(at(-12, 3));
  horse.lineTo(at(-16, 3));
  horse.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 40, 20));
  p.drawPath(horse);
  p.setBrush(QColor(220, 40, 60));
  // The rider is a red disc above the horse's back.
  p.drawEllipse(at(1, -14), 3.8 * s, 3.8 * s);

  p.setPen(QPen(palette().color(QPalette::Dark), 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel inset puts the one-pixel pen on whole pixels.
  p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void QuitPicture::mouseReleaseEvent(QMouseEvent* event) {
  // Emits only on a left-button release inside the widget, so a press that is dragged off and
  // released outside does nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

QString ManualPagePath(const QString& fileName) {
  // Builds the path under the executable's folder without checking that the file exists.
  return QCoreApplication::applicationDirPath() + QStringLiteral("/share/manual/") + fileName;
}

// ------------------------------------------------------------ the window

MainWindow::MainWindow(std::optional<std::filesystem::path> replayRoot, QWidget* parent)
    : QWidget(parent), reporter_(this) {
  setObjectName(QStringLiteral("QELF1THISWEEKNWKT"));
  setWindowTitle(Utf8(kMainWindowCaption));
  // Closing this window does not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  settings_ = JvLinkSettings::Load(AppFolder::Get());
  // A replay root given by the caller replaces the one read from the settings file.
  if (replayRoot) settings_.replayRoot = replayRoot->string();
  // Built only after settings_.replayRoot is final, because the client takes that root.
  jvlink_ = std::make_unique<ReplayJvLink>(settings_.replayRoot, AppFolder::Get());
  // The hook captures this, so the settings dialog is parented to this window.
  jvlink_->SetSettingsDialogHook(
      [this](const std::string& current) { return JvLinkSettingsDialog::Choose(this, current); });

  // Runs after jvlink_ exists, because the slots wired here dereference it.
  BuildControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
  const QFont base = font();
  QFont large = base;
  // The top-row font grows by 2 pixels when the base font is sized in pixels, and by 1.5 points
  // otherwise.
  if (base.pixelSize() > 0)
    large.setPixelSize(base.pixelSize() + 2);
  else
    large.setPointSizeF(base.pointSizeF() + 1.5);

  // Every control first, then the places.
  std::map<std::string, QGroupBox*> frames;
  // First pass: create every control. The frames map is complete before placement, so a child may
  // come before its frame in the table.
  for (const MainWindowControl& c : MainWindowControls()) {
    const QString caption = Utf8(c.caption);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::Button: {
        auto* b = new QPushButton(caption);
        // Top-row buttons are 46 pixels high and the others 34.
        b->setMinimumHeight(c.column == ControlColumn::TopRow ? 46 : 34);
        if (c.column == ControlColumn::TopRow) b->setFont(large);
        w = b;
        break;
      }
      case ControlKind::Frame: {
        auto* g = new QGroupBox(caption);
        // The frame gets a layout so the second pass can add its children through layout().
        new QVBoxLayout(g);
        frames[c.name] = g;
        w = g;
        break;
      }
      case ControlKind::OptionButton:
        w = new QRadioButton(caption);
        break;
      case ControlKind::TextBox: {
        auto* t = new QPlainTextEdit(caption);
        t->setLineWrapMode(c.multiLine ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // Multi-line boxes wrap at the widget width and are 58 pixels high; single-line boxes are
        // 28.
        t->setFixedHeight(c.multiLine ? 58 : 28);
        w = t;
        break;
      }
      case ControlKind::Label: {
        auto* l = new QLabel(caption);
        l->setWordWrap(c.wordWrap);
        if (c.bordered) {
          l->setFrameStyle(QFrame::Box | QFrame::Plain);
          l->setMargin(4);
          l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
          l->setMinimumHeight(110);
        }
        w = l;
        break;
      }
      case ControlKind::PictureBox: {
        auto* pic = new QuitPicture;
        connect(pic, &QuitPicture::clicked, this, &MainWindow::QuitProgram);
        w = pic;
        break;
      }
      case ControlKind::DataClient:
        // Skips naming, colouring and binding. The client gets no controls_ entry, so the second
        // pass skips it as well.
        continue;  // the data client has no window of its own
    }
    w->setObjectName(QString::fromStdString(c.name));
    // The table stores colours in BGR order, which are converted here.
    if (c.colour) PaintBackground(w, ColourFromBgr(*c.colour));
    controls_[c.name] = w;
    // Binding by name lets jobs write status text into the control.
    reporter_.Bind(c.name, w);
  }

  // The controls on the window's content, which scrolls where the screen
  // has less room than the window's design.
  auto* content = new WindowContent(this);
  auto* root = new QVBoxLayout(content);
  root->setContentsMargins(content->WindowMargins());
  auto* top = new QHBoxLayout;
  auto* columns = new QHBoxLayout;
  std::map<ControlColumn, QVBoxLayout*> column;
  // The three columns get equal stretch.
  for (ControlColumn col : {ControlColumn::Left, ControlColumn::Middle, ControlColumn::Right}) {
    column[col] = new QVBoxLayout;
    columns->addLayout(column[col], 1);
  }
  root->addLayout(top);
  root->addSpacing(6);
  root->addLayout(columns, 1);

  for (const MainWindowControl& c : MainWindowControls()) {
    auto it = controls_.find(c.name);
    if (it == controls_.end()) continue;
    QWidget* w = it->second;
    // A control whose parent names a known frame goes into that frame. A parent name that is not a
    // frame falls through to the row or column placement.
    if (!c.parent.empty() && frames.count(c.parent)) {
      frames[c.parent]->layout()->addWidget(w);
    } else if (c.column == ControlColumn::TopRow) {
      top->addWidget(w, 1);
    } else if (column.count(c.column)) {
      // Status boxes stand near the bottom: the space of a column goes
      // above its first text box, label or picture.
      QVBoxLayout* col = column[c.column];
      // A status control is a text box, a picture, or a bordered label.
      const bool statusArea = c.kind == ControlKind::TextBox || c.kind == ControlKind::PictureBox ||
                              (c.kind == ControlKind::Label && c.bordered);
      // The property marks that the column already has its stretch, so only the first status
      // control gets space above it, and it and every control after it sit at the bottom.
      if (statusArea && !col->property("statusStarted").toBool()) {
        col->addStretch(1);
        col->setProperty("statusStarted", true);
      }
      col->addWidget(w);
    }
  }
  // Columns with no status control get the stretch at the end, so their controls stay at the top.
  for (auto& [col, layout] : column)
    if (!layout->property("statusStarted").toBool()) layout->addStretch(1);

  // Connect skips names that have no control or that are not buttons.
  Connect("Command1", &MainWindow::ShowJvLinkSettings);
  Connect("Command2", &MainWindow::FetchWeekData);
  Connect("Command4", &MainWindow::ShowStructureWindow);
  Connect("Command6", &MainWindow::ShowExpansionWindow);
  Connect("Command8", &MainWindow::ShowPredictionsWindow);
  Connect("Command3", &MainWindow::ShowWeekOddsWindow);
  Connect("Command7", &MainWindow::BuildWeekOddsTables);
  Connect("Command12", &MainWindow::ShowRealTimeMenu);
  Connect("Command13", &MainWindow::BuildRealTimeOddsTables);
  Connect("Command11", &MainWindow::ShowPastResults);
  Connect("Command14", &MainWindow::OpenVerificationPage);
  Connect("Command16", &MainWindow::OpenWeightUpdateSite);
  Connect("Command15", &MainWindow::ShowBigPayoutList);
  for (const auto& [name, surface] : {std::pair{"Command5", Surface::Turf}, std::pair{"Command9", Surface::Dirt},
                                      std::pair{"Command10", Surface::Jumps}}) {
    // The surface is copied into the lambda, so each button passes its own surface.
    if (auto* b = qobject_cast<QAbstractButton*>(control(name)))
      connect(b, &QAbstractButton::clicked, this, [this, surface = surface] { ShowFactorViewer(surface); });
  }

  // As designed, or as its controls need where they need more.
  const QSize designed = QSize(1040, 700).expandedTo(root->minimumSize());
  content->setMinimumSize(designed);
  OpenWithinScreen(this, designed);
}

void MainWindow::Connect(const std::string& name, void (MainWindow::*handler)()) {
  // A missing control, or one that is not a button, is left unconnected.
  if (auto* b = qobject_cast<QAbstractButton*>(control(name))) connect(b, &QAbstractButton::clicked, this, handler);
}

QWidget* MainWindow::control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

// Settings there and not read whole are named: the jobs go by their
// defaults until they are set again.
void MainWindow::RunLoadStep(std::chrono::year_month_day today) {
  reporter_.RunJob(Utf8(kLoadStepTitle), [&] {
    InitMainWindow(reporter_, today);
    // The unread-settings message is reported only after InitMainWindow has returned.
    if (const std::optional<std::string> unread = settings_.UnreadMessage()) reporter_.Message(*unread);
  });
}

void MainWindow::ShowJvLinkSettings() {
  reporter_.RunJob(JobName(this, "Command1"), [&] { OpenJvLinkSettings(*jvlink_, reporter_); });
}

void MainWindow::FetchWeekData() {
  const QString name = JobName(this, "Command2");
  // Uses Text1 as the status box with its end text, and passes the replay root with kOpensDataSet.
  reporter_.RunJob(name, {"Text1", kFetchEndText}, RootUse::kOpensDataSet, jvlink_->root(), [&] {
    JobRunning job{this};
    QtDownloadDialog dialog(this);
    const FetchWeekResult r = konshu::FetchWeekData(*jvlink_, reporter_, dialog, state_, settings_.ids.weekData);
    // Reached only when the fetch returns; an exception skips the end text.
    reporter_.JobEnded("Text1", name);
  });
}

void MainWindow::ShowStructureWindow() {
  auto* option = qobject_cast<QAbstractButton*>(control("Option1"));
  // A missing Option1 counts as unchecked.
  const bool scratch = option && option->isChecked();
  // The scratch processing that follows reads the real-time folders.
  const QString name = JobName(this, "Command4");
  // The real-time root use is declared only when the scratch option is chosen.
  reporter_.RunJob(name, {"Text4", kStructureEndText}, scratch ? RootUse::kReadsRealTime : RootUse::kNone,
                   jvlink_->root(), [&] { RunStructureJob(scratch, name); });
}

void MainWindow::RunStructureJob(bool withScratch, const QString& name) {
  JobRunning job{this};
  // 0 means with scratch and 1 means without; the branch below reads this flag back.
  state_.ZansaFlag = withScratch ? 0 : 1;
  // A new window on every click; its load step runs before it is shown, and
  // an error that escapes it deletes it.
  auto loading = std::make_unique<StructureWindow>(reporter_);
  // The unique_ptr owns the window until its load step returns, so an exception deletes it.
  loading->RunLoadStep();
  loading.release()->show();
  // With the scratch option selected, a new scratch window follows. Its load
  // step closes the window's own Text1, so the window is shown however that
  // step ended.
  if (state_.ZansaFlag == 0) {
    // Built only after the structure window is shown.
    auto* scratch = new ScratchWindow(*jvlink_, settings_);
    scratch->RunLoadStep(name);
    scratch->show();
  }
}

WeekOddsWindow* MainWindow::weekOddsWindow() const { return weekOdds_; }
OddsTablesWindow* MainWindow::oddsTablesWindow() const { return oddsTables_; }
RealTimeMenuWindow* MainWindow::realTimeMenu() const { return realTimeMenu_; }
PastResultsWindow* MainWindow::pastResultsWindow() const { return pastResults_; }

void MainWindow::ShowWeekOddsWindow() {
  // A new window is made only when the old one is closed or deleted; otherwise the open one comes
  // forward.
  if (!IsOpen(weekOdds_)) weekOdds_ = new WeekOddsWindow(*jvlink_, settings_);
  ShowInFront(weekOdds_);
}

void MainWindow::BuildOddsTables(int16_t oddsSource) {
  // The week source reports under Command7, and any other source under Command13.
  const QString name = JobName(this, oddsSource == kOddsSourceWeek ? "Command7" : "Command13");
  const OddsTablesJobTexts texts = OddsTablesJobTextsFor(oddsSource);
  reporter_.RunJob(name, {texts.box, texts.end}, [&] {
    // Whether the window was already open is read before any change and passed to the job.
    const bool open = IsOpen(oddsTables_);
    if (!open) {
      // One a job left unshown (its load stopped by an error) goes first.
      delete oddsTables_;
      oddsTables_ = new OddsTablesWindow;
    }
    JobRunning job{this, oddsTables_};
    const std::optional<OddsTablesResult> r = RunOddsTablesJob(reporter_, oddsSource, open);
    ShowInFront(oddsTables_);
    // The end text is written only when the job returned a result; the window is shown either way.
    if (r) reporter_.JobEnded(texts.box, name);
  });
}

void MainWindow::BuildWeekOddsTables() { BuildOddsTables(kOddsSourceWeek); }

void MainWindow::BuildRealTimeOddsTables() { BuildOddsTables(kOddsSourceRealTime); }

void MainWindow::ShowRealTimeMenu() {
  if (!IsOpen(realTimeMenu_)) realTimeMenu_ = new RealTimeMenuWindow(*jvlink_, settings_);
  ShowInFront(realTimeMenu_);
}

void MainWindow::ShowExpansionWindow() {
  bool weightsMissing = false;
  // RunJob returns false when the job did not complete, and then no window is made.
  const bool checked = reporter_.RunJob(JobName(this, "Command6"), [&] {
    JobRunning job{this};
    weightsMissing = CheckFactorWeightsBeforeExpansion(reporter_);
  });
  if (!checked) return;
  if (weightsMissing) {
    // Missing factor weights end the whole program instead of opening the window.
    QuitProgram();
    return;
  }
  auto* window = new ExpansionWindow;
  window->show();
}

void MainWindow::ShowPredictionsWindow() {
  reporter_.RunJob(JobName(this, "Command8"), {kPredictionsStatusBox, kPredictionsEndText},
                   [&] { RunPredictionsJob(); });
}

void MainWindow::RunPredictionsJob() {
  JobRunning job{this};
  auto* option = qobject_cast<QAbstractButton*>(control("Option1"));
  // Same flag convention as in RunStructureJob.
  state_.ZansaFlag = option && option->isChecked() ? 0 : 1;
  reporter_.Status(kPredictionsStatusBox, kPredictionsStartText);
  // Called after the start text is set and before the long load step.
  reporter_.Pump();
  // A new window on every click; its load step is the prediction run. The
  // window is the job's until that has run: an error that escapes the run
  // deletes it, and with it the files the run was writing aside.
  auto loading = std::make_unique<PredictionsWindow>(reporter_);
  loading->RunLoadStep();
  auto* window = loading.release();
  window->show();
  // The closing text comes from the window itself after its run.
  reporter_.Closing(kPredictionsStatusBox, window->closing());
  reporter_.JobEnded(kPredictionsStatusBox, JobName(this, "Command8"));
  // The scratch option ends with step 6 (a lone option button is cleared
  // only outside its exclusive group).
  if (option && option->isChecked()) {
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
  }
}

void MainWindow::ShowFactorViewer(Surface surface) {
  // A reference into the map: the first use adds a null entry, and the assignment below fills it.
  // The QPointer becomes null when the window is deleted.
  QPointer<QWidget>& open = factorViewers_[surface];
  if (open) {
    open->raise();
    open->activateWindow();
    return;
  }
  // Any surface other than turf or dirt maps to Command10.
  const char* button = surface == Surface::Turf ? "Command5" : surface == Surface::Dirt ? "Command9" : "Command10";
  reporter_.RunJob(JobName(this, button), [&] {
    JobRunning job{this};
    std::optional<FactorViewerData> data = LoadFactorWeightViewer(surface, reporter_);
    // When there is no data, the entry stays null, so the next click tries again.
    if (!data) return;
    // Modeless and without an owner; closing deletes it, and the next click loads it anew.
    auto* window = new FactorViewerWindow(std::move(*data));
    open = window;
    window->show();
  });
}

void MainWindow::ShowPastResults() {
  reporter_.RunJob(JobName(this, "Command11"), {kArchiveStatusBox, kPastResultsEndText},
                   [&] { RunPastResultsJob(); });
}

void MainWindow::RunPastResultsJob() {
  JobRunning job{this, pastResults_};
  reporter_.Status(kArchiveStatusBox, kPastResultsStartText);
  reporter_.Pump();
  // The load runs only when no past-results window is open.
  const bool load = !IsOpen(pastResults_);
  if (load) {
    // Kept only once its load has run: an error that escapes it deletes it.
    auto loading = std::make_unique<PastResultsWindow>(reporter_);
    loading->RunLoadStep();
    pastResults_ = loading.release();
  }
  ShowInFront(pastResults_);
  // For an already-open window, only the end text is written; no closing text or JobEnded follows.
  if (!load) {
    reporter_.Status(kArchiveStatusBox, kPastResultsEndText);
    return;
  }
  const PastResults& r = pastResults_->results();
  reporter_.Closing(kArchiveStatusBox, PastResultsClosingText(r));
  reporter_.JobEnded(kArchiveStatusBox, JobName(this, "Command11"));
}

void MainWindow::ShowBigPayoutList() {
  reporter_.RunJob(JobName(this, "Command15"), {kArchiveStatusBox, kBigPayoutEndText},
                   [&] { RunBigPayoutListJob(); });
}

void MainWindow::RunBigPayoutListJob() {
  JobRunning job{this, bigPayoutList_};
  reporter_.Status(kArchiveStatusBox, kBigPayoutStartText);
  reporter_.Pump();
  // An open list is only brought forward, without reloading.
  if (IsOpen(bigPayoutList_)) {
    ShowInFront(bigPayoutList_);
    reporter_.Status(kArchiveStatusBox, kBigPayoutEndText);
    return;
  }
  BigPayoutList list = LoadBigPayoutList(AppFolder::Get(), reporter_);
  // The closing text is taken before the list is moved into the window.
  const ClosingText closing = BigPayoutClosingText(list);
  bigPayoutList_ = new TekichuListWindow(std::move(list));
  bigPayoutList_->show();
  reporter_.Closing(kArchiveStatusBox, closing);
  reporter_.JobEnded(kArchiveStatusBox, JobName(this, "Command15"));
}

void MainWindow::OpenVerificationPage() {
  // Opens the local manual page with the desktop's default handler.
  QDesktopServices::openUrl(QUrl::fromLocalFile(ManualPagePath(QStringLiteral("verification.html"))));
}

void MainWindow::OpenWeightUpdateSite() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(ManualPagePath(QStringLiteral("factor-weights.html"))));
}

void MainWindow::QuitProgram() {
  // Closes every top-level window first, so their close handlers run, such as the history window
  // closing its state, and then ends the event loop.
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

}  // namespace konshu::gui
