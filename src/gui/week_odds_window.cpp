#include "gui/week_odds_window.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "acquisition/main_window.h"
#include "acquisition/week_odds.h"
#include "gui/download_dialog.h"

namespace konshu::gui {
namespace {

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

WeekOddsWindow::WeekOddsWindow(ReplayJvLink& jv, const JvLinkSettings& settings, QWidget* parent)
    : QWidget(parent), jv_(jv), settings_(settings), reporter_(this) {
  const WeekOddsWindowTexts texts = WeekOddsWindowInitialTexts();
  setObjectName(QStringLiteral("QELFOTHISWEEKNWKT"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(texts.caption));
  setFixedSize(420, 230);

  struct Button {
    const char* name;
    const std::string& caption;
    void (WeekOddsWindow::*slot)();
    int y;
  };
  const Button buttons[] = {
      {"Command1", texts.settings, &WeekOddsWindow::ShowJvLinkSettings, 16},
      {"Command2", texts.odds, &WeekOddsWindow::FetchWeekOdds, 62},
      {"Command3", texts.trifecta, &WeekOddsWindow::FetchWeekTrifectaOdds, 108},
  };
  for (const Button& b : buttons) {
    auto* button = new QPushButton(Utf8(b.caption), this);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setGeometry(16, b.y, 180, 38);
    connect(button, &QPushButton::clicked, this, b.slot);
  }
  auto* text1 = new QPlainTextEdit(Utf8(texts.text1), this);
  text1->setObjectName(QStringLiteral("Text1"));
  text1->setGeometry(16, 156, 388, 58);
  reporter_.Bind("Text1", text1);
}

void WeekOddsWindow::ShowJvLinkSettings() {
  if (jv_.SettingsDialog() == -1) reporter_.Message(kSettingsFailedMessage);
}

void WeekOddsWindow::FetchWeekOdds() {
  JobRunning job;
  QtDownloadDialog dialog(this);
  konshu::FetchWeekOdds(jv_, reporter_, dialog, owner_, settings_.ids.oddsAndResults);
}

void WeekOddsWindow::FetchWeekTrifectaOdds() {
  JobRunning job;
  QtDownloadDialog dialog(this);
  konshu::FetchWeekTrifectaOdds(jv_, reporter_, dialog, owner_, settings_.ids.trifectaOdds);
}

}  // namespace konshu::gui
