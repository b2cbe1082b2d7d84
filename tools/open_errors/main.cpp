// konshu-open-errors ERROR NAME ARGS...: runs the command line of konshu
// (`konshu ARGS...`) with every open of an input whose file name is NAME
// failing with the system's error number ERROR, for the end-to-end tests of
// what the tests, run as root, cannot make the system refuse (a file the
// user may not read, no descriptor left).
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "support/io_faults.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: konshu-open-errors ERROR NAME ARGS...\n";
    return 2;
  }
  konshu::SetOpenErrorForTesting(std::atoi(argv[1]), argv[2]);
  const std::vector<std::string> args(argv + 3, argv + argc);
  return konshu::cli::Run(args, std::cout, std::cerr);
}
