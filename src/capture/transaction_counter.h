// Counts the capture's transactions in the stored item sets: the line sink
// that takes the export's lines and reads their items as apriori reads
// them (tokens at spaces, the field key before the first ':', the value
// decoded from the transaction file's marked form), each field key turned
// into its mining field id by catalogue names.
#ifndef VEXMOR_CAPTURE_TRANSACTION_COUNTER_H_
#define VEXMOR_CAPTURE_TRANSACTION_COUNTER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/line_sink.h"

class FieldKeyTable;
class ItemNumbers;
class ItemsetTree;

class TransactionCounter : public LineSink {
 public:
  // The three must outlive the counter; `tree` is sealed.
  TransactionCounter(FieldKeyTable* keys, ItemNumbers* numbers, ItemsetTree* tree);

  void BeginLine(const char* id) override;
  void Write(std::string_view bytes) override { line_.append(bytes); }
  void Put(char c) override { line_.push_back(c); }
  void EndLine() override;
  bool ok() const override { return true; }

  // Forgets the lines counted so far.
  void Restart();

  int64_t lines() const { return lines_; }

 private:
  FieldKeyTable* keys_;
  ItemNumbers* numbers_;
  ItemsetTree* tree_;
  std::string id_;  // the line's transaction ID; NULL reads as empty
  std::string line_;
  std::string decoded_;
  std::vector<std::string_view> tokens_;
  std::vector<int> items_;
  int64_t lines_ = 0;
};

#endif  // VEXMOR_CAPTURE_TRANSACTION_COUNTER_H_
