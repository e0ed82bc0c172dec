// Counts the capture's transactions in the stored item sets: the line sink
// that takes the reading's items as apriori reads them (the field key
// before the token's first ':', the value decoded from the transaction
// file's marked form), each field key turned into its mining field id by
// catalogue names.
#ifndef VEXMOR_MEASURE_TRANSACTION_COUNTER_H_
#define VEXMOR_MEASURE_TRANSACTION_COUNTER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/line_sink.h"

namespace vexmor {

class FieldKeyTable;
class ItemNumbers;
class ItemsetTree;

class TransactionCounter : public LineSink {
 public:
  // The three must outlive the counter; `tree` is sealed.
  TransactionCounter(FieldKeyTable* keys, ItemNumbers* numbers, ItemsetTree* tree);

  void BeginLine(const char* id) override;
  void Item(std::string_view token) override;
  void EndLine() override;
  bool ok() const override { return true; }

  // Forgets the lines counted so far.
  void Restart();

  int64_t lines() const { return lines_; }

 private:
  // The number of the item of `token`, or -1 when no stored item matches.
  int Number(std::string_view token);
  int Find(std::string_view token);

  FieldKeyTable* keys_;
  ItemNumbers* numbers_;
  ItemsetTree* tree_;
  std::string id_;  // the line's transaction ID
  bool id_is_null_ = false;
  std::string decoded_;
  std::vector<int> items_;
  // Find's answers by token text, each in the slot of its text's hash,
  // where a later token of the same slot replaces it: frequent tokens stay,
  // and the memory is fixed however many distinct values the capture holds.
  struct Known {
    std::string token;
    int number = -1;
  };
  static constexpr size_t kKnownSlots = 1 << 14;
  std::vector<Known> known_;
  int64_t lines_ = 0;
};

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_TRANSACTION_COUNTER_H_
