#include "capture/transaction_counter.h"

#include <algorithm>

#include "base/item_text.h"
#include "capture/item_numbers.h"
#include "capture/itemset_tree.h"
#include "db/field_key_table.h"

TransactionCounter::TransactionCounter(FieldKeyTable* keys, ItemNumbers* numbers,
                                       ItemsetTree* tree)
    : keys_(keys), numbers_(numbers), tree_(tree) {}

void TransactionCounter::BeginLine(const char* id) {
  id_.assign(id == nullptr ? "" : id);
  line_.clear();
}

// An item whose field key the catalogue lacks has field id 0, which no
// stored item matches: items stored with field id 0 never count as present.
void TransactionCounter::EndLine() {
  TokenizeLine(line_, &tokens_);
  items_.clear();
  for (std::string_view token : tokens_) {
    const ItemToken item = SplitItemToken(token);
    const int64_t field_id = keys_->Lookup(item.key).id;
    if (field_id == 0) continue;
    const std::string_view value =
        DecodeItemText(item.value, &decoded_) == ItemTextDecoding::kDecoded ? decoded_ : item.value;
    const int number = numbers_->Find(field_id, value);
    if (number >= 0) items_.push_back(number);
  }
  // apriori counts an item once per transaction.
  std::sort(items_.begin(), items_.end());
  items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
  tree_->Count(id_, items_.data(), items_.data() + items_.size());
  ++lines_;
}

void TransactionCounter::Restart() {
  tree_->Restart();
  lines_ = 0;
}
