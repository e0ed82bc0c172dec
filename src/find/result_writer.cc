#include "find/result_writer.h"

#include <charconv>

#include "file/output_file.h"
#include "find/itemset_miner.h"
#include "find/transaction_base.h"

namespace vexmor {

double Percentage(uint32_t part, uint32_t whole) {
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

ResultWriter::ResultWriter(const TransactionBase& base, const ItemsetMiner& miner,
                           OutputFile* file)
    : file_(file), transaction_count_(miner.transaction_count()) {
  for (uint32_t item = 0; item < miner.item_count(); ++item)
    texts_.push_back(base.ItemText(miner.OriginalItem(item)));
}

void ResultWriter::WriteSet(const uint32_t* items, size_t size, uint32_t count) {
  for (size_t i = 0; i < size; ++i) {
    if (i > 0) file_->Put(' ');
    WriteItem(items[i]);
  }
  file_->Write(" (");
  WritePercent(count, transaction_count_);
  file_->Write(")");
  file_->WriteLineEnd();
  ++lines_;
}

void ResultWriter::WriteRule(uint32_t head, const uint32_t* body, size_t body_size,
                             uint32_t support_count, uint32_t rule_count, uint32_t body_count) {
  WriteItem(head);
  file_->Write(" <- ");
  for (size_t i = 0; i < body_size; ++i) {
    if (i > 0) file_->Put(' ');
    WriteItem(body[i]);
  }
  file_->Write(" (");
  WritePercent(support_count, transaction_count_);
  file_->Write(", ");
  WritePercent(rule_count, body_count);
  file_->Write(")");
  file_->WriteLineEnd();
  ++lines_;
}

void ResultWriter::WriteItem(uint32_t item) { file_->Write(texts_[item]); }

void ResultWriter::WritePercent(uint32_t part, uint32_t whole) {
  char digits[32];
  const std::to_chars_result written =
      std::to_chars(digits, digits + sizeof digits - 1, Percentage(part, whole));
  *written.ptr = '%';
  file_->Write(std::string_view(digits, static_cast<size_t>(written.ptr + 1 - digits)));
}

}  // namespace vexmor
