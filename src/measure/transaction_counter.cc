#include "measure/transaction_counter.h"

#include <algorithm>
#include <functional>

#include "base/item_text.h"
#include "measure/item_numbers.h"
#include "measure/itemset_tree.h"
#include "db/field_key_table.h"

namespace vexmor {

TransactionCounter::TransactionCounter(FieldKeyTable* keys, ItemNumbers* numbers,
                                       ItemsetTree* tree)
    : keys_(keys), numbers_(numbers), tree_(tree), known_(kKnownSlots) {}

void TransactionCounter::BeginLine(const char* id) {
  id_is_null_ = id == nullptr;
  id_.assign(id_is_null_ ? "" : id);
  items_.clear();
}

void TransactionCounter::Item(std::string_view token) {
  const int number = Number(token);
  if (number >= 0) items_.push_back(number);
}

void TransactionCounter::EndLine() {
  // apriori counts an item once per transaction.
  std::sort(items_.begin(), items_.end());
  items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
  tree_->Count(id_is_null_ ? nullptr : id_.c_str(), items_.data(),
               items_.data() + items_.size());
  ++lines_;
}

// The slot starts empty, which no token is (see line_sink.h).
int TransactionCounter::Number(std::string_view token) {
  Known& known = known_[std::hash<std::string_view>()(token) & (kKnownSlots - 1)];
  if (known.token != token) {
    known.token.assign(token.data(), token.size());
    known.number = Find(token);
  }
  return known.number;
}

// An item whose field key the catalogue lacks has field id 0, which no
// stored item matches: items stored with field id 0 never count as present.
int TransactionCounter::Find(std::string_view token) {
  const ItemToken item = SplitItemToken(token);
  const int64_t field_id = keys_->Lookup(item.key).id;
  if (field_id == 0) return -1;
  const std::string_view value =
      DecodeItemText(item.value, &decoded_) == ItemTextDecoding::kDecoded ? decoded_ : item.value;
  return numbers_->Find(field_id, value);
}

void TransactionCounter::Restart() {
  tree_->Restart();
  lines_ = 0;
}

}  // namespace vexmor
