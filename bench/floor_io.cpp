// The floor of a step's file work: given what a step read and wrote, reads
// and writes the same bytes of the same files and nothing else, so that a
// step's processor time can be set against what its input and output cost
// at the least.
//
// Usage: konshu-bench-floor-io LIST FOLDER
// LIST holds one opened file a line, relative to FOLDER, in the order the
// step opened them:
//   R <bytes> <path>  open the file and read that many bytes of it (to its
//                     end when it is shorter)
//   W <bytes> <path>  open the file and write that many bytes to it from its
//                     start (created when missing, with its folder; an
//                     existing file is written over, not truncated first)
// Reads go through one buffer of 1 MiB and writes come from another, both
// made before the first file is opened: no buffer grows with the files.
// Exits 1 when a listed file cannot be read or written.
//
//        konshu-bench-floor-io --list TRACE FOLDER
// Prints the list of a step that ran on FOLDER under
//   strace -qq -xx -s 0 -e trace=openat,read,pread64,readv,preadv,write,
//          pwrite64,writev,pwritev,mmap,close,rename,renameat,renameat2
// from what the trace says the step did to each file under FOLDER that it
// opened (folders left out): the bytes its read calls returned and the bytes
// its mappings of the file cover count as read, the bytes its write calls
// took count as written, each open on a line of its own (on two when it
// both read and wrote; an open that did neither is a read of 0 bytes, or a
// write of 0 bytes when it could write). A file written under a temporary
// name counts under the name it was renamed to.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr size_t kBuffer = size_t{1} << 20;

struct Entry {
  char kind;
  uint64_t bytes;
  std::string path;
};

// Reads up to `bytes` of the file in pieces through `buffer`.
bool ReadPart(const std::string& path, uint64_t bytes, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  while (bytes > 0) {
    const size_t want = bytes < buffer.size() ? static_cast<size_t>(bytes) : buffer.size();
    const ssize_t r = ::read(fd, buffer.data(), want);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    bytes -= static_cast<uint64_t>(r);
  }
  ::close(fd);
  return ok;
}

// Writes `bytes` bytes from the start of the file, in pieces from `piece`.
// A folder the step made for the file is made too.
bool WritePart(const std::string& path, uint64_t bytes, const std::vector<char>& piece) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ENOENT) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd < 0) return false;
  bool ok = true;
  while (bytes > 0) {
    const size_t want = bytes < piece.size() ? static_cast<size_t>(bytes) : piece.size();
    const ssize_t r = ::write(fd, piece.data(), want);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = false;
      break;
    }
    bytes -= static_cast<uint64_t>(r);
  }
  return ::close(fd) == 0 && ok;
}

// The quoted strings of a trace line written with -xx (every byte as \xHH).
std::vector<std::string> QuotedStrings(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = line.find('"', at)) != std::string::npos) {
    std::string s;
    size_t i = at + 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x') {
        s += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        s += line[i];
      }
    }
    out.push_back(s);
    at = i + 1;
  }
  return out;
}

// The call's name, its arguments split at ", " (good enough for the number
// arguments this reads; quoted strings are taken apart by QuotedStrings) and
// its result, or false for a line that is no finished call.
bool SplitCall(const std::string& line, std::string& name, std::vector<std::string>& args, long long& result) {
  if (line.find("unfinished") != std::string::npos || line.find("resumed") != std::string::npos) return false;
  // The result follows the last " = ", which strace pads to a column.
  const size_t open = line.find('(');
  const size_t equals = line.rfind(" = ");
  if (open == std::string::npos || equals == std::string::npos || equals < open) return false;
  const size_t close = line.find_last_not_of(' ', equals);
  if (line[close] != ')') return false;
  name = line.substr(0, open);
  const std::string r = line.substr(equals + 3);
  if (r.empty() || r[0] == '-' || r[0] == '?') return false;  // failed
  result = r.compare(0, 2, "0x") == 0 ? 0 : std::atoll(r.c_str());
  args.clear();
  const std::string inner = line.substr(open + 1, close - open - 1);
  size_t start = 0;
  for (;;) {
    const size_t comma = inner.find(", ", start);
    args.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 2;
  }
  return true;
}

