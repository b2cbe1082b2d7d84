#include "gui/realtime_menu_window.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "acquisition/main_window.h"
#include "acquisition/realtime.h"

namespace konshu::gui {
namespace {

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool IsOpen(const QWidget* w) { return w && w->isVisible(); }

}  // namespace

RealTimeMenuWindow::RealTimeMenuWindow(ReplayJvLink& jv, const JvLinkSettings& settings, QWidget* parent)
    : QWidget(parent), jv_(jv), settings_(settings), reporter_(this) {
  const RealTimeMenuTexts texts = RealTimeMenuInitialTexts();
  setObjectName(QStringLiteral("QELP2RIALTIME"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(texts.caption));
  setFixedSize(420, 230);
  struct Button {
    const char* name;
    const std::string& caption;
    void (RealTimeMenuWindow::*slot)();
    int y;
  };
  const Button buttons[] = {
      {"Command1", texts.oddsButton, &RealTimeMenuWindow::FetchRealTimeOdds, 16},
      {"Command2", texts.resultsButton, &RealTimeMenuWindow::ShowRealTimeResultsWindow, 62},
      {"Command3", texts.settingsButton, &RealTimeMenuWindow::ShowJvLinkSettings, 108},
  };
  for (const Button& b : buttons) {
    auto* button = new QPushButton(Utf8(b.caption), this);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setGeometry(16, b.y, 200, 38);
    connect(button, &QPushButton::clicked, this, b.slot);
  }
  auto* text1 = new QPlainTextEdit(Utf8(texts.text1), this);
  text1->setObjectName(QStringLiteral("Text1"));
  text1->setGeometry(16, 156, 388, 58);
  reporter_.Bind("Text1", text1);
}

void RealTimeMenuWindow::FetchRealTimeOdds() {
  JobRunning job;
  konshu::FetchRealTimeOdds(jv_, reporter_, settings_.ids.realTimeOdds);
}

void RealTimeMenuWindow::ShowRealTimeResultsWindow() {
  JobRunning job;
  const bool open = IsOpen(results_);
  if (!open) results_ = new RealTimeResultsWindow;
  ShowRealTimeResults(jv_, reporter_, settings_.ids.oddsAndResults, open, nullptr);
  results_->show();
  results_->raise();
}

void RealTimeMenuWindow::ShowJvLinkSettings() {
  if (jv_.SettingsDialog() == -1) reporter_.Message(kSettingsFailedMessage);
}

}  // namespace konshu::gui
