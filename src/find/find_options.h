// The options of command f, with the classic miner's letters.
#ifndef VEXMOR_FIND_FIND_OPTIONS_H_
#define VEXMOR_FIND_FIND_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  bool own_support = false;               // -o
  SetTarget target = SetTarget::kAll;     // -ts, -tc, -tm
  bool non_redundant = false;             // -r
  double improvement = 0;                 // percent
  unsigned threads = 0;                   // -j; 0: every core
  const char* appearance_file = nullptr;  // -R: where each item may appear
  std::string left_out_fields;            // -X: field keys, separated by commas
};

// Reads the format and the options; a usage Status names the first wrong
// one. -R and -X take their value joined to the letter or as the next
// argument.
Status ParseFindOptions(const CommandArgs& args, FindOptions* options);

// Reads the option words[*next] ("-s10", "-tc", "-R app.txt") into
// *options when its letter is one of `letters` (f takes every letter of
// FindOptions, d some); -R and -X take their value joined to the letter or
// as the next word, and *next is left at the last word read. A usage Status
// names a wrong option, or a second -R.
Status ReadFindOption(const std::vector<const char*>& words, size_t* next, std::string_view letters,
                      FindOptions* options);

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

// The thresholds of a run over `transactions` transactions, built once from
// the options, as the classic miner rounds them: a count up, after lowering
// the product by one rounding step, so that a threshold that falls exactly
// on a count takes it; the confidence lowered by one rounding step, so that
// a rule exactly at it passes the comparison.
struct Thresholds {
  // The least count of a set the miner keeps: the support's count, or for
  // rules that report their body's support, the least count of a rule's
  // whole set whose body reaches it (body count x confidence).
  uint32_t set_count;
  RuleThresholds rules;
};
Thresholds BuildThresholds(const FindOptions& options, uint32_t transactions);

}  // namespace vexmor

#endif  // VEXMOR_FIND_FIND_OPTIONS_H_
