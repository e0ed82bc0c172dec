#include "measure/measure_records.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/status_line.h"
#include "capture/capture_reader.h"
#include "db/database_file.h"
#include "db/mining_schema.h"
#include "db/mining_update.h"
#include "db/staging_file.h"
#include "db/write_transaction.h"
#include "file/temp_file.h"
#include "measure/example_rows.h"
#include "measure/item_tokens.h"
#include "measure/record_measures.h"
#include "measure/stored_records.h"
#include "measure/transaction_counter.h"

namespace vexmor {

namespace {

constexpr long kDefaultExamples = 10;

void WriteMeasure(const Measure& value, StagingFile* file) {
  if (!value) {
    file->Verbatim("\\N");
    return;
  }
  char text[kMaxMeasureLength];
  file->Verbatim(std::string_view(text, FormatMeasure(*value, text)));
}

// The rule's confidence less the highest confidence of its
// generalizations; NULL when it has none (an empty body, or one too long to
// have them counted) or when its own confidence is NULL. A generalization's
// body holds the rule's, so its confidence is defined whenever the rule's is.
Measure Improvement(const StoredRule& rule, const ItemsetTree& tree, Measure confidence) {
  if (!confidence || rule.generalizations.empty()) return std::nullopt;
  double best = 0;
  for (const Generalization& general : rule.generalizations)
    best = std::max(best, *Share(tree.count(general.whole), tree.count(general.body)));
  return *confidence - best;
}

// One run of the command. Every step reports its own failure; the
// transaction opened by Begin is rolled back unless Commit succeeded, and
// the staging files are removed when the object goes away.
class MeasureRun {
 public:
  explicit MeasureRun(CommandRun* run)
      : run_(run), capture_path_(run->args().InFile()), mining_path_(run->args().OutFile()),
        examples_text_(run->args().Parameter()) {}

  Status Run() {
    if (!ReadExamples() || !OpenMining() ||
        !Passed(CheckDatabasePath(capture_path_, kCaptureDatabase)) || !ReadCatalogue() ||
        !ReadRecords() || !StartExamples() || !CountCapture() || !Stage())
      return failure_;
    mining_.database()->StopOnInterrupt(true);
    VEXMOR_RETURN_IF_ERROR(transaction_.Begin());
    VEXMOR_RETURN_IF_ERROR(
        Replace(records_.rule_table, kRuleMeasureTables, kCreateRuleItemsView, &rule_rows_));
    VEXMOR_RETURN_IF_ERROR(Replace(records_.itemset_table, kItemsetMeasureTables,
                                   kCreateItemsetItemsView, &itemset_rows_));
    mining_.set_commit_step("committing the measures");
    VEXMOR_RETURN_IF_ERROR(run_->Commit());
    Report();
    return Status();
  }

 private:
  // The staging files of one kind of record.
  struct Rows {
    StagingFile measures;
    StagingFile transactions;
  };

  // Keeps a failed `status` as the run's failure: true when it is ok.
  bool Passed(Status status) {
    if (status.ok()) return true;
    failure_ = std::move(status);
    return false;
  }

  bool ReadExamples() {
    if (examples_text_ == nullptr) return true;
    char* end = nullptr;
    examples_ = std::strtol(examples_text_, &end, 10);
    if (examples_text_[0] >= '0' && examples_text_[0] <= '9' && *end == '\0' &&
        examples_ <= 1000000)
      return true;
    return Passed(
        Status::Failure("the number of examples must be a whole number from 0 to 1000000, not '%s'",
                        examples_text_));
  }

  // The mining database must exist: the engine would create a missing one.
  bool OpenMining() { return Passed(mining_.Open(kStoredMiningDatabase)); }

  bool ReadCatalogue() { return Passed(mining_.ReadCatalogue(nullptr)); }

