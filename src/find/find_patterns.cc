/*
 * Runs the whole of one mining command: parse the options, read the appearance, load the
 * transactions into base_, mine, and commit the result file. Plain itemsets are streamed to the
 * writers as they are found, while rules and closed or maximal sets are drawn from a tree built
 * first. Each worker has its own ResultWriter over its own bytes in OrderedTasks. A failure or an
 * interrupt returns before the commit.
 */
#include "find/find_patterns.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <new>
#include <vector>

#include "base/interrupt.h"
#include "base/status_line.h"
#include "capture/capture_reader.h"
#include "db/database_file.h"
#include "file/replaced_file.h"
#include "find/capture_transactions.h"
#include "find/find_options.h"
#include "find/item_appearance.h"
#include "find/itemset_miner.h"
#include "find/ordered_tasks.h"
#include "find/result_writer.h"
#include "find/rule_drawing.h"
#include "find/transaction_base.h"
#include "find/transaction_file.h"

namespace vexmor {

namespace {

// Streams the sets the miner finds to the writer.
class WrittenSets : public SetSink {
 public:
  explicit WrittenSets(ResultWriter* writer) : writer_(writer) {}
  void Found(const uint32_t* items, size_t size, uint32_t count) override {
    writer_->WriteSet(items, size, count);
  }

 private:
  ResultWriter* writer_;
};

// One run over one input. The steps depend on each other: Mine needs the transaction count that
// Read leaves in base_, and Summarize the line total that Mine leaves in lines_. The appearance is
// held by reference and must outlive the run.
class FindRun {
 public:
  FindRun(CommandRun* run, const FindOptions& options, const ItemAppearance& appearance)
      : run_(run), in_path_(run->args().InFile()), options_(options), appearance_(appearance),
        threads_(Workers(options.threads)) {}

  Status Run() {
    // The output is checked before anything is read, so a refusal costs no reading or mining.
    VEXMOR_RETURN_IF_ERROR(CheckNotADatabase(run_->args().OutFile(), result_.role()));
    VEXMOR_RETURN_IF_ERROR(Read());
    PrintStatus("Mining...\n");
    // Opened only once the input has been read, so a failed reading ends before the result file is
    // opened.
    VEXMOR_RETURN_IF_ERROR(result_.Open());
    VEXMOR_RETURN_IF_ERROR(Mine());
    VEXMOR_RETURN_IF_ERROR(run_->Commit());
    Summarize();
    return Status();
  }

 private:
  // The file layer and the reading say their own failures.
  Status Read() {
    PrintStatus("Reading...\n");
    // Whatever is not recognised as a kSqlite2 database is read as a transaction file.
    if (InspectDatabaseFile(in_path_) != DatabaseFile::kSqlite2)
      return ReadTransactionFile(in_path_, threads_, &base_);
    CaptureReader reader;
    VEXMOR_RETURN_IF_ERROR(reader.Open(in_path_));
    CaptureTransactions sink(&base_, threads_);
    // When the reading starts again, the lines already delivered must be dropped, or their
    // transactions would count twice.
    const auto restart = [&sink] {
      sink.Restart();
      return true;
    };
    ReadCounts run;
    if (reader.Read(&sink, restart, watch_, &run) != ReadOutcome::kDelivered)
      return Status::Reported();
    // The last lines may still be in the sink or with its thread; without this the mining would
    // start on an incomplete base.
    sink.Finish();
    return Status();
  }

  Status Mine() {
    thresholds_ = BuildThresholds(options_, static_cast<uint32_t>(base_.transaction_count()));
    // Only the plain itemsets can be written as they are found; the other results are drawn from
    // the finished tree.
    const bool streamed = options_.itemsets && options_.target == SetTarget::kAll;
    ItemsetMiner miner(base_, thresholds_.set_count,
                       streamed ? ItemsetMiner::Use::kStream : ItemsetMiner::Use::kTree,
                       AppearanceByItem(appearance_, base_, {in_path_}));
    OrderedTasks tasks(result_.file(), threads_);
    std::vector<ResultWriter> writers;
    for (unsigned worker = 0; worker < tasks.threads(); ++worker)
      writers.emplace_back(base_, miner, tasks.bytes(worker));
    VEXMOR_RETURN_IF_ERROR(streamed ? FindSets(miner, &tasks, &writers)
                                    : DrawFromTree(miner, &tasks, &writers));
    for (const ResultWriter& writer : writers) lines_ += writer.lines();
    // Reported as a Status even when the mining itself returned success, so that Run stops before
    // committing.
    return watch_.Interrupted() ? Status::Interrupted() : Status();
  }