int ListFromTrace(const char* tracePath, const std::string& folderArg) {
  std::ifstream trace(tracePath);
  if (!trace) {
    std::cerr << "konshu-bench-floor-io: cannot read " << tracePath << "\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string folder = fs::absolute(folderArg).lexically_normal().string() + "/";
  auto inside = [&](const std::string& path, std::string& relative) {
    const std::string p = fs::path(path).lexically_normal().string();
    if (p.compare(0, folder.size(), folder) != 0) return false;
    relative = p.substr(folder.size());
    return !relative.empty();
  };
  // One open of a file: what was read and written through it.
  struct Open {
    std::string path;
    bool writes = false;
    uint64_t read = 0, written = 0;
  };
  std::vector<Open> opens;
  std::map<long long, size_t> byFd;  // open descriptors of files under the folder
  std::string name;
  std::vector<std::string> args;
  long long result = 0;
  for (std::string line; std::getline(trace, line);) {
    if (!SplitCall(line, name, args, result)) continue;
    const auto fd = [&]() { return args.empty() ? -1LL : std::atoll(args[0].c_str()); };
    if (name == "openat") {
      const std::vector<std::string> paths = QuotedStrings(line);
      std::string relative;
      if (paths.size() != 1 || !inside(paths[0], relative) || line.find("O_DIRECTORY") != std::string::npos) continue;
      const bool writes = line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos;
      // A folder opened for reading is no file the step read.
      if (!writes && fs::is_directory(folder + relative)) continue;
      byFd[result] = opens.size();
      opens.push_back({relative, writes, 0, 0});
    } else if (name == "close") {
      byFd.erase(fd());
    } else if (name == "read" || name == "pread64" || name == "readv" || name == "preadv") {
      const auto it = byFd.find(fd());
      if (it != byFd.end()) opens[it->second].read += static_cast<uint64_t>(result);
    } else if (name == "write" || name == "pwrite64" || name == "writev" || name == "pwritev") {
      const auto it = byFd.find(fd());
      if (it != byFd.end()) opens[it->second].written += static_cast<uint64_t>(result);
    } else if (name == "mmap" && args.size() == 6) {
      const auto it = byFd.find(std::atoll(args[4].c_str()));
      if (it != byFd.end()) opens[it->second].read += std::strtoull(args[1].c_str(), nullptr, 10);
    } else if (name.compare(0, 6, "rename") == 0) {
      const std::vector<std::string> paths = QuotedStrings(line);
      std::string a, b;
      if (paths.size() != 2 || !inside(paths[0], a) || !inside(paths[1], b)) continue;
      // What was written under the first name now stands under the second.
      for (Open& o : opens) {
        if (o.path == a) o.path = b;
      }
    }
  }
  // An open that neither read nor wrote counts as a read, or as a write
  // when it could write (it may have made the file).
  for (const Open& o : opens) {
    if (o.read > 0 || (o.written == 0 && !o.writes)) std::cout << "R " << o.read << " " << o.path << "\n";
    if (o.written > 0 || (o.read == 0 && o.writes)) std::cout << "W " << o.written << " " << o.path << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--list") return ListFromTrace(argv[2], argv[3]);
  if (argc != 3) {
    std::cerr << "usage: konshu-bench-floor-io LIST FOLDER\n"
                 "       konshu-bench-floor-io --list TRACE FOLDER\n";
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::cerr << "konshu-bench-floor-io: cannot read " << argv[1] << "\n";
    return 2;
  }
  const std::string folder = std::string(argv[2]) + "/";
  std::vector<Entry> entries;
  for (std::string line; std::getline(list, line);) {
    if (line.size() < 4 || (line[0] != 'R' && line[0] != 'W') || line[1] != ' ') continue;
    const size_t blank = line.find(' ', 2);
    if (blank == std::string::npos) continue;
    entries.push_back({line[0], std::stoull(line.substr(2, blank - 2)), folder + line.substr(blank + 1)});
  }
  std::vector<char> in(kBuffer), out(kBuffer, 'x');
  int failed = 0;
  for (const Entry& e : entries) {
    const bool ok = e.kind == 'R' ? ReadPart(e.path, e.bytes, in) : WritePart(e.path, e.bytes, out);
    if (!ok && ++failed <= 5) std::cerr << "konshu-bench-floor-io: cannot " << (e.kind == 'R' ? "read " : "write ") << e.path << "\n";
  }
  return failed == 0 ? 0 : 1;
}
