#include "change/fisher_test.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vexmor {

namespace {

// The hypergeometric law of the table's top-left cell x, its margins fixed:
// rows r1 and r2, first column k.
class Hypergeometric {
 public:
  Hypergeometric(int64_t r1, int64_t r2, int64_t k)
      : r1_(r1), r2_(r2), k_(k), low_(std::max<int64_t>(0, k - r2)), high_(std::min(k, r1)),
        constant_(LogFactorial(r1) + LogFactorial(r2) + LogFactorial(k) +
                  LogFactorial(r1 + r2 - k) - LogFactorial(r1 + r2)) {}

  int64_t low() const { return low_; }
  int64_t high() const { return high_; }
  // The most likely x.
  int64_t Mode() const {
    const double mode = std::floor((k_ + 1.0) * (r1_ + 1.0) / (r1_ + r2_ + 2.0));
    return std::clamp(static_cast<int64_t>(mode), low_, high_);
  }

  double LogP(int64_t x) const {
    return constant_ - LogFactorial(x) - LogFactorial(r1_ - x) - LogFactorial(k_ - x) -
           LogFactorial(r2_ - k_ + x);
  }
  // P(x - 1) / P(x) and P(x + 1) / P(x).
  double Down(int64_t x) const {
    return static_cast<double>(x) * static_cast<double>(r2_ - k_ + x) /
           (static_cast<double>(r1_ - x + 1) * static_cast<double>(k_ - x + 1));
  }
  double Up(int64_t x) const {
    return static_cast<double>(r1_ - x) * static_cast<double>(k_ - x) /
           (static_cast<double>(x + 1) * static_cast<double>(r2_ - k_ + x + 1));
  }

 private:
  static double LogFactorial(int64_t n) { return std::lgamma(static_cast<double>(n) + 1.0); }

  int64_t r1_, r2_, k_, low_, high_;
  double constant_;
};

// The sum, relative to the observed term, of the terms from `from` outward
// to the end in direction `step` (-1 or +1): they fall all the way, so the
// sum stops once a term no longer moves it.
double TailSum(const Hypergeometric& law, int64_t from, int step, double log_observed) {
  double term = std::exp(law.LogP(from) - log_observed);
  double sum = 0;
  const int64_t end = step < 0 ? law.low() : law.high();
  for (int64_t x = from;; x += step) {
    sum += term;
    if (x == end || term < sum * 1e-17) break;
    term *= step < 0 ? law.Down(x) : law.Up(x);
  }
  return sum;
}

// The first x from `inside` (where the law is above `limit`) toward `outside`
// (where it is at most `limit`) that is at most `limit`; the law falls
// monotonically between them.
int64_t FirstAtMost(const Hypergeometric& law, int64_t inside, int64_t outside, double limit) {
  while (inside + 1 < outside || outside + 1 < inside) {
    const int64_t middle = inside + (outside - inside) / 2;
    (law.LogP(middle) <= limit ? outside : inside) = middle;
  }
  return outside;
}

}  // namespace

double FisherTwoSided(int64_t a, int64_t b, int64_t c, int64_t d) {
  const Hypergeometric law(a + b, c + d, a + c);
  if (law.low() == law.high()) return 1;
  const double log_observed = law.LogP(a);
  const double limit = log_observed + std::log1p(1e-7);
  const int64_t mode = law.Mode();
  double sum = 0;
  // The tail below the mode: from low up to the last x at most the limit.
  if (law.LogP(law.low()) <= limit) {
    const int64_t last = law.LogP(mode) <= limit ? mode : FirstAtMost(law, mode, law.low(), limit);
    sum += TailSum(law, last, -1, log_observed);
  }
  // The tail above it.
  if (mode < law.high() && law.LogP(law.high()) <= limit) {
    const int64_t first =
        law.LogP(mode + 1) <= limit ? mode + 1 : FirstAtMost(law, mode + 1, law.high(), limit);
    sum += TailSum(law, first, +1, log_observed);
  }
  return std::min(1.0, sum * std::exp(log_observed));
}

void HolmAdjust(std::vector<double>* p) {
  const size_t m = p->size();
  std::vector<size_t> order(m);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [p](size_t x, size_t y) { return (*p)[x] < (*p)[y]; });
  double running = 0;
  for (size_t rank = 0; rank < m; ++rank) {
    double& value = (*p)[order[rank]];
    running = std::max(running, std::min(1.0, static_cast<double>(m - rank) * value));
    value = running;
  }
}

}  // namespace vexmor
