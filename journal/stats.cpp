// SPDX-License-Identifier: MIT
#include "journal/stats.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace qv {

namespace {

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The sums r is made of, in whole numbers.
struct Sums {
  int64_t n = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0;
};

Sums SumsOf(std::span<const int> x, std::span<const int> y) {
  Sums s;
  s.n = static_cast<int64_t>(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    s.x += x[i];
    s.y += y[i];
    s.xx += int64_t{x[i]} * x[i];
    s.yy += int64_t{y[i]} * y[i];
    s.xy += int64_t{x[i]} * y[i];
  }
  return s;
}

// n Sxx - Sx^2 and n Syy - Sy^2: n^2 times the variances; zero when a
// series does not vary.
int64_t SpreadX(const Sums& s) { return s.n * s.xx - s.x * s.x; }
int64_t SpreadY(const Sums& s) { return s.n * s.yy - s.y * s.y; }
bool Defined(const Sums& s) { return s.n >= 2 && SpreadX(s) > 0 && SpreadY(s) > 0; }

}  // namespace

uint64_t SplitMix64::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

Xoshiro256::Xoshiro256(uint64_t seed) {
  SplitMix64 seeder(seed);
  for (uint64_t& word : s_) word = seeder.Next();
}

uint64_t Xoshiro256::Next() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

uint64_t Xoshiro256::Below(uint64_t n) {
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  const uint64_t limit = max - (max % n + 1) % n;  // draws above it fall in the incomplete block
  uint64_t x = Next();
  while (x > limit) x = Next();
  return x % n;
}

void Shuffle(std::vector<int>& values, Xoshiro256& rng) {
  for (size_t i = values.size(); i > 1; --i) {
    const size_t j = static_cast<size_t>(rng.Below(i));
    std::swap(values[i - 1], values[j]);
  }
}

std::optional<double> PearsonR(std::span<const int> x, std::span<const int> y) {
  if (x.size() != y.size()) return std::nullopt;
  const Sums s = SumsOf(x, y);
  if (!Defined(s)) return std::nullopt;
  const double num = static_cast<double>(s.n * s.xy - s.x * s.y);
  return num / std::sqrt(static_cast<double>(SpreadX(s)) * static_cast<double>(SpreadY(s)));
}

std::optional<double> PermutationP(std::span<const int> x, std::span<const int> y, int shuffles, uint64_t seed) {
  if (x.size() != y.size() || shuffles < 1) return std::nullopt;
  const Sums s = SumsOf(x, y);
  if (!Defined(s)) return std::nullopt;
  // n, Sx and Sy, and the spreads, stay the same in every shuffle: |r| is at
  // least the observed one exactly when |n Sxy - Sx Sy| is.
  const int64_t observed = std::llabs(s.n * s.xy - s.x * s.y);
  std::vector<int> shuffled(y.begin(), y.end());
  Xoshiro256 rng(seed);
  int64_t as_large = 0;
  for (int k = 0; k < shuffles; ++k) {
    Shuffle(shuffled, rng);
    int64_t xy = 0;
    for (size_t i = 0; i < x.size(); ++i) xy += int64_t{x[i]} * shuffled[i];
    if (std::llabs(s.n * xy - s.x * s.y) >= observed) ++as_large;
  }
  return static_cast<double>(as_large + 1) / static_cast<double>(shuffles + 1);
}

}  // namespace qv
