// Counts the capture's transactions in the stored item sets: the line sink
// that takes the reading's item tokens and finds each among the tokens of
// the stored items (item_tokens.h).
#ifndef VEXMOR_MEASURE_TRANSACTION_COUNTER_H_
#define VEXMOR_MEASURE_TRANSACTION_COUNTER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/line_sink.h"

namespace vexmor {

class ItemTokens;
class ItemsetTree;

class TransactionCounter : public LineSink {
 public:
  // Both must outlive the counter; `tree` is sealed.
  TransactionCounter(const ItemTokens* tokens, ItemsetTree* tree);

  void BeginLine(const char* id) override;
  void Item(std::string_view token) override;
  void EndLine() override;
  bool ok() const override { return true; }

  // Forgets the lines counted so far.
  void Restart();

  int64_t lines() const { return lines_; }

 private:
  const ItemTokens* tokens_;
  ItemsetTree* tree_;
  std::string id_;  // the line's transaction ID
  bool id_is_null_ = false;
  std::vector<int> items_;
  int64_t lines_ = 0;
};

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_TRANSACTION_COUNTER_H_
