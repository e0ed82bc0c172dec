#include "measure/transaction_counter.h"

#include <algorithm>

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

void TransactionCounter::Item(std::string_view token) {
  const int number = tokens_->Find(token);
  if (number >= 0) items_.push_back(number);
}

void TransactionCounter::EndLine() {
  // apriori counts an item once per transaction.
  std::sort(items_.begin(), items_.end());
  items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
  tree_->Count(id_is_null_ ? nullptr : id_.c_str(), items_.data(), items_.data() + items_.size());
  ++lines_;
}

void TransactionCounter::Restart() {
  tree_->Restart();
  lines_ = 0;
}

}  // namespace vexmor
