// The candidates of command d and their exact counts: every set that
// reaches the support on either side. The two sides are mined as one pooled
// base at the smaller of their two least counts, so that no set frequent on
// one side is missed (its pooled count is at least its count there); the
// incident side is then counted again, exactly, in every set found (and the
// baseline's count is the pooled count less it), which also finds each
// set's first incident transactions.
#ifndef VEXMOR_CHANGE_CANDIDATE_SETS_H_
#define VEXMOR_CHANGE_CANDIDATE_SETS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/status.h"
#include "change/change_judgement.h"
#include "find/find_options.h"
#include "find/item_appearance.h"
#include "find/set_tree.h"

namespace vexmor {

class InterruptWatch;
class ItemsetMiner;
class OrderedTasks;
class TransactionBase;
class TransactionIds;

class CandidateSets {
 public:
  static constexpr size_t kExamples = 10;  // incident transactions kept per set

  // `pooled` holds the baseline's transactions [0, baseline_transactions)
  // and then the incident's, whose IDs `incident_ids` holds; both must
  // outlive the object.
  CandidateSets(const TransactionBase& pooled, size_t baseline_transactions,
                const TransactionIds& incident_ids);
  ~CandidateSets();

  // Mines, counts and keeps the candidates of `options` in changes(), their
  // explanations set: the itemsets (format 1; support, sizes, closed or
  // maximal on either side) or the rules (format 0; support of the body and
  // confidence on either side, sizes of the whole rule), of the items that
  // `appearance` (by item of the pooled base; empty: every item anywhere)
  // lets appear, a rule's head among those that may head and its body
  // among those that may be in bodies.
  Status Find(const FindOptions& options, const std::vector<Appearance>& appearance,
              unsigned threads, const InterruptWatch& watch);

  std::vector<Change>& changes() { return changes_; }
  const std::vector<Change>& changes() const { return changes_; }
  // The items of `change`'s set (a rule's body), as numbers of the pooled
  // base, in falling miner order.
  std::vector<uint32_t> SetItems(const Change& change) const;
  // A rule's head, as a number of the pooled base.
  uint32_t HeadItem(const Change& change) const;
  // The IDs of the first incident transactions that hold `change`'s set
  // (null for SQL NULL), at most kExamples.
  std::vector<const char*> Examples(const Change& change) const;

  int64_t baseline_transactions() const { return static_cast<int64_t>(baseline_transactions_); }
  int64_t incident_transactions() const;

 private:
  struct IncidentCount;
  struct NodeFlags;

  // Fails as OrderedTasks::Run does (an interrupt among its failures).
  Status CountIncident(OrderedTasks* tasks);
  std::unique_ptr<IncidentCount> StartCount() const;
  void JoinCounts(const std::vector<std::unique_ptr<IncidentCount>>& counts);
  void Choose(const FindOptions& options);
  void ChooseRules(const FindOptions& options);
  void Keep(const Change& change);
  // A tree node's count on the baseline (side 0) or the incident (1).
  int64_t SideCount(uint32_t node, int side) const;
  static uint64_t Key(uint32_t node, uint32_t head) { return uint64_t{node} << 32 | head; }
  void Explain();
  size_t Explainer(size_t change);
  // The miner's items of the set of tree node `node`, falling.
  std::vector<uint32_t> Items(uint32_t node) const;

  const TransactionBase& pooled_;
  const size_t baseline_transactions_;
  const TransactionIds& incident_ids_;
  uint32_t baseline_least_ = 0;  // the least counts of a frequent set on each side
  uint32_t incident_least_ = 0;
  std::unique_ptr<ItemsetMiner> miner_;
  SetTree tree_;
  std::vector<uint32_t> parent_;         // by tree node
  std::vector<int64_t> incident_count_;  // by tree node
  std::vector<uint32_t> examples_;  // by tree node, kExamples places each: incident transactions
  std::vector<uint8_t> example_count_;              // by tree node
  std::unordered_map<uint64_t, size_t> change_of_;  // by Key(node, head): the candidate
  std::vector<size_t> explainer_;                   // by change, once computed
  std::vector<Change> changes_;
};

}  // namespace vexmor

#endif  // VEXMOR_CHANGE_CANDIDATE_SETS_H_
