// What a candidate set's (or rule's) counts on the two sides say: its
// supports, growth, excess, Fisher's p-value, Holm's adjustment over every
// candidate, its label, and the rank the report and the tables list it in.
// An itemset is tested on (holding it, not holding it) x (baseline,
// incident); a rule on (body with head, body without head) x (baseline,
// incident), so on its confidence. Growth and excess are those of the
// set's (the whole rule's) support.
#ifndef VEXMOR_CHANGE_CHANGE_JUDGEMENT_H_
#define VEXMOR_CHANGE_CHANGE_JUDGEMENT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexmor {

enum class ChangeLabel { kNew, kGrew, kShrank, kVanished, kStable };

// The label as stored and printed: "new", "grew", ...
const char* LabelName(ChangeLabel label);

struct Change {
  static constexpr size_t kNone = SIZE_MAX;

  static constexpr uint32_t kNoHead = UINT32_MAX;

  uint32_t node;           // the set's (the whole rule's) node in the tree of candidates
  uint32_t head;           // a rule's head, an item of the set; kNoHead for an itemset
  size_t size;             // the set's items
  int64_t baseline_count;  // transactions that hold the set
  int64_t incident_count;
  int64_t baseline_body;  // a rule's body count; an itemset's: all transactions
  int64_t incident_body;
  // Filled by JudgeChanges:
  double growth = 0;  // incident support / baseline support; infinite when baseline_count = 0
  double excess = 0;  // incident_count - baseline_count * N_I / N_B
  double p_value = 1;
  double q_value = 1;  // Holm-adjusted over every candidate
  ChangeLabel label = ChangeLabel::kStable;
  // Set by the caller: the index of the reported subset with the same
  // counts on both sides that explains this change, or kNone.
  size_t explained_by = kNone;
};

struct ChangeTest {
  int64_t baseline_transactions;  // N_B, at least 1
  int64_t incident_transactions;  // N_I, at least 1
  double growth;                  // g
  double level;                   // q
};

// Fills the figures and the label of every change.
void JudgeChanges(const ChangeTest& test, std::vector<Change>* changes);

// The order of the report: every change but the stable ones first, then
// the stable; within each, by the size of the excess (in either
// direction), then by fewer items, then by node. Returns the indexes of
// `changes` in that order.
std::vector<size_t> RankChanges(const std::vector<Change>& changes);

}  // namespace vexmor

#endif  // VEXMOR_CHANGE_CHANGE_JUDGEMENT_H_
