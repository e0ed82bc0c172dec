/*
 * Turns the raw counts of each candidate into figures, a label and a rank. JudgeChanges needs two
 * passes over the changes: the Holm adjustment takes all the p-values at once, and Label reads the
 * adjusted value. RankChanges sorts by label and excess, so it has to run after JudgeChanges has
 * filled them.
 */
#include "change/change_judgement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

#include "change/fisher_test.h"

namespace vexmor {

const char* LabelName(ChangeLabel label) {
  switch (label) {
    case ChangeLabel::kNew:
      return "new";
    case ChangeLabel::kGrew:
      return "grew";
    case ChangeLabel::kShrank:
      return "shrank";
    case ChangeLabel::kVanished:
      return "vanished";
    case ChangeLabel::kStable:
      break;
  }
  return "stable";
}

namespace {

ChangeLabel Label(const Change& change, const ChangeTest& test) {
  // Zero counts are settled before the level is looked at, so a set held on one side only is new
  // or vanished whatever its q-value.
  if (change.baseline_count == 0) return ChangeLabel::kNew;
  if (change.incident_count == 0) return ChangeLabel::kVanished;
  if (change.q_value <= test.level) {
    if (change.growth >= test.growth) return ChangeLabel::kGrew;
    if (change.growth <= 1 / test.growth) return ChangeLabel::kShrank;
  }
  return ChangeLabel::kStable;
}

}  // namespace

void JudgeChanges(const ChangeTest& test, std::vector<Change>* changes) {
  const double n_b = static_cast<double>(test.baseline_transactions);
  const double n_i = static_cast<double>(test.incident_transactions);
  std::vector<double> p;
  p.reserve(changes->size());
  for (Change& change : *changes) {
    const double baseline = static_cast<double>(change.baseline_count);
    const double incident = static_cast<double>(change.incident_count);
    // For 10 of 1000 baseline and 30 of 500 incident transactions, growth is 0.06 / 0.01 = 6 and
    // excess is 30 - 10 * 500 / 1000 = 25.
    change.growth = change.baseline_count == 0 ? std::numeric_limits<double>::infinity()
                                               : (incident / n_i) / (baseline / n_b);
    change.excess = incident - baseline * n_i / n_b;
    change.p_value =
        FisherTwoSided(change.baseline_count, change.baseline_body - change.baseline_count,
                       change.incident_count, change.incident_body - change.incident_count);
    p.push_back(change.p_value);
  }
  // Adjusts in place; the loop below pairs p[i] with changes[i], so the order must hold.
  HolmAdjust(&p);
  for (size_t i = 0; i < changes->size(); ++i) {
    Change& change = (*changes)[i];
    change.q_value = p[i];
    change.label = Label(change, test);
  }
}

std::vector<size_t> RankChanges(const std::vector<Change>& changes) {
  std::vector<size_t> order(changes.size());
  std::iota(order.begin(), order.end(), 0);
  const auto key = [&changes](size_t i) {
    const Change& change = changes[i];
    // Rules drawn from one set share excess, size and node, so the head settles their order, which
    // std::sort would otherwise leave open.
    return std::make_tuple(change.label == ChangeLabel::kStable, -std::fabs(change.excess),
                           change.size, change.node, change.head);
  };
  std::sort(order.begin(), order.end(), [&key](size_t x, size_t y) { return key(x) < key(y); });
  return order;
}

}  // namespace vexmor
