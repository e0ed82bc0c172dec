// The records that the page's table holds: the `limit` best of a stream by
// one figure, kept in a heap whose top is the worst kept, so that a record
// that would not enter costs one comparison.
#ifndef VEXMOR_VIEW_TOP_RECORDS_H_
#define VEXMOR_VIEW_TOP_RECORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

#include "db/record_kind.h"

namespace vexmor {

// A record kept for the table.
struct TopRecord {
  double key;     // the ranking figure; NaN ranks last
  int64_t order;  // position in the stream: ties keep it
  std::string id;
  std::array<double, kMaxFigures> figures;
};

// True when `a` ranks before `b`: the larger key, then the earlier.
bool RanksBefore(const TopRecord& a, const TopRecord& b);

class TopRecords {
 public:
  explicit TopRecords(int64_t limit) : limit_(static_cast<size_t>(limit)) {}

  // Whether a record of `key` at `order` would be kept, so that the caller
  // makes a TopRecord only for one that is.
  bool Admits(double key, int64_t order) const;

  void Add(TopRecord record);

  // The records kept, best first; empties the heap.
  std::vector<TopRecord> TakeSorted();

 private:
  size_t limit_;
  std::priority_queue<TopRecord, std::vector<TopRecord>, decltype(&RanksBefore)> heap_{
      &RanksBefore};
};

}  // namespace vexmor

#endif  // VEXMOR_VIEW_TOP_RECORDS_H_