  Status FindSets(const ItemsetMiner& miner, OrderedTasks* tasks,
                  std::vector<ResultWriter>* writers) {
    std::vector<WrittenSets> written;
    for (ResultWriter& writer : *writers) written.emplace_back(&writer);
    std::vector<SetSink*> sinks;
    // Pointers are taken only after `written` is complete, because growing the vector would move
    // its elements.
    for (WrittenSets& sets : written) sinks.push_back(&sets);
    return miner.FindSets(options_.min_items, options_.max_items, tasks, sinks);
  }

  Status DrawFromTree(const ItemsetMiner& miner, OrderedTasks* tasks,
                      std::vector<ResultWriter>* writers) {
    // The tree for closed or maximal sets goes one level deeper than what is written: with
    // max_items 3 it is built to 4, and DrawSets still gets 3. SIZE_MAX is passed unchanged, since
    // adding one would wrap to 0.
    const bool rules = !options_.itemsets;
    // A closed or maximal set of max_items items is judged by its sets of
    // one more item.
    const size_t depth =
        rules || options_.max_items == SIZE_MAX ? options_.max_items : options_.max_items + 1;
    SetTree tree;
    VEXMOR_RETURN_IF_ERROR(miner.BuildTree(depth, tasks, &tree));
    std::vector<ResultWriter*> pointers;
    for (ResultWriter& writer : *writers) pointers.push_back(&writer);
    if (!rules)
      return DrawSets(tree, options_.target, options_.min_items, options_.max_items, tasks,
                      pointers);
    return DrawRules(tree, thresholds_.rules, miner.appearance(), tasks, pointers);
  }

  void Summarize() {
    const char* const what = options_.itemsets ? "itemsets" : "rules";
    char line[256];
    if (lines_ == 0) {
      std::snprintf(line, sizeof line, "No %s found in %zu transactions; the result is empty\n",
                    what, base_.transaction_count());
    } else {
      std::snprintf(line, sizeof line, "%" PRId64 " %s found in %zu transactions\n", lines_, what,
                    base_.transaction_count());
    }
    PrintStatus(line);
  }

  // run_ must stay declared before watch_ and result_: members are initialised in the order of
  // declaration, and both are set through it.
  CommandRun* run_;
  const char* in_path_;
  const FindOptions options_;
  const ItemAppearance& appearance_;
  const unsigned threads_;
  Thresholds thresholds_{};  // once the transactions are read
  const InterruptWatch& watch_ = run_->watch();
  TransactionBase base_;
  ReplacedFile& result_ = *run_->replaced_file();
  int64_t lines_ = 0;
};

}  // namespace

Status FindPatterns(CommandRun* run) {
  FindOptions options;
  VEXMOR_RETURN_IF_ERROR(ParseFindOptions(run->args(), &options));
  // The one command whose memory grows with its input's sets: running out
  // is a failure like any other, and the unwinding frees what the run took.
  // The appearance file is held whole, so reading it can run out too (a
  // huge file, a device that never ends).
  try {
    // Declared before the FindRun that refers to it, so it is destroyed after it.
    ItemAppearance appearance;
    VEXMOR_RETURN_IF_ERROR(
        ReadItemAppearance(options.appearance_file, options.left_out_fields, &appearance));
    FindRun find(run, options, appearance);
    return find.Run();
  } catch (const std::bad_alloc&) {
    // By now the run and its base are destroyed, which frees their memory before the message is
    // formatted.
    return Status::Failure("finding ran out of memory; '%s' left as it was", run->args().OutFile());
  }
}

}  // namespace vexmor
