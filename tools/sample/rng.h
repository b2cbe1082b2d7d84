#pragma once
// A small deterministic random source for the sample week. It uses only
// integer arithmetic and exact floating-point steps, so a seed gives the same
// numbers with every compiler and library.
#include <cmath>
#include <cstdint>
#include <vector>

namespace konshu::sample {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}

  // splitmix64
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A value in [0, 1).
  double Real() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  // A whole number from lo to hi, both included.
  int Int(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(Next() % span);
  }
  bool Chance(double p) { return Real() < p; }
  // Roughly normal, mean 0 and deviation 1 (sum of four uniforms).
  double Normal() {
    const double s = Real() + Real() + Real() + Real() - 2.0;
    return s * 1.7320508075688772;
  }
  // An index into `weights` drawn in proportion to them; -1 when all are 0.
  int Pick(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    if (total <= 0) return -1;
    double x = Real() * total;
    for (size_t i = 0; i < weights.size(); ++i) {
      x -= weights[i];
      if (x < 0) return static_cast<int>(i);
    }
    for (size_t i = weights.size(); i-- > 0;)
      if (weights[i] > 0) return static_cast<int>(i);
    return -1;
  }
  template <typename T>
  const T& Of(const std::vector<T>& items) {
    return items[static_cast<size_t>(Int(0, static_cast<int>(items.size()) - 1))];
  }
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) {
      size_t j = static_cast<size_t>(Next() % i);
      std::swap(items[i - 1], items[j]);
    }
  }
  // A fresh source for a part of the world, so that parts do not disturb
  // each other's numbers.
  Rng Fork(uint64_t salt) { return Rng(Next() ^ (salt * 0xD6E8FEB86659FD93ull)); }

 private:
  uint64_t state_;
};

}  // namespace konshu::sample
