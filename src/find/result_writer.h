// Writes found sets and rules as lines of the result file, in the grammar
// that command s reads: "items (support%)" for a set and
// "head <- body (support%, confidence%)" for a rule (an empty body leaves
// two blanks after the arrow). Items are written as they were read; each
// figure is the shortest decimal that reads back as the same double.
#ifndef VEXMOR_FIND_RESULT_WRITER_H_
#define VEXMOR_FIND_RESULT_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexmor {

class ItemsetMiner;
class TaskBytes;
class TransactionBase;

// Cache lines of its own: one writer per worker, side by side, each
// changing its counts and buffers at every line.
class alignas(64) ResultWriter {
 public:
  // All three must outlive the writer.
  ResultWriter(const TransactionBase& base, const ItemsetMiner& miner, TaskBytes* out);

  // A set of the miner's items held by `count` transactions.
  void WriteSet(const uint32_t* items, size_t size, uint32_t count);

  // A rule of the set of `size` miner items at `items`: its head
  // items[head], its body the others (maybe none) in their order; the count
  // of the support it reports and the counts of the whole rule and of the
  // body, whose ratio is its confidence.
  void WriteRule(const uint32_t* items, size_t size, size_t head, uint32_t support_count,
                 uint32_t rule_count, uint32_t body_count);

  int64_t lines() const { return lines_; }

 private:
  // Makes set_text_ the text of the set.
  void HoldSet(const uint32_t* items, size_t size);
  // 100 * part / whole and a '%'.
  void WritePercent(uint32_t part, uint32_t whole);
  static void AppendPercent(uint32_t part, uint32_t whole, std::string* text);
  // " (support%)" and the line end of a set held by `count` transactions.
  std::string_view Figure(uint32_t count);
  void AppendFigure(uint32_t count, std::string* text) const;

  TaskBytes* out_;
  uint32_t transaction_count_;
  std::vector<std::string_view> texts_;  // by miner item
  int64_t lines_ = 0;
  // The set held last: its items, its text and where each item's text ends.
  std::vector<uint32_t> set_items_;
  std::string set_text_;
  std::vector<size_t> set_text_ends_;
  // The figure group and line end of the count written last, of those
  // not kept.
  uint32_t figure_count_ = 0;
  std::string figure_;
  // Those of the counts below kKeptFigures, back to back, where each was
  // made (size 0: not yet).
  static constexpr size_t kKeptFigures = 16384;
  struct FigureSpan {
    uint32_t start = 0;
    uint32_t size = 0;
  };
  std::vector<FigureSpan> figure_spans_;  // by count
  std::string figures_;
  std::string figure_text_;
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_RESULT_WRITER_H_
