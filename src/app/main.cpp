// konshu: the windows, or `konshu run ...` on the command line.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"

#ifndef KONSHU_NO_GUI
#include "gui/run_gui.h"
#endif

int main(int argc, char** argv) {
  if (konshu::cli::WantsGui(argc, argv)) {
#ifndef KONSHU_NO_GUI
    // "gui" only chooses the windows; the rest goes to them as it stands.
    std::vector<char*> guiArgs(argv, argv + argc);
    if (argc > 1 && std::string(argv[1]) == "gui") guiArgs.erase(guiArgs.begin() + 1);
    // The windows take options only ("--folder DIR", "--source DIR" and the
    // window system's own, such as "-platform NAME").
    const std::vector<std::string> args(guiArgs.begin() + 1, guiArgs.end());
    const std::string problem = konshu::cli::GuiArgumentProblem(args);
    if (!problem.empty()) {
      std::cerr << "konshu: " << problem << "\n" << konshu::cli::UsageText();
      return konshu::cli::kExitUsage;
    }
    const std::string noDisplay = konshu::cli::MissingDisplayText(args);
    if (!noDisplay.empty()) {
      std::cerr << "konshu: " << noDisplay << "\n";
      return konshu::cli::kExitStepError;
    }
    int guiArgc = static_cast<int>(guiArgs.size());
    guiArgs.push_back(nullptr);
    return konshu::gui::RunGui(guiArgc, guiArgs.data());
#else
    std::cerr << "konshu: this build has no windows; use `konshu run ...`\n" << konshu::cli::UsageText();
    return konshu::cli::kExitUsage;
#endif
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  // The steps run in their frame; an error outside any step (reading the
  // settings, say) ends the run here, told in one line, never by a signal.
  try {
    return konshu::cli::Run(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "konshu: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "konshu: an unknown error ended the run\n";
  }
  return konshu::cli::kExitStepError;
}
