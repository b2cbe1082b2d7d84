// Runs a command and reports what it cost, with the microsecond resolution
// the kernel keeps (GNU time prints hundredths):
//   cpu <user + system seconds>
//   user <seconds>
//   system <seconds>
//   peak_kb <largest resident set in KB>
// on standard error, or into the file given with -o.
//
// Usage: konshu-bench-rusage [-o FILE] COMMAND [ARGS...]
// Exits with the command's exit code (127 when it cannot be started).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const char* out = nullptr;
  if (argc > 2 && std::strcmp(argv[1], "-o") == 0) {
    out = argv[2];
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: konshu-bench-rusage [-o FILE] COMMAND [ARGS...]\n");
    return 2;
  }
  const pid_t child = ::fork();
  if (child < 0) return 127;
  if (child == 0) {
    ::execvp(argv[first], argv + first);
    std::fprintf(stderr, "konshu-bench-rusage: cannot run %s\n", argv[first]);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  const double user = Seconds(usage.ru_utime), system = Seconds(usage.ru_stime);
  FILE* f = out ? std::fopen(out, "w") : stderr;
  if (f == nullptr) return 2;
  std::fprintf(f, "cpu %.6f\nuser %.6f\nsystem %.6f\npeak_kb %ld\n", user + system, user, system, usage.ru_maxrss);
  if (out) std::fclose(f);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
