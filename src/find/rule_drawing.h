// Draws association rules (one head item, a body of the rest) and the
// closed and maximal sets from the tree of every frequent set, with the
// thresholds of the classic miner.
#ifndef VEXMOR_FIND_RULE_DRAWING_H_
#define VEXMOR_FIND_RULE_DRAWING_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/status.h"
#include "find/item_appearance.h"

namespace vexmor {

class OrderedTasks;
class ResultWriter;
struct SetTree;

struct RuleThresholds {
  uint32_t body_count;  // a rule's body must be held by this many transactions
  double confidence;    // a fraction, already lowered by one rounding step
  bool own_support;     // report the rule's own support, not its body's
  size_t min_items;     // items in the whole rule
  size_t max_items;
  // With `non_redundant`, a rule is left out when a rule with the same head
  // and a proper subset of its body reaches its confidence less
  // `improvement` (a fraction).
  bool non_redundant;
  double improvement;
};

// Writes every rule of `tree`'s sets that meets `thresholds` and whose
// head may appear in a head and whose body items in a body (`appearance`
// by item of the tree; empty: every item anywhere), on the workers of
// `tasks`, each through its own writer (writers[worker]). Fails as
// OrderedTasks::Run does.
Status DrawRules(const SetTree& tree, const RuleThresholds& thresholds,
                 const std::vector<Appearance>& appearance, OrderedTasks* tasks,
                 const std::vector<ResultWriter*>& writers);

enum class SetTarget { kAll, kClosed, kMaximal };

// Writes the sets of `tree` with min_items to max_items items that are
// closed (no set with one more item is held as often) or maximal (no set
// with one more item is in the tree). The tree must hold the sets of up to
// max_items + 1 items, for the sets of max_items items to be judged. Runs
// and writes as DrawRules does.
Status DrawSets(const SetTree& tree, SetTarget target, size_t min_items, size_t max_items,
                OrderedTasks* tasks, const std::vector<ResultWriter*>& writers);

}  // namespace vexmor

#endif  // VEXMOR_FIND_RULE_DRAWING_H_
