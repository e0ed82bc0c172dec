// The figures of a record computed from its counts in the capture, and
// whether the figures that s stored agree with them.
#ifndef VEXMOR_MEASURE_RECORD_MEASURES_H_
#define VEXMOR_MEASURE_RECORD_MEASURES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vexmor {

// A measure; empty (NULL in the tables) when its denominator is zero.
using Measure = std::optional<double>;

// 100 x part / whole as f and apriori print supports (base/percentage.h);
// NULL when whole is 0.
Measure Share(int64_t part, int64_t whole);

// The counts of a rule: N transactions, those holding the body, the head,
// and body and head together.
struct RuleCounts {
  int64_t transactions;
  int64_t body;
  int64_t head;
  int64_t rule;
};

struct RuleMeasures {
  Measure support;       // 100 x rule / N: the rule's own support
  Measure body_support;  // 100 x body / N
  Measure confidence;    // 100 x rule / body
  Measure lift;          // rule x N / (body x head)
  Measure leverage;      // rule / N - (body / N)(head / N)
  Measure conviction;    // (1 - head / N) / (1 - rule / body)
};

RuleMeasures MeasureRule(const RuleCounts& counts);

// True when `printed`, a figure as apriori printed it, is `value` rounded
// to the decimals it was printed with: they differ by at most half a unit
// of its last digit (and a relative 1e-9, for a value that lies on the
// rounding boundary and that binary arithmetic puts just beyond it). A
// figure that is not wholly a finite number (ReadNumber), or an absent
// value, never agrees.
bool AgreesWithPrinted(std::string_view printed, Measure value);

// A stored rule agrees when its confidence does, and its support does as
// the rule's support or as the body's (the miner prints either).
bool RuleAgrees(std::string_view support, std::string_view confidence,
                const RuleMeasures& measures);

// Writes `value` in the shortest form that reads back as the same double;
// returns the length. `out` holds kMaxMeasureLength bytes.
constexpr size_t kMaxMeasureLength = 32;
size_t FormatMeasure(double value, char* out);

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_RECORD_MEASURES_H_
