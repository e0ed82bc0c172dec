/*
 * Keeps the best records by pushing each one and popping the top, which is the worst kept because
 * RanksBefore serves as the queue's less-than.
 */
#include "view/top_records.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vexmor {

bool RanksBefore(const TopRecord& a, const TopRecord& b) {
  const bool a_number = !std::isnan(a.key);
  const bool b_number = !std::isnan(b.key);
  if (a_number != b_number) return a_number;
  if (a_number && a.key != b.key) return a.key > b.key;
  return a.order < b.order;
}

bool TopRecords::Admits(double key, int64_t order) const {
  if (heap_.size() < limit_) return true;
  // With a limit of 0 the heap stays empty, so top() would have nothing to return.
  if (limit_ == 0) return false;
  TopRecord probe;
  probe.key = key;
  probe.order = order;
  return RanksBefore(probe, heap_.top());
}

void TopRecords::Add(TopRecord record) {
  heap_.push(std::move(record));
  if (heap_.size() > limit_) heap_.pop();
}

std::vector<TopRecord> TopRecords::TakeSorted() {
  std::vector<TopRecord> records;
  records.reserve(heap_.size());
  while (!heap_.empty()) {
    records.push_back(heap_.top());
    heap_.pop();
  }
  // The worst comes off first: keys 5, 7, 9 become 9, 7, 5.
  std::reverse(records.begin(), records.end());
  return records;
}

}  // namespace vexmor
