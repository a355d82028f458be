// SPDX-License-Identifier: MIT
#pragma once
// The journal's statistics, pure and exact where they can be: Pearson's r
// between two series of whole numbers, and its two-sided permutation
// p-value from a fixed number of shuffles with a fixed seed. The shuffles
// come from our own generator (splitmix64 seeding xoshiro256**) and our own
// Fisher-Yates shuffle, and each shuffled r is compared in whole numbers, so
// a p-value is the same on every machine and library.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// splitmix64: the seeding generator.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next();

 private:
  uint64_t state_;
};

// xoshiro256**, its four words of state set from splitmix64.
class Xoshiro256 {
 public:
  explicit Xoshiro256(uint64_t seed);
  explicit Xoshiro256(const std::array<uint64_t, 4>& state) : s_(state) {}
  uint64_t Next();
  // A whole number 0 .. n - 1 (n > 0), each equally likely: draws that fall
  // in the incomplete last block are drawn again.
  uint64_t Below(uint64_t n);

 private:
  std::array<uint64_t, 4> s_;
};

// Fisher-Yates: every order equally likely.
void Shuffle(std::vector<int>& values, Xoshiro256& rng);

// Pearson's r of the pairs (x[i], y[i]); nothing when there are fewer than
// two pairs or either series does not vary (all the same value).
std::optional<double> PearsonR(std::span<const int> x, std::span<const int> y);

inline constexpr int kShuffles = 10000;
inline constexpr uint64_t kShuffleSeed = 0x51564A4E2026ull;

// The two-sided permutation p-value of r: y is shuffled `shuffles` times
// against x, and p = (k + 1) / (shuffles + 1), where k counts the shuffles
// whose |r| is at least the observed |r|. Nothing where r is undefined.
std::optional<double> PermutationP(std::span<const int> x, std::span<const int> y, int shuffles = kShuffles,
                                   uint64_t seed = kShuffleSeed);

}  // namespace qv
