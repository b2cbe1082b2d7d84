// Runs a command and reports what it cost, with the resolution the kernel
// keeps (GNU time prints hundredths):
//   cpu <user + system seconds>
//   user <seconds>
//   system <seconds>
//   peak_kb <largest resident set in KB>
//   wall <seconds from the start of the command to the moment its end was seen>
//   run_delay <seconds of that wall time spent waiting for a core>
// on standard error, or into the file given with -o. The run delay is the
// time the command was ready to run but waited for a core that another
// process held: the part of the wall time a busy machine adds. It is the
// kernel's scheduler statistics (the second field of /proc/<pid>/schedstat,
// in nanoseconds): the command's, read when it has ended and before it is
// reaped, and this program's own from when it starts to wait for the end
// (its wait for a core after the command ended, before the end is seen).
// The command's is that of its process, which a program that execs (as
// taskset does) keeps; threads that ended before it are not counted. The
// line is left out where the kernel keeps no such statistics.
//
// Usage: konshu-bench-rusage [-o FILE] COMMAND [ARGS...]
// Exits with the command's exit code (127 when it cannot be started).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The run delay of a process (this one, or an ended one not yet reaped) so
// far, in seconds; negative when the kernel does not say.
double RunDelay(const std::string& process) {
  const std::string path = "/proc/" + process + "/schedstat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return -1;
  unsigned long long onCpu = 0, waiting = 0;
  const int read = std::fscanf(f, "%llu %llu", &onCpu, &waiting);
  std::fclose(f);
  return read == 2 ? static_cast<double>(waiting) / 1e9 : -1;
}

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
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return 127;
  if (child == 0) {
    ::execvp(argv[first], argv + first);
    std::fprintf(stderr, "konshu-bench-rusage: cannot run %s\n", argv[first]);
    ::_exit(127);
  }
  // Wait for the end but leave the process unreaped: its statistics are
  // still there to read. This program's own waiting counts from here: before,
  // the command may be running while this one waits.
  const double ownBefore = RunDelay("self");
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  const double own = RunDelay("self") - ownBefore, delay = RunDelay(std::to_string(child));
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  const double user = Seconds(usage.ru_utime), system = Seconds(usage.ru_stime);
  FILE* f = out ? std::fopen(out, "w") : stderr;
  if (f == nullptr) return 2;
  std::fprintf(f, "cpu %.6f\nuser %.6f\nsystem %.6f\npeak_kb %ld\n", user + system, user, system, usage.ru_maxrss);
  std::fprintf(f, "wall %.6f\n", wall.count());
  if (delay >= 0 && ownBefore >= 0) std::fprintf(f, "run_delay %.6f\n", delay + own);
  if (out) std::fclose(f);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
