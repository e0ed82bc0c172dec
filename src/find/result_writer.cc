#include "find/result_writer.h"

#include <algorithm>
#include <cassert>
#include <charconv>

#include "base/percentage.h"
#include "file/output_file.h"
#include "find/itemset_miner.h"
#include "find/ordered_tasks.h"
#include "find/transaction_base.h"

namespace vexmor {

ResultWriter::ResultWriter(const TransactionBase& base, const ItemsetMiner& miner, TaskBytes* out)
    : out_(out), transaction_count_(miner.transaction_count()) {
  for (uint32_t item = 0; item < miner.item_count(); ++item)
    texts_.push_back(base.ItemText(miner.OriginalItem(item)));
  figure_spans_.resize(std::min<size_t>(size_t{transaction_count_} + 1, kKeptFigures));
}

void ResultWriter::WriteSet(const uint32_t* items, size_t size, uint32_t count) {
  HoldSet(items, size);
  out_->Write(set_text_);
  out_->Write(Figure(count));
  ++lines_;
}

// Sets of the same count seldom come one after the other, and a figure
// costs as much to format as the rest of its line: those of the counts
// below figure_spans_'s size are kept once made.
std::string_view ResultWriter::Figure(uint32_t count) {
  if (count >= figure_spans_.size()) {
    if (count != figure_count_ || figure_.empty()) {
      figure_count_ = count;
      figure_.clear();
      AppendFigure(count, &figure_);
    }
    return figure_;
  }
  FigureSpan& span = figure_spans_[count];
  if (span.size == 0) {
    span.start = static_cast<uint32_t>(figures_.size());
    AppendFigure(count, &figures_);
    span.size = static_cast<uint32_t>(figures_.size() - span.start);
  }
  return std::string_view(figures_).substr(span.start, span.size);
}

void ResultWriter::AppendFigure(uint32_t count, std::string* text) const {
  *text += " (";
  AppendPercent(count, transaction_count_, text);
  *text += ")";
  *text += kLineEnd;
}

// The rules of a set come one after another, each written from the set's
// text: the head's item, then the text before it and after it.
void ResultWriter::WriteRule(const uint32_t* items, size_t size, size_t head,
                             uint32_t support_count, uint32_t rule_count, uint32_t body_count) {
  assert(head < size);
  HoldSet(items, size);
  const std::string_view text = set_text_;
  const size_t start = head == 0 ? 0 : set_text_ends_[head - 1] + 1;
  const size_t end = set_text_ends_[head];
  out_->Write(text.substr(start, end - start));
  out_->Write(" <- ");
  if (head > 0) out_->Write(text.substr(0, start - 1));
  // The items after the head, led by their blank when items came before it.
  if (head + 1 < size) out_->Write(text.substr(head > 0 ? end : end + 1));
  out_->Write(" (");
  WritePercent(support_count, transaction_count_);
  out_->Write(", ");
  WritePercent(rule_count, body_count);
  out_->Write(")");
  out_->Write(kLineEnd);
  ++lines_;
}

// Sets come in the miner's order, where each shares most of its items with
// the one before: the text of the shared items is kept.
void ResultWriter::HoldSet(const uint32_t* items, size_t size) {
  size_t shared = 0;
  while (shared < size && shared < set_items_.size() && set_items_[shared] == items[shared])
    ++shared;
  set_items_.assign(items, items + size);
  set_text_ends_.resize(shared);
  set_text_.resize(shared == 0 ? 0 : set_text_ends_.back());
  for (size_t i = shared; i < size; ++i) {
    if (i > 0) set_text_.push_back(' ');
    set_text_.append(texts_[items[i]]);
    set_text_ends_.push_back(set_text_.size());
  }
}

void ResultWriter::WritePercent(uint32_t part, uint32_t whole) {
  figure_text_.clear();
  AppendPercent(part, whole, &figure_text_);
  out_->Write(figure_text_);
}

void ResultWriter::AppendPercent(uint32_t part, uint32_t whole, std::string* text) {
  char digits[32];
  // The limit passed is one below the array's size, which leaves room for the '%' written over the
  // end position.
  const std::to_chars_result written =
      std::to_chars(digits, digits + sizeof digits - 1, Percentage(part, whole));
  *written.ptr = '%';
  text->append(digits, static_cast<size_t>(written.ptr + 1 - digits));
}

}  // namespace vexmor
