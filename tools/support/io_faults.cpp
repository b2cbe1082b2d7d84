// The program's file calls, put in front of the system's for tests (see
// io_faults.h). A static library's object is linked where something in it
// is used: by a test program that plants a fault or counts opens, and by
// any program of the tests' whose own objects call open, write or stat
// before the linker reaches this library. Such a program's calls are handed
// on as they are, for nothing is planted there. The shipped program never
// links this library, and calls the system directly.
//
// The fortified C library headers define open as an inline wrapper of their
// own, which would stand in the way of this definition.
#undef _FORTIFY_SOURCE

#include "support/io_faults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

namespace konshu::testing {

namespace {

bool Matches(const std::filesystem::path& path, const std::string& name) {
  if (name.empty()) return true;
  const std::filesystem::path named = path.has_filename() ? path : path.parent_path();  // a folder as "A/"
  return named.filename() == name || path == name;
}

// Whether `flags` open an input as InputFile does: non-blocking, and not
// for writing only, truncating, or a folder.
bool OpensInput(int flags) {
  return (flags & O_NONBLOCK) != 0 && (flags & O_ACCMODE) != O_WRONLY &&
         (flags & (O_TRUNC | O_DIRECTORY | O_PATH)) == 0;
}

// Whether a call was made from this program's own code (the code under
// test, linked into the program), not from a shared library.
bool FromProgram(const void* caller) {
  static const void* const program = [] {
    Dl_info info{};
    return dladdr(reinterpret_cast<const void*>(&Matches), &info) != 0 ? info.dli_fbase : nullptr;
  }();
  Dl_info info{};
  return program != nullptr && dladdr(caller, &info) != 0 && info.dli_fbase == program;
}

}  // namespace

// What is planted and who counts, for every thread. Never destroyed: a
// file call made while the program ends still finds it.
class IoFaults {
 public:
  static IoFaults& Get() {
    static IoFaults* const faults = new IoFaults;
    return *faults;
  }

  // The error the open of the input `path` is to fail with (0: none),
  // counted by every counter.
  int OpenInput(const char* path) {
    if (!watched_.load(std::memory_order_acquire) || path == nullptr) return 0;
    const std::lock_guard lock(mutex_);
    for (OpenCounter* counter : counters_) ++counter->opens_[path];
    return openError_ != 0 && Matches(path, openName_) ? openError_ : 0;
  }
  // The error the listing of the folder `path` is to fail with (0: none).
  int ListFolder(const char* path) {
    if (!watched_.load(std::memory_order_acquire) || path == nullptr) return 0;
    if (std::string_view(path).starts_with("/proc/")) return 0;  // the process's own entries are no input
    const std::lock_guard lock(mutex_);
    return openError_ != 0 && Matches(path, openName_) ? openError_ : 0;
  }
  int WriteError() const { return writeError_.load(std::memory_order_acquire); }
  bool Watched() const { return watched_.load(std::memory_order_acquire); }
  ExchangeCall Exchange() const { return exchange_.load(std::memory_order_acquire); }
  StampClockCall Clock() const { return clock_.load(std::memory_order_acquire); }
  FolderStatusCall Status() const { return status_.load(std::memory_order_acquire); }

  void SetOpenError(int error, std::string name) {
    const std::lock_guard lock(mutex_);
    openError_ = error;
    openName_ = std::move(name);
    Rewatch();
  }
  void SetWriteError(int error) { writeError_.store(error, std::memory_order_release); }
  void SetExchange(ExchangeCall call) { exchange_.store(call, std::memory_order_release); }
  void SetClock(StampClockCall clock, FolderStatusCall status) {
    clock_.store(clock, std::memory_order_release);
    status_.store(status, std::memory_order_release);
  }
  void Add(OpenCounter* counter) {
    const std::lock_guard lock(mutex_);
    counters_.push_back(counter);
    Rewatch();
  }
  void Remove(OpenCounter* counter) {
    const std::lock_guard lock(mutex_);
    std::erase(counters_, counter);
    Rewatch();
  }
  int Count(const OpenCounter& counter, const std::filesystem::path& name) {
    const std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& [path, opens] : counter.opens_)
      if (Matches(path, name.string())) count += opens;
    return count;
  }
  std::map<std::string, int> Opens(const OpenCounter& counter) {
    const std::lock_guard lock(mutex_);
    return counter.opens_;
  }

 private:
  void Rewatch() { watched_.store(openError_ != 0 || !counters_.empty(), std::memory_order_release); }

  std::atomic<bool> watched_{false};  // an open error planted, or a counter alive
  std::atomic<int> writeError_{0};
  std::atomic<ExchangeCall> exchange_{nullptr};
  std::atomic<StampClockCall> clock_{nullptr};
  std::atomic<FolderStatusCall> status_{nullptr};
  std::mutex mutex_;
  int openError_ = 0;
  std::string openName_;
  std::vector<OpenCounter*> counters_;
};

OpenCounter::OpenCounter() { IoFaults::Get().Add(this); }
OpenCounter::~OpenCounter() { IoFaults::Get().Remove(this); }
int OpenCounter::Count(const std::filesystem::path& name) const { return IoFaults::Get().Count(*this, name); }
std::map<std::string, int> OpenCounter::Opens() const { return IoFaults::Get().Opens(*this); }

