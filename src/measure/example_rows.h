// The examples of the stored records: the first transactions that hold
// each record's whole set, as the count finds them (transaction by
// transaction), staged record by record in record order, each record's
// examples in stored order, so that the engine indexes them in key order.
// Examples found go to a spill file in the temporary directory. Write cuts
// the records into runs whose examples fit a bounded buffer, and sorts the
// spill file's examples by run in passes that each read them once and write
// them once, through a second file: each pass deals a range of the file
// out to at most kFanOut + 1 ranges, each run's place known from its
// records' sizes, so one pass suffices up to kFanOut + 1 runs and the cost grows with
// the examples, not with their square. A run is then read into the buffer
// and staged. The memory stays flat however many examples the records keep.
#ifndef VEXMOR_MEASURE_EXAMPLE_ROWS_H_
#define VEXMOR_MEASURE_EXAMPLE_ROWS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "file/spill_file.h"
#include "measure/itemset_tree.h"

namespace vexmor {

class InterruptWatch;
class StagingFile;

class ExampleRows : public ItemsetTree::ExampleSink {
 public:
  enum Kind { kRule, kItemset };

  // The ranges one sorting pass deals out to.
  static constexpr size_t kFanOut = 256;

  // Write holds at most `buffer_bytes` of examples at once in its run (and
  // as much again while it sorts).
  explicit ExampleRows(uint64_t buffer_bytes = 4 << 20) : buffer_bytes_(buffer_bytes) {}
  ~ExampleRows() override = default;
  ExampleRows(const ExampleRows&) = delete;
  ExampleRows& operator=(const ExampleRows&) = delete;

  // Adds the next record, of `kind` with ID `id` (which must outlive this
  // object), whose examples are the transactions that hold the set of
  // `node`. Records sharing a set each get its examples.
  void Add(ItemsetTree::Node node, Kind kind, const std::string* id);

  // Starts an empty spill file in `directory`, dropping every example
  // taken before; a failure is kept in failure(), naming the directory.
  bool Start(const std::string& directory);

  void Take(ItemsetTree::Node node, const char* transaction) override;

  // Ends the taking: hands the examples to the spill file; a failure to
  // store them (a full directory) is kept in failure().
  bool Finish();

  // Writes every example as a row (record ID, transaction ID or NULL) to
  // the staging file of its record's kind; a failure of the spill files is
  // kept in failure(). False with failure() still ok once `watch` saw a
  // signal, which it checks between examples. REQUIRES: Finish succeeded.
  bool Write(StagingFile* rules, StagingFile* itemsets, const InterruptWatch& watch);

  // The first failure of the spill files, naming the directory; ok when
  // none was met.
  const Status& failure() const { return failure_; }

 private:
  static constexpr char kSpillName[] = "the examples' spill file";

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

  // A run of records [first, end) whose examples take `bytes` and start at
  // `offset` once sorted.
  struct Run {
    size_t first;
    size_t end;
    uint64_t offset;
    uint64_t bytes;
  };
  // Runs [begin, end) as one range of the file `from` (the examples of
  // those runs, in any order), sorted through `other` and staged.
  struct Range {
    size_t begin;
    size_t end;
  };

  std::vector<Run> CutRuns() const;
  bool StageRange(const Range& range, SpillFile* from, SpillFile* other);
  bool Deal(const Range& range, const SpillFile& from, SpillFile* other, std::vector<Range>* parts);
  bool StageRun(const Run& run, const SpillFile& from);
  void WriteRow(const Header& header, const char* transaction);
  // Appends to the spill file; the first failure is kept for Finish.
  void Spill(const void* bytes, size_t size);
  // Keeps `status`, a failure, in failure() unless one is kept already, and
  // returns false.
  bool Failed(const Status& status);

  uint64_t buffer_bytes_;
  std::vector<int32_t> first_;  // a node's first record, or -1
  std::vector<Record> records_;
  std::string directory_;
  SpillFile spill_{kSpillName, "exam"};
  Status spill_status_;  // the first write to it that failed
  Status failure_;       // the first failure of the spill files, for failure()
  bool finished_ = false;
  SpillFile other_{kSpillName, "exam"};  // the second file of the sort
  // Set during Write.
  std::vector<Run> runs_;
  StagingFile* files_[2] = {nullptr, nullptr};
  const InterruptWatch* watch_ = nullptr;
  std::vector<uint32_t> run_of_;  // a record's run
  std::vector<char> buffer_;      // the run being staged
  std::string transaction_;       // one example as it is dealt or staged
};

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_EXAMPLE_ROWS_H_
