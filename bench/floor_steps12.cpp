// The floor of steps 1 and 2: the same reads and writes with no work between
// them. Reads every file of the input folder whole, then writes the files of
// a list (one "size path" a line, the path relative to the output folder)
// anew, each with one write, and closes them. Prints the wall time and the
// bytes and files read and written.
//
// Usage: konshu-bench-floor-steps12 INPUT_FOLDER LIST OUTPUT_FOLDER
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t r = ::write(fd, data, size);
    if (r <= 0) return false;
    data += r;
    size -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s INPUT_FOLDER LIST OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path input = argv[1], output = argv[3];
  std::vector<std::pair<uint64_t, std::string>> outputs;
  {
    std::ifstream list(argv[2]);
    uint64_t size = 0;
    std::string path;
    while (list >> size && std::getline(list >> std::ws, path)) outputs.emplace_back(size, path);
  }
  std::vector<std::filesystem::path> inputs;
  for (const auto& e : std::filesystem::recursive_directory_iterator(input))
    if (e.is_regular_file()) inputs.push_back(e.path());
  std::sort(inputs.begin(), inputs.end());

  const auto start = std::chrono::steady_clock::now();
  // The reads: each file whole into memory, as a reader that keeps it would.
  std::string bytes;
  uint64_t read = 0;
  for (const auto& p : inputs) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    const auto size = static_cast<size_t>(std::filesystem::file_size(p));
    if (bytes.size() < size) bytes.resize(size);
    size_t got = 0;
    while (got < size) {
      const ssize_t r = ::read(fd, bytes.data() + got, size - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    ::close(fd);
    read += got;
  }
  // The writes: each file anew with one write of its whole size.
  uint64_t written = 0;
  std::string folderMade;
  for (const auto& [size, rel] : outputs) {
    const std::filesystem::path p = output / rel;
    if (p.parent_path().string() != folderMade) {
      std::filesystem::create_directories(p.parent_path());
      folderMade = p.parent_path().string();
    }
    if (bytes.size() < size) bytes.resize(size, ' ');
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !WriteAll(fd, bytes.data(), size) || ::close(fd) != 0) return 1;
    written += size;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seconds %.4f\nread %llu bytes %zu files\nwritten %llu bytes %zu files\n", seconds,
              static_cast<unsigned long long>(read), inputs.size(), static_cast<unsigned long long>(written),
              outputs.size());
  return 0;
}