namespace {

// The error an open by `caller` with `flags` is to fail with (0: none).
int OpenFault(const char* path, int flags, const void* caller) {
  IoFaults& faults = IoFaults::Get();
  if (!faults.Watched() || !OpensInput(flags) || !FromProgram(caller)) return 0;
  return faults.OpenInput(path);
}

int ListingFault(const char* path, const void* caller) {
  IoFaults& faults = IoFaults::Get();
  if (!faults.Watched() || !FromProgram(caller)) return 0;
  return faults.ListFolder(path);
}

int WriteFault(const void* caller) {
  const int error = IoFaults::Get().WriteError();
  return error != 0 && FromProgram(caller) ? error : 0;
}

// Whether this thread is inside a planted call: its own calls then go to
// the system (a planted exchange that exchanges for real, a planted stat
// that asks the system first).
thread_local bool t_inPlanted = false;

// `planted`, when there is one, the thread is not inside a planted call
// already and `caller` is the program's own code; else null.
template <typename Call>
Call Planted(Call planted, const void* caller) {
  return planted != nullptr && !t_inPlanted && FromProgram(caller) ? planted : nullptr;
}

// Runs the planted `call` with `arguments`, the thread's own calls going to
// the system meanwhile.
template <typename Call, typename... Arguments>
auto RunPlanted(Call call, Arguments... arguments) {
  struct Inside {
    Inside() { t_inPlanted = true; }
    ~Inside() { t_inPlanted = false; }
  } inside;
  return call(arguments...);
}

ExchangeCall PlantedExchange(int fromFolder, int toFolder, unsigned flags, const void* caller) {
  if (flags != RENAME_EXCHANGE || fromFolder != AT_FDCWD || toFolder != AT_FDCWD) return nullptr;
  return Planted(IoFaults::Get().Exchange(), caller);
}

StampClockCall PlantedClock(clockid_t clock, const void* caller) {
  return clock == CLOCK_REALTIME_COARSE ? Planted(IoFaults::Get().Clock(), caller) : nullptr;
}

FolderStatusCall PlantedStatus(const void* caller) { return Planted(IoFaults::Get().Status(), caller); }

}  // namespace
}  // namespace konshu::testing

namespace konshu {

void SetOpenErrorForTesting(int error, std::string name) { testing::IoFaults::Get().SetOpenError(error, std::move(name)); }
void SetWriteErrorForTesting(int error) { testing::IoFaults::Get().SetWriteError(error); }
void SetExchangeCallForTesting(ExchangeCall call) { testing::IoFaults::Get().SetExchange(call); }
void SetListingClockForTesting(StampClockCall clock, FolderStatusCall status) {
  testing::IoFaults::Get().SetClock(clock, status);
}

}  // namespace konshu

namespace {

// The definition the system (or a sanitizer's runtime) has behind this
// program's, looked up once.
template <typename Call>
Call Next(const char* name) {
  void* const call = dlsym(RTLD_NEXT, name);
  if (call == nullptr) {
    std::fprintf(stderr, "io_faults: no %s behind this program's\n", name);
    std::abort();
  }
  return reinterpret_cast<Call>(call);
}

// The mode argument of an open, which follows its flags when they create a
// file.
mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

// A call failed as a planted fault fails it: errno is the planted error.
template <typename Result>
Result FailedWith(int error, Result failed) {
  errno = error;
  return failed;
}

}  // namespace

using konshu::testing::ListingFault;
using konshu::testing::OpenFault;
using konshu::testing::PlantedClock;
using konshu::testing::PlantedExchange;
using konshu::testing::PlantedStatus;
using konshu::testing::RunPlanted;
using konshu::testing::WriteFault;

// Each call is handed on as asked unless a fault is planted for it.
extern "C" {

int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  if (const int error = OpenFault(path, flags, __builtin_return_address(0)); error != 0)
    return FailedWith<int>(error, -1);
  return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  if (const int error = OpenFault(path, flags, __builtin_return_address(0)); error != 0)
    return FailedWith<int>(error, -1);
  return next(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  if (const int error = OpenFault(path, flags, __builtin_return_address(0)); error != 0)
    return FailedWith<int>(error, -1);
  return next(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  if (const int error = OpenFault(path, flags, __builtin_return_address(0)); error != 0)
    return FailedWith<int>(error, -1);
  return next(folder, path, flags, mode);
}

DIR* opendir(const char* path) {
  static const auto next = Next<DIR* (*)(const char*)>("opendir");
  if (const int error = ListingFault(path, __builtin_return_address(0)); error != 0)
    return FailedWith<DIR*>(error, nullptr);
  return next(path);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (const int error = WriteFault(__builtin_return_address(0)); error != 0)
    return FailedWith<ssize_t>(error, -1);
  return next(fd, bytes, size);
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (const int error = WriteFault(__builtin_return_address(0)); error != 0)
    return FailedWith<ssize_t>(error, -1);
  return next(fd, bytes, size, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (const int error = WriteFault(__builtin_return_address(0)); error != 0)
    return FailedWith<ssize_t>(error, -1);
  return next(fd, bytes, size, offset);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  if (const auto planted = PlantedExchange(fromFolder, toFolder, flags, __builtin_return_address(0)))
    return RunPlanted(planted, from, to);
  return next(fromFolder, from, toFolder, to, flags);
}

int clock_gettime(clockid_t clock, struct timespec* now) noexcept {
  static const auto next = Next<int (*)(clockid_t, struct timespec*)>("clock_gettime");
  if (const auto planted = PlantedClock(clock, __builtin_return_address(0))) {
    *now = RunPlanted(planted);
    return 0;
  }
  return next(clock, now);
}

int stat(const char* path, struct stat* status) noexcept {
  static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
  if (const auto planted = PlantedStatus(__builtin_return_address(0))) return RunPlanted(planted, path, status);
  return next(path, status);
}

}  // extern "C"
