// Fisher's exact test on a 2x2 table, two-sided, and Holm's adjustment of a
// family of p-values.
#ifndef VEXMOR_CHANGE_FISHER_TEST_H_
#define VEXMOR_CHANGE_FISHER_TEST_H_

#include <cstdint>
#include <vector>

namespace vexmor {

// The two-sided p-value of the table
//   a b
//   c d
// with its margins fixed: the sum of the hypergeometric probabilities of
// every table with those margins that is no more likely than this one
// (within a relative 1e-7, as is usual, so that ties count). The terms come
// from log-gamma values and are summed as ratios to the observed term,
// outward from the two ends of the region below it, so the result holds its
// precision for counts in the millions and costs time in the width of the
// tails that matter only. Capped at 1.
double FisherTwoSided(int64_t a, int64_t b, int64_t c, int64_t d);

// Holm's step-down adjustment of `p` (in place): the i-th smallest of m
// values becomes max over j <= i of min(1, (m - j + 1) * p_j), so the
// adjusted values keep the order of the raw ones and never pass 1.
void HolmAdjust(std::vector<double>* p);

}  // namespace vexmor

#endif  // VEXMOR_CHANGE_FISHER_TEST_H_
