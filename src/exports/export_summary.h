#pragma once
// The account of the sheet and export folders after a prediction run.
#include <filesystem>
#include <string>

namespace konshu {

// "files: TEKICHU <n>, TANFUKU <n>, TANFUKU2 <n>, TANSHO <n>, SOKUDO <n>":
// the files in each folder of the application folder (0 for a missing one).
std::string ExportFileCountLine(const std::filesystem::path& appFolder);

}  // namespace konshu
