// The options of command f, with the classic miner's letters.
#ifndef VEXMOR_FIND_FIND_OPTIONS_H_
#define VEXMOR_FIND_FIND_OPTIONS_H_

#include <cstddef>
#include <cstdint>

#include "base/status.h"
#include "find/rule_drawing.h"

namespace vexmor {

struct CommandArgs;

struct FindOptions {
  bool itemsets = false;   // format 1; format 0 (rules) is the default
  double support = 10;     // percent of the transactions; negative: a count
  double confidence = 80;  // percent
  size_t min_items = 1;
  size_t max_items = SIZE_MAX;
  bool own_support = false;            // -o
  SetTarget target = SetTarget::kAll;  // -ts, -tc, -tm
  bool non_redundant = false;          // -r
  double improvement = 0;              // percent
  unsigned threads = 0;                // -j; 0: every core
};

// Reads the format and the options; a usage Status names the first wrong
// one.
Status ParseFindOptions(const CommandArgs& args, FindOptions* options);

// The least number of transactions that must hold a set (or a rule's
// body) for `support` percent of `transactions`, as the classic miner
// rounds it: up, after lowering the product by one rounding step, so that
// a threshold that falls exactly on a count takes it.
uint32_t MinimumCount(double support, uint32_t transactions);

// The confidence as a fraction, lowered by one rounding step so that a
// rule exactly at the threshold passes the comparison.
double LoweredConfidence(double confidence_percent);

// The least count of a rule's whole set for rules whose body reaches
// `body_count`: body_count x confidence, rounded the same way.
uint32_t MinimumRuleCount(uint32_t body_count, double confidence_percent);

}  // namespace vexmor

#endif  // VEXMOR_FIND_FIND_OPTIONS_H_
