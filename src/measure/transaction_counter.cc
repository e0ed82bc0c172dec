#include "measure/transaction_counter.h"

#include "measure/item_tokens.h"
#include "measure/itemset_tree.h"

namespace vexmor {

TransactionCounter::TransactionCounter(const ItemTokens* tokens, ItemsetTree* tree)
    : tokens_(tokens), tree_(tree) {}

void TransactionCounter::BeginLine(const char* id) {
  id_is_null_ = id == nullptr;
  id_.assign(id_is_null_ ? "" : id);
  items_.clear();
}

// Keeps items_ sorted as it grows: a line holds few items of the records,
// and most of them come in order. apriori counts an item once per
// transaction, so a repeat is dropped.
void TransactionCounter::Item(std::string_view token) {
  const int number = tokens_->Find(token);
  if (number < 0) return;
  auto at = items_.end();
  while (at != items_.begin() && at[-1] > number) --at;
  if (at != items_.begin() && at[-1] == number) return;
  items_.insert(at, number);
}

void TransactionCounter::EndLine() {
  tree_->Count(id_is_null_ ? nullptr : id_.c_str(), items_.data(), items_.data() + items_.size());
  ++lines_;
}

void TransactionCounter::Restart() {
  tree_->Restart();
  lines_ = 0;
}

}  // namespace vexmor