  bool ReadRecords() {
    PrintStatus("Reading rules and itemsets...\n");
    if (!ReadStoredRecords(mining_.database(), mining_path_, &records_)) return false;
    if (records_.rules.empty() && records_.itemsets.empty())
      return Passed(Status::Failure("'%s' holds neither rules nor itemsets (run command s first)",
                                    mining_path_));
    for (const StoredRule& rule : records_.rules)
      example_rows_.Add(rule.whole, ExampleRows::kRule, &rule.id);
    for (const StoredItemset& itemset : records_.itemsets)
      example_rows_.Add(itemset.set, ExampleRows::kItemset, &itemset.id);
    records_.tree.Seal(static_cast<size_t>(examples_), &example_rows_);
    return !watch_.Interrupted();
  }

  // The examples go to the temporary directory during the count.
  bool StartExamples() {
    if (!Passed(FindTempDirectory(&spill_directory_))) return false;
    if (example_rows_.Start(spill_directory_)) return true;
    return Passed(example_rows_.failure().ok() ? Status::Reported() : example_rows_.failure());
  }

  bool CountCapture() {
    // Opened only now (CheckDatabasePath vouched for it before any rule was
    // read), and closed once counted: the capture's statements, run while
    // the records were read, cost the count about a third more CPU at
    // 20,000 rules, and its page cache would stay through the load.
    CaptureReader reader;
    if (!Passed(reader.Open(capture_path_))) return false;
    PrintStatus("Counting...\n");
    const ItemTokens tokens(*mining_.keys(), records_.numbers);
    TransactionCounter counter(&tokens, &records_.tree);
    const auto restart = [this, &counter] {
      counter.Restart();
      return StartExamples();
    };
    ReadCounts run;
    if (reader.Read(&counter, restart, watch_, &run) != ReadOutcome::kDelivered) return false;
    transactions_ = counter.lines();
    untyped_rows_ = run.items.untyped;
    return example_rows_.Finish() || Abandoned();
  }

  // A failure of the examples' spill files names only the directory: its
  // one line says what the run left as it was.
  bool Abandoned() {
    const Status& spill = example_rows_.failure();
    failure_ = spill.ok() ? Status::Failure("measuring failed; '%s' left as it was", mining_path_)
                          : spill.WithPrefix("measuring failed; '" + std::string(mining_path_) +
                                             "' left as it was: ");
    return false;
  }

  bool Stage() {
    PrintStatus("Storing measures...\n");
    if (!Passed(mining_.CreateStagingFiles({{&rule_rows_.measures, "rmea"},
                                            {&rule_rows_.transactions, "rtra"},
                                            {&itemset_rows_.measures, "imea"},
                                            {&itemset_rows_.transactions, "itra"}})))
      return false;
    StageRules();
    StageItemsets();
    return (example_rows_.Write(&rule_rows_.transactions, &itemset_rows_.transactions, watch_) ||
            Abandoned()) &&
           Passed(
               mining_.CloseStagingFiles({&rule_rows_.measures, &rule_rows_.transactions,
                                          &itemset_rows_.measures, &itemset_rows_.transactions})) &&
           !watch_.Interrupted();
  }

  void StageRules() {
    const ItemsetTree& tree = records_.tree;
    for (const StoredRule& rule : records_.rules) {
      const RuleCounts counts{transactions_, tree.count(rule.body), tree.count(rule.head),
                              tree.count(rule.whole)};
      const RuleMeasures measures = MeasureRule(counts);
      const bool agrees = RuleAgrees(rule.support, rule.confidence, measures);
      if (!agrees) Disagrees(rule.without_field);
      StagingFile* row = &rule_rows_.measures;
      row->Text(rule.id);
      row->Integer(counts.transactions);
      row->Integer(counts.body);
      row->Integer(counts.head);
      row->Integer(counts.rule);
      for (const Measure& measure :
           {measures.support, measures.body_support, measures.confidence, measures.lift,
            measures.leverage, measures.conviction, Improvement(rule, tree, measures.confidence)})
        WriteMeasure(measure, row);
      row->Integer(agrees ? 1 : 0);
      row->EndRow();
    }
  }

  void StageItemsets() {
    for (const StoredItemset& itemset : records_.itemsets) {
      const int64_t count = records_.tree.count(itemset.set);
      const Measure support = Share(count, transactions_);
      const bool agrees = AgreesWithPrinted(itemset.support, support);
      if (!agrees) Disagrees(itemset.without_field);
      StagingFile* row = &itemset_rows_.measures;
      row->Text(itemset.id);
      row->Integer(transactions_);
      row->Integer(count);
      WriteMeasure(support, row);
      row->Integer(agrees ? 1 : 0);
      row->EndRow();
    }
  }

