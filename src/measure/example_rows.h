// The examples of the stored records: the first transactions that hold
// each record's whole set, as the count finds them (transaction by
// transaction), staged record by record in record order, each record's
// examples in stored order, so that the engine indexes them in key order.
// Examples found go to a spill file in the temporary directory, which Write
// reads once for every run of records whose rows fit a bounded buffer: the
// memory stays flat however many examples the records keep.
#ifndef VEXMOR_MEASURE_EXAMPLE_ROWS_H_
#define VEXMOR_MEASURE_EXAMPLE_ROWS_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "measure/itemset_tree.h"

namespace vexmor {

class StagingFile;

class ExampleRows : public ItemsetTree::ExampleSink {
 public:
  enum Kind { kRule, kItemset };

  // Write holds at most `buffer_bytes` of examples at once.
  explicit ExampleRows(uint64_t buffer_bytes = 4 << 20) : buffer_bytes_(buffer_bytes) {}
  ~ExampleRows() override;
  ExampleRows(const ExampleRows&) = delete;
  ExampleRows& operator=(const ExampleRows&) = delete;

  // Adds the next record, of `kind` with ID `id` (which must outlive this
  // object), whose examples are the transactions that hold the set of
  // `node`. Records sharing a set each get its examples.
  void Add(ItemsetTree::Node node, Kind kind, const std::string* id);

  // Starts an empty spill file in `directory`, dropping every example
  // taken before; reports a failure, naming the directory.
  bool Start(const std::string& directory);

  void Take(ItemsetTree::Node node, const char* transaction) override;

  // Writes every example as a row (record ID, transaction ID or NULL) to
  // the staging file of its record's kind; reports a failure of the spill
  // file, naming the directory.
  bool Write(StagingFile* rules, StagingFile* itemsets);

 private:
  struct Record {
    const std::string* id;
    Kind kind;
    int32_t next;    // the next record of the same node, or -1
    uint64_t bytes;  // of its examples in the spill file
  };
  // An example in the spill file: this header, then `length` bytes of
  // transaction ID (none for NULL).
  struct Header {
    uint32_t record;
    int32_t length;  // -1 for NULL
  };

  // Stages records [begin, end) from the spill file.
  bool WriteRun(size_t begin, size_t end, StagingFile* files[2]);
  void WriteRow(const Header& header, const char* transaction, StagingFile* files[2]);
  bool Failed(const char* what);
  void Close();

  uint64_t buffer_bytes_;
  std::vector<int32_t> first_;  // a node's first record, or -1
  std::vector<Record> records_;
  std::string directory_;
  std::FILE* spill_ = nullptr;
  std::vector<char> buffer_;
  std::string transaction_;  // one example while a lone record is staged
};

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_EXAMPLE_ROWS_H_
