#include "gui/run_gui.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <filesystem>
#include <optional>

#include "acquisition/main_controls.h"
#include "common/appfolder.h"
#include "gui/main_window.h"

namespace konshu::gui {

void UseJapaneseFont(QApplication& app) {
  const QStringList families = QFontDatabase::families();
  for (const char* name : {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP"}) {
    if (families.contains(QString::fromLatin1(name))) {
      QFont f(QString::fromLatin1(name));
      f.setPixelSize(13);
      app.setFont(f);
      return;
    }
  }
}

int RunGui(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("konshu"));
  UseJapaneseFont(app);

  // What the application leaves of the arguments once it took its own:
  // the arguments were checked before, and the window system's options
  // that this platform does not take ("-display NAME" off X11) pass.
  std::optional<std::filesystem::path> folder;
  std::optional<std::filesystem::path> source;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if ((a == QLatin1String("--folder") || a == QLatin1String("--source")) && i + 1 < args.size()) {
      std::filesystem::path value(args[++i].toStdString());
      (a == QLatin1String("--folder") ? folder : source) = value;
    }
  }
  AppFolder::Set(folder ? *folder : std::filesystem::path(AppFolder::ExecutableFolder()));

  MainWindow window(source);
  window.RunLoadStep(LocalToday());
  window.show();
  return app.exec();
}

}  // namespace konshu::gui
