// The seeded random numbers of the benchmark data generators: the same seed
// gives the same files on every machine, so that runs repeat.
#ifndef VEXMOR_BENCH_SEEDED_RANDOM_H_
#define VEXMOR_BENCH_SEEDED_RANDOM_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vexmor {

// xorshift64; one stream per program.
inline uint64_t random_state = 0x9e3779b97f4a7c15ULL;

inline uint32_t Random() {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 7;
  random_state ^= random_state << 17;
  return static_cast<uint32_t>(random_state >> 16);
}

// Uniform in [0, 1).
inline double Uniform() { return Random() / 4294967296.0; }

// Skewed choice in [0, n): small values far more often, as in real traffic.
inline uint32_t Skewed(uint32_t n) { return (Random() % n) * (Random() % n) / n; }

// True with the given probability.
inline bool Chance(double probability) { return Uniform() < probability; }

// Exponentially distributed, with the given mean.
inline double Exponential(double mean) { return -mean * std::log(1.0 - Uniform()); }

// Poisson distributed, with the given (small) mean.
inline int Poisson(double mean) {
  const double limit = std::exp(-mean);
  int count = 0;
  for (double product = Uniform(); product > limit; product *= Uniform()) ++count;
  return count;
}

// Normally distributed (Box-Muller).
inline double Normal(double mean, double deviation) {
  const double radius = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
  return mean + deviation * radius * std::cos(6.283185307179586 * Uniform());
}

// Ranks 0 .. n-1 drawn with weights 1 / (rank + 1)^exponent: a few ranks
// take most draws, as host names, clients and pages do in traffic.
class Zipf {
 public:
  Zipf(size_t n, double exponent) : cumulative_(n) {
    double sum = 0;
    for (size_t rank = 0; rank < n; ++rank) {
      sum += 1.0 / std::pow(static_cast<double>(rank + 1), exponent);
      cumulative_[rank] = sum;
    }
    for (double& c : cumulative_) c /= sum;
  }
  size_t Draw() const {
    const auto at = std::upper_bound(cumulative_.begin(), cumulative_.end(), Uniform());
    return std::min(static_cast<size_t>(at - cumulative_.begin()), cumulative_.size() - 1);
  }

 private:
  std::vector<double> cumulative_;
};

}  // namespace vexmor

#endif  // VEXMOR_BENCH_SEEDED_RANDOM_H_
