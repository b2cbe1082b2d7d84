// The floor of steps 1 and 2: the same reads and writes with no work between
// them. Reads every file of the input folder whole (mapped, each byte looked
// at once), then writes the files of
// a list (one "size path" a line, the path relative to the output folder)
// anew, each with one write, and closes them. Prints the wall time and the
// bytes and files read and written.
//
// Usage: konshu-bench-floor-steps12 INPUT_FOLDER LIST OUTPUT_FOLDER
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

  // The bytes written come from a buffer made before the clock starts.
  uint64_t largest = 0;
  for (const auto& o : outputs) largest = std::max(largest, o.first);
  const std::string bytes(static_cast<size_t>(largest), ' ');

  const auto start = std::chrono::steady_clock::now();
  // The reads: each file mapped, as the steps' readers do, and every byte
  // looked at once.
  uint64_t read = 0;
  unsigned sum = 0;
  for (const auto& p : inputs) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 1;
    const auto size = static_cast<size_t>(st.st_size);
    if (size > 0) {
      void* m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (m == MAP_FAILED) return 1;
      const auto* c = static_cast<const unsigned char*>(m);
      for (size_t i = 0; i < size; ++i) sum += c[i];
      ::munmap(m, size);
    }
    ::close(fd);
    read += size;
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
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !WriteAll(fd, bytes.data(), size) || ::close(fd) != 0) return 1;
    written += size;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seconds %.4f (check %u)\nread %llu bytes %zu files\nwritten %llu bytes %zu files\n", seconds, sum,
              static_cast<unsigned long long>(read), inputs.size(), static_cast<unsigned long long>(written),
              outputs.size());
  return 0;
}
