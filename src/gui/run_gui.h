#pragma once
// The windows: the application, the application folder, the main window.
class QApplication;

namespace konshu::gui {

// `konshu [--folder DIR] [--source REPLAYROOT]`, with arguments the caller
// checked (DIR exists): the application folder is DIR, else the
// executable's folder; the replay root is REPLAYROOT, else the
// one the settings dialog kept in the application folder. Shows the main
// window after its load step and runs until the last window closes.
int RunGui(int argc, char** argv);

// The windows' face: a Japanese Gothic font.
void UseJapaneseFont(QApplication& app);

}  // namespace konshu::gui
