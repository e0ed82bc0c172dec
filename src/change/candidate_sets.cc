#include "change/candidate_sets.h"

#include <algorithm>
#include <cassert>

#include "base/interrupt.h"
#include "change/side_reading.h"
#include "file/output_file.h"
#include "find/itemset_miner.h"
#include "find/ordered_tasks.h"
#include "find/transaction_base.h"
#include "measure/itemset_tree.h"

namespace vexmor {

// One worker's count of the incident: a tree of every set of its own and
// the first examples of each among the transactions the worker counted (as
// incident transaction numbers), taken in rising order.
struct CandidateSets::IncidentCount : public ItemsetTree::ExampleSink {
  ItemsetTree tree;
  std::vector<uint32_t> tree_node;            // by node of `tree`: the node of tree_
  std::vector<ItemsetTree::Node> count_node;  // by node of tree_: the node of `tree`
  std::vector<uint32_t> examples;             // by node of tree_, kExamples places each
  std::vector<uint8_t> example_count;
  size_t counting = 0;  // the incident transaction being counted
  std::vector<int> items;

  void Take(ItemsetTree::Node node, const char*) override {
    const uint32_t at = tree_node[node];
    examples[at * kExamples + example_count[at]++] = static_cast<uint32_t>(counting);
  }
};

CandidateSets::CandidateSets(const TransactionBase& pooled, size_t baseline_transactions,
                             const TransactionIds& incident_ids)
    : pooled_(pooled), baseline_transactions_(baseline_transactions), incident_ids_(incident_ids) {}

CandidateSets::~CandidateSets() = default;

int64_t CandidateSets::incident_transactions() const {
  return static_cast<int64_t>(pooled_.transaction_count() - baseline_transactions_);
}

Status CandidateSets::Find(const FindOptions& options, const std::vector<Appearance>& appearance,
                           unsigned threads, const InterruptWatch& watch) {
  baseline_least_ =
      std::max(1u, MinimumCount(options.support, static_cast<uint32_t>(baseline_transactions_)));
  incident_least_ =
      std::max(1u, MinimumCount(options.support, static_cast<uint32_t>(incident_transactions())));
  // A rule's whole set is held at least (its body's least count) x (the
  // confidence) times on a side where the rule reaches both.
  const bool rules = !options.itemsets;
  const uint32_t set_least =
      rules ? std::max(1u, std::min(MinimumRuleCount(baseline_least_, options.confidence),
                                    MinimumRuleCount(incident_least_, options.confidence)))
            : std::min(baseline_least_, incident_least_);
  miner_ = std::make_unique<ItemsetMiner>(pooled_, set_least, ItemsetMiner::Use::kTree, appearance);
  // A closed or maximal set of max_items items is judged by its sets of one
  // more item.
  const size_t depth = options.target == SetTarget::kAll || options.max_items == SIZE_MAX
                           ? options.max_items
                           : options.max_items + 1;
  // The tree's building writes nothing, but its tasks hand their bytes to
  // an open file.
  OutputFile nowhere;
  if (!nowhere.OpenForAppend("/dev/null"))
    return Status::Failure("can't open /dev/null for mining");
  OrderedTasks tasks(&nowhere, threads);
  VEXMOR_RETURN_IF_ERROR(miner_->BuildTree(depth, &tasks, &tree_));
  if (watch.Interrupted()) return Status::Interrupted();
  parent_.assign(tree_.nodes.size(), SetTree::kNone);
  for (uint32_t node = 0; node < tree_.nodes.size(); ++node)
    for (uint32_t k = 0; k < tree_.nodes[node].child_count; ++k)
      parent_[tree_.nodes[node].first_child + k] = node;
  VEXMOR_RETURN_IF_ERROR(CountIncident(&tasks));
  if (watch.Interrupted()) return Status::Interrupted();
  if (rules) {
    ChooseRules(options);
  } else {
    Choose(options);
  }
  Explain();
  return Status();
}

// Every set of the tree counted in one pass over the incident transactions,
// each recoded into the miner's numbers (items too rare for any set
// dropped) and sorted, as the count's tree takes them. The transactions are
// split into runs that the workers count, each in a tree of its own; the
// counts are summed, and each set's first examples are the first among
// those of every worker, since a worker takes its runs in rising order.
Status CandidateSets::CountIncident(OrderedTasks* tasks) {
  std::vector<int> miner_item(pooled_.item_count(), -1);
  for (uint32_t item = 0; item < miner_->item_count(); ++item)
    miner_item[miner_->OriginalItem(item)] = static_cast<int>(item);
  std::vector<std::unique_ptr<IncidentCount>> counts;
  for (unsigned worker = 0; worker < tasks->threads(); ++worker) counts.push_back(StartCount());
  const size_t first = baseline_transactions_, end = pooled_.transaction_count();
  const size_t runs = std::max<size_t>(1, std::min<size_t>(end - first, 8 * tasks->threads()));
  const size_t run_size = (end - first + runs - 1) / runs;
  const Status counted = tasks->Run(runs, [&](size_t run, unsigned worker) {
    if (InterruptRequested()) return false;
    IncidentCount& count = *counts[worker];
    for (size_t t = first + run * run_size; t < std::min(end, first + (run + 1) * run_size); ++t) {
      count.items.clear();
      for (const uint32_t* item = pooled_.begin(t); item != pooled_.end(t); ++item)
        if (miner_item[*item] >= 0) count.items.push_back(miner_item[*item]);
      std::sort(count.items.begin(), count.items.end());
      count.counting = t - first;
      count.tree.Count(nullptr, count.items.data(), count.items.data() + count.items.size());
    }
    return true;
  });
  VEXMOR_RETURN_IF_ERROR(counted);
  JoinCounts(counts);
  return Status();
}

// A worker's tree of every set of tree_, sealed, keeping examples of each.
std::unique_ptr<CandidateSets::IncidentCount> CandidateSets::StartCount() const {
  auto count = std::make_unique<IncidentCount>();
  const size_t nodes = tree_.nodes.size();
  count->tree_node.assign(1, 0);
  count->count_node.assign(nodes, 0);
  std::vector<int> set;
  for (uint32_t node = 1; node < nodes; ++node) {
    set.clear();
    for (uint32_t at = node; at != 0; at = parent_[at])
      set.push_back(static_cast<int>(tree_.nodes[at].item));
    const ItemsetTree::Node added = count->tree.Add(set);  // rising: the path from the node up
    if (added >= count->tree_node.size()) count->tree_node.resize(added + 1, 0);
    count->tree_node[added] = node;
    count->count_node[node] = added;
    count->tree.KeepExamples(added);
  }
  count->examples.assign(nodes * kExamples, 0);
  count->example_count.assign(nodes, 0);
  count->tree.Seal(kExamples, count.get());
  return count;
}

void CandidateSets::JoinCounts(const std::vector<std::unique_ptr<IncidentCount>>& counts) {
  const size_t nodes = tree_.nodes.size();
  incident_count_.assign(nodes, 0);
  examples_.assign(nodes * kExamples, 0);
  example_count_.assign(nodes, 0);
  std::vector<uint32_t> found;
  for (uint32_t node = 0; node < nodes; ++node) {
    found.clear();
    for (const auto& count : counts) {
      incident_count_[node] += count->tree.count(count->count_node[node]);
      const uint32_t* first = count->examples.data() + node * kExamples;
      found.insert(found.end(), first, first + count->example_count[node]);
    }
    std::sort(found.begin(), found.end());
    example_count_[node] = static_cast<uint8_t>(std::min(found.size(), kExamples));
    std::copy(found.begin(), found.begin() + example_count_[node],
              examples_.begin() + node * kExamples);
  }
}

// The flags of a tree node's set on each side, found from the sets of one
// more item: whether one is held as often (not closed) and whether one is
// frequent there (not maximal).
struct CandidateSets::NodeFlags {
  bool not_closed[2] = {false, false};  // baseline, incident
  bool not_maximal[2] = {false, false};
};

void CandidateSets::Choose(const FindOptions& options) {
  const size_t nodes = tree_.nodes.size();
  const uint32_t least[2] = {baseline_least_, incident_least_};
  std::vector<NodeFlags> flags(options.target == SetTarget::kAll ? 0 : nodes);
  std::vector<uint32_t> items;
  for (uint32_t node = 1; node < nodes && !flags.empty(); ++node) {
    items = Items(node);
    for (size_t drop = 0; drop < items.size(); ++drop) {
      std::vector<uint32_t> subset = items;
      subset.erase(subset.begin() + static_cast<std::ptrdiff_t>(drop));
      const uint32_t under = tree_.Find(0, subset.data(), subset.size());
      assert(under != SetTree::kNone);  // the tree holds every subset of a set
      for (int side = 0; side < 2; ++side) {
        if (SideCount(node, side) == SideCount(under, side)) flags[under].not_closed[side] = true;
        if (SideCount(node, side) >= least[side]) flags[under].not_maximal[side] = true;
      }
    }
  }
  const size_t min_items = std::max<size_t>(1, options.min_items);
  for (uint32_t node = 1; node < nodes; ++node) {
    size_t size = 0;
    for (uint32_t at = node; at != 0; at = parent_[at]) ++size;
    if (size < min_items || size > options.max_items) continue;
    bool kept = false;
    for (int side = 0; side < 2; ++side) {
      const bool frequent = SideCount(node, side) >= least[side];
      if (options.target == SetTarget::kAll) kept |= frequent;
      if (options.target == SetTarget::kClosed) kept |= frequent && !flags[node].not_closed[side];
      if (options.target == SetTarget::kMaximal) kept |= frequent && !flags[node].not_maximal[side];
    }
    if (!kept) continue;
    Keep(Change{node, Change::kNoHead, size, SideCount(node, 0), SideCount(node, 1),
                baseline_transactions(), incident_transactions()});
  }
}

void CandidateSets::Keep(const Change& change) {
  change_of_[Key(change.node, change.head)] = changes_.size();
  changes_.push_back(change);
}

// Every rule of one head item and a body of the rest of a tree's set that
// the appearance allows and that reaches the body's least count and the
// confidence on either side, as f draws rules (the confidence compared
// lowered by one rounding step).
void CandidateSets::ChooseRules(const FindOptions& options) {
  const double confidence = LoweredConfidence(options.confidence);
  const uint32_t least[2] = {baseline_least_, incident_least_};
  const size_t min_items = std::max<size_t>(1, options.min_items);
  for (uint32_t node = 1; node < tree_.nodes.size(); ++node) {
    const std::vector<uint32_t> items = Items(node);
    if (items.size() < min_items || items.size() > options.max_items) continue;
    for (size_t head = 0; head < items.size(); ++head) {
      if (!RuleAllowed(miner_->appearance(), items, head)) continue;
      std::vector<uint32_t> body = items;
      body.erase(body.begin() + static_cast<std::ptrdiff_t>(head));
      const uint32_t body_node = tree_.Find(0, body.data(), body.size());
      assert(body_node != SetTree::kNone);  // the tree holds every subset of a set
      bool kept = false;
      for (int side = 0; side < 2; ++side)
        kept |= SideCount(body_node, side) >= least[side] &&
                static_cast<double>(SideCount(node, side)) >=
                    static_cast<double>(SideCount(body_node, side)) * confidence;
      if (kept)
        Keep(Change{node, items[head], items.size(), SideCount(node, 0), SideCount(node, 1),
                    SideCount(body_node, 0), SideCount(body_node, 1)});
    }
  }
}

std::vector<uint32_t> CandidateSets::Items(uint32_t node) const {
  std::vector<uint32_t> items;
  for (uint32_t at = node; at != 0; at = parent_[at]) items.push_back(tree_.nodes[at].item);
  std::reverse(items.begin(), items.end());  // falling, as the tree finds a set
  return items;
}

namespace {
constexpr size_t kUnknown = SIZE_MAX - 1;
}  // namespace

// The candidate with fewest items whose counts equal those of `change` on
// both sides (for a rule, a rule of the same head whose body is a subset,
// with the same counts of body and whole), reached through subsets of one
// item fewer each (every set between two with equal counts has those counts
// too); `change` itself when no such subset is a candidate.
size_t CandidateSets::Explainer(size_t change) {
  if (explainer_[change] != kUnknown) return explainer_[change];
  const Change set = changes_[change];
  size_t found = change;
  const std::vector<uint32_t> items = Items(set.node);
  for (size_t drop = 0; drop < items.size() && items.size() > 1 && found == change; ++drop) {
    if (items[drop] == set.head) continue;
    std::vector<uint32_t> subset = items;
    subset.erase(subset.begin() + static_cast<std::ptrdiff_t>(drop));
    const auto other = change_of_.find(Key(tree_.Find(0, subset.data(), subset.size()), set.head));
    if (other == change_of_.end()) continue;
    const Change& under = changes_[other->second];
    if (under.baseline_count != set.baseline_count || under.incident_count != set.incident_count ||
        under.baseline_body != set.baseline_body || under.incident_body != set.incident_body)
      continue;
    found = Explainer(other->second);
  }
  explainer_[change] = found;
  return found;
}

void CandidateSets::Explain() {
  explainer_.assign(changes_.size(), kUnknown);
  for (size_t change = 0; change < changes_.size(); ++change) {
    const size_t root = Explainer(change);
    if (root != change) changes_[change].explained_by = root;
  }
}

std::vector<uint32_t> CandidateSets::SetItems(const Change& change) const {
  std::vector<uint32_t> items;
  for (const uint32_t item : Items(change.node))
    if (item != change.head) items.push_back(miner_->OriginalItem(item));
  return items;
}

uint32_t CandidateSets::HeadItem(const Change& change) const {
  assert(change.head != Change::kNoHead);
  return miner_->OriginalItem(change.head);
}

int64_t CandidateSets::SideCount(uint32_t node, int side) const {
  const int64_t incident = incident_count_[node];
  return side == 0 ? tree_.nodes[node].count - incident : incident;
}

std::vector<const char*> CandidateSets::Examples(const Change& change) const {
  std::vector<const char*> ids;
  const uint32_t* first = examples_.data() + change.node * kExamples;
  for (size_t i = 0; i < example_count_[change.node]; ++i)
    ids.push_back(incident_ids_.At(first[i]));
  return ids;
}

}  // namespace vexmor
