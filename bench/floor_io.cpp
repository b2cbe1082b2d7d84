// The floor of a step's file work: given the files a step read and wrote,
// reads and writes the same bytes and nothing else, so that a step's
// processor time can be set against what its input and output cost at the
// least.
//
// Usage: konshu-bench-floor-io LIST FOLDER
// LIST holds one file a line, relative to FOLDER, in the order the step
// first touched them:
//   R <path>          read the whole file once
//   W <bytes> <path>  write a file of that many bytes whole (created, or
//                     replaced when it exists)
// Exits 1 when a listed file cannot be read or written.
//
//        konshu-bench-floor-io --list TRACE FOLDER
// Prints the list of a step that ran on FOLDER under
// `strace -qq -xx -e trace=openat,rename,renameat,renameat2 -o TRACE`:
// every regular file under FOLDER the step opened for reading, and every
// file it opened for writing with the size the file has now (a file renamed
// afterwards counts under its last name; one that is gone is left out).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Entry {
  char kind;
  size_t bytes;
  std::string path;
};

// Reads the file to its end through `buffer`.
bool ReadWhole(const std::string& path, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (;;) {
    const ssize_t r = ::read(fd, buffer.data(), buffer.size());
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = r == 0;
      break;
    }
  }
  ::close(fd);
  return ok;
}

bool WriteWhole(const std::string& path, const std::vector<char>& bytes, size_t n) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < n) {
    const ssize_t r = ::write(fd, bytes.data() + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(r);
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
  struct Touch {
    char kind;
    std::string path;
  };
  std::vector<Touch> touches;
  std::set<std::string> read, written;
  for (std::string line; std::getline(trace, line);) {
    if (line.find("unfinished") != std::string::npos || line.find("resumed") != std::string::npos) continue;
    const size_t result = line.rfind(" = ");
    if (result == std::string::npos || line.compare(result + 3, 1, "-") == 0) continue;
    const std::vector<std::string> paths = QuotedStrings(line);
    std::string a, b;
    if (line.rfind("openat(", 0) == 0 && paths.size() == 1 && inside(paths[0], a)) {
      if (line.find("O_DIRECTORY") != std::string::npos) continue;
      const bool writes = line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos;
      if (writes) {
        if (written.insert(a).second) touches.push_back({'W', a});
      } else if (fs::is_regular_file(folder + a) && read.insert(a).second) {
        touches.push_back({'R', a});
      }
    } else if (line.rfind("rename", 0) == 0 && paths.size() == 2 && inside(paths[0], a) && inside(paths[1], b)) {
      // A file written under a temporary name counts under the name it gets.
      if (written.count(a) && written.insert(b).second) touches.push_back({'W', b});
    }
  }
  for (const Touch& t : touches) {
    if (t.kind == 'R') {
      std::cout << "R " << t.path << "\n";
      continue;
    }
    std::error_code ec;
    const auto size = fs::file_size(folder + t.path, ec);
    if (!ec && fs::is_regular_file(folder + t.path)) std::cout << "W " << size << " " << t.path << "\n";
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
  size_t largest = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.size() > 2 && line[0] == 'R' && line[1] == ' ') {
      entries.push_back({'R', 0, folder + line.substr(2)});
    } else if (line.size() > 2 && line[0] == 'W' && line[1] == ' ') {
      const size_t blank = line.find(' ', 2);
      if (blank == std::string::npos) continue;
      const size_t bytes = std::stoul(line.substr(2, blank - 2));
      entries.push_back({'W', bytes, folder + line.substr(blank + 1)});
      if (bytes > largest) largest = bytes;
    }
  }
  std::vector<char> in(1 << 20), out(largest, 'x');
  int failed = 0;
  for (const Entry& e : entries) {
    const bool ok = e.kind == 'R' ? ReadWhole(e.path, in) : WriteWhole(e.path, out, e.bytes);
    if (!ok && ++failed <= 5) std::cerr << "konshu-bench-floor-io: cannot " << (e.kind == 'R' ? "read " : "write ") << e.path << "\n";
  }
  return failed == 0 ? 0 : 1;
}