  // Every run replaces both kinds' tables, empty for a kind without
  // records, so that no measures of an earlier run outlive their records.
  // The view reads the records' table, which the engine needs to exist.
  // The indexes come before the rows: each row then goes into its index as
  // it is copied, in key order, which costs the engine less than indexing
  // the loaded table in a second pass.
  Status Replace(bool records_table, const MeasureTables& tables, const char* create_view,
                 Rows* rows) {
    constexpr char kDropStep[] = "dropping the earlier measures";
    VEXMOR_RETURN_IF_ERROR(transaction_.DropUnlessMissing(tables.measures, kDropStep));
    VEXMOR_RETURN_IF_ERROR(transaction_.DropUnlessMissing(tables.transactions, kDropStep));
    for (const char* sql : {tables.create_measures, tables.create_transactions,
                            tables.create_indexes[0], tables.create_indexes[1]})
      VEXMOR_RETURN_IF_ERROR(transaction_.Run(sql, sql));
    VEXMOR_RETURN_IF_ERROR(transaction_.Run("loading the staging file",
                                            rows->measures.CopyStatement(tables.measures, '\'')));
    VEXMOR_RETURN_IF_ERROR(transaction_.Run(
        "loading the staging file", rows->transactions.CopyStatement(tables.transactions, '\'')));
    return records_table ? transaction_.CreateUnlessExists(create_view) : Status();
  }

  void Report() {
    char summary[96];
    std::snprintf(summary, sizeof summary, "transactions: %" PRId64 "\nrules: %zu\nitemsets: %zu\n",
                  transactions_, records_.rules.size(), records_.itemsets.size());
    PrintStatus(summary);
    if (records_.items_without_field > 0)
      LogWarning("%" PRId64
                 " items stored in '%s' have field id 0 (a field key that was "
                 "not in Field_Type); they count as never present",
                 records_.items_without_field, mining_path_);
    if (transactions_ == 0)
      LogWarning("'%s' holds no transactions; every count is 0", capture_path_);
    if (disagreeing_without_field_ > 0)
      LogWarning("%" PRId64
                 " records of '%s' do not agree with the counts in '%s': they "
                 "hold items stored with field id 0, such as the '.:<value>' items written "
                 "for element rows whose Type_ID has no Field_Type row (%" PRId64
                 " such rows in '%s'), and those never count as present",
                 disagreeing_without_field_, mining_path_, capture_path_, untyped_rows_,
                 capture_path_);
    if (disagreeing_ > 0)
      LogWarning("%" PRId64
                 " records of '%s' do not agree with the counts in '%s' "
                 "(mined from another export?)",
                 disagreeing_, mining_path_, capture_path_);
  }

  // Counts a record that does not agree with its counts, by its likely cause.
  void Disagrees(bool without_field) {
    ++(without_field ? disagreeing_without_field_ : disagreeing_);
  }

  CommandRun* run_;
  const char* capture_path_;
  const char* mining_path_;
  const char* examples_text_;
  long examples_ = kDefaultExamples;
  MiningUpdate& mining_ = *run_->mining_update();
  // The run's failure, as the step that met it returns it, or said by the
  // layer below (Reported).
  Status failure_ = Status::Reported();
  WriteTransaction& transaction_ = *mining_.transaction();
  const InterruptWatch& watch_ = mining_.watch();
  StoredRecords records_;
  int64_t transactions_ = 0;
  int64_t disagreeing_ = 0;                // for no cause that m can tell
  int64_t disagreeing_without_field_ = 0;  // holding an item of field id 0
  int64_t untyped_rows_ = 0;               // element rows of the capture without catalogue row
  std::string spill_directory_;
  ExampleRows example_rows_;
  Rows rule_rows_;
  Rows itemset_rows_;
};

}  // namespace

Status MeasureRecords(CommandRun* run) { return MeasureRun(run).Run(); }

}  // namespace vexmor
