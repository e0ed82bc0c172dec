/*
 * Compares two inputs, a baseline and an incident, and stores what changed between them in the
 * mining database. ChangeRun does the work in a fixed order: check the inputs, read both sides
 * into one pooled base, mine and judge the candidate sets, store them, then print. The steps pass
 * data on through members: Read fills the pooled transactions and the baseline's count, Mine the
 * sets and their rank order, which Store and Report both use. Nothing is printed as a finding
 * until the commit has succeeded.
 */
#include "change/compare_captures.h"

#include <sys/stat.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>

#include "base/file_identity.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "base/status_line.h"
#include "capture/transaction_line.h"
#include "change/candidate_sets.h"
#include "change/change_options.h"
#include "change/change_tables.h"
#include "change/side_reading.h"
#include "db/catalogue_merge.h"
#include "db/database_file.h"
#include "db/mining_schema.h"
#include "db/mining_update.h"
#include "db/result_table.h"
#include "find/item_appearance.h"
#include "find/ordered_tasks.h"
#include "find/transaction_base.h"

namespace vexmor {

namespace {

constexpr size_t kTopChanges = 10;
constexpr size_t kExplainedShown = 3;  // explained sets printed under each finding

// Two absent windows are the same window, while an absent one differs from a given one. So a whole
// capture may be compared with a window of itself.
bool SameWindow(const std::optional<TimeWindow>& a, const std::optional<TimeWindow>& b) {
  if (!a || !b) return !a && !b;
  return a->from_us == b->from_us && a->to_us == b->to_us;
}

// A path that stat can't reach makes the two count as different, which leaves the error to the
// step that opens that file. stat follows symbolic links, so a link and its target give the same
// answer.
bool SamePath(const char* a, const char* b) {
  struct stat first, second;
  return stat(a, &first) == 0 && stat(b, &second) == 0 && SameFile(first, second);
}

// One run of the command, into the run's mining update.
class ChangeRun {
 public:
  // Input 0 becomes the baseline and input 1 the incident. The letter of each side is the option
  // that sets its window, used in messages.
  ChangeRun(CommandRun* run, const ChangeOptions& options, const ItemAppearance& appearance)
      : run_(run), mining_path_(run->args().OutFile()), options_(options), appearance_(appearance),
        threads_(Workers(options.find.threads)), sides_{{"baseline", run->args().inputs[0],
                                                         options.baseline_window, 'b'},
                                                        {"incident", run->args().inputs[1],
                                                         options.incident_window, 'i'}} {}

  // The order matters: Mine needs the pooled base, Store the judged and ranked sets. The unknown
  // fields are counted while Store stages the rows, so the warning can't come earlier.
  Status Run() {
    VEXMOR_RETURN_IF_ERROR(CheckInputs());
    VEXMOR_RETURN_IF_ERROR(Read());
    VEXMOR_RETURN_IF_ERROR(Mine());
    VEXMOR_RETURN_IF_ERROR(Store());
    WarnUnknownFields();
    Report();
    return Status();
  }

  const InterruptWatch& watch() const { return run_->watch(); }

 private:
  Status CheckInputs() {
    // The run writes to the mining database, so neither input may be that file.
    for (const Side& side : sides_)
      VEXMOR_RETURN_IF_ERROR(
          CheckDistinctFiles(mining_path_, kMiningDatabase.name, side.path, side.role));
    // One capture on both sides is allowed when its windows differ; the same path with the same
    // window would compare transactions with themselves.
    if (SamePath(sides_[0].path, sides_[1].path) && SameWindow(sides_[0].window, sides_[1].window))
      return Status::Usage(
          "the baseline and the incident are the same transactions ('%s'%s): give two inputs, or "
          "windows -b and -i of one capture",
          sides_[0].path, sides_[0].window ? " in the same window" : "");
    // Opened last, so that a usage error is returned before the mining database is touched.
    return mining_.Open(kMiningDatabase);
  }

  Status Read() {
    PrintStatus("Reading the baseline...\n");
    TransactionIds baseline_ids;
    Status status = ReadSide(sides_[0], threads_, watch(), &pooled_, &baseline_ids);
    // An empty side is refused here, which also keeps the percentages in PrintChange from dividing
    // by zero.
    if (status.ok()) status = CheckHolds(sides_[0], pooled_.transaction_count());
    if (!status.ok()) return status;
    PrintStatus("Reading the incident...\n");
    // The incident needs a base of its own, since ReadSide empties the one it is given; reading it
    // straight into the pool would lose the baseline.
    TransactionBase incident;
    status = ReadSide(sides_[1], threads_, watch(), &incident, &incident_ids_);
    if (status.ok()) status = CheckHolds(sides_[1], incident.transaction_count());
    if (!status.ok()) return status;
    // Taken before the append, as this count marks the border inside the pool. With 1000 baseline
    // and 500 incident transactions, positions 0 to 999 are the baseline's and 1000 to 1499 the
    // incident's.
    baseline_transactions_ = pooled_.transaction_count();
    pooled_.Append(incident);
    return Status();
  }

  static Status CheckHolds(const Side& side, size_t transactions) {
    if (transactions > 0) return Status();
    if (side.window)
      return Status::Failure("the %s '%s' holds no transactions in its window -%c", side.role,
                             side.path, side.window_option);
    return Status::Failure("the %s '%s' holds no transactions: nothing to compare", side.role,
                           side.path);
  }

  Status Mine() {
    PrintStatus("Mining both sides...\n");
    // The pool carries no mark of a transaction's side, so the baseline's count goes along to tell
    // the two apart.
    sets_ = std::make_unique<CandidateSets>(pooled_, baseline_transactions_, incident_ids_);
    const Status found = sets_->Find(
        options_.find, AppearanceByItem(appearance_, pooled_, {sides_[0].path, sides_[1].path}),
        threads_, watch());
    if (!found.ok()) return found;
    // Judging works in place on the sets' own changes, and the ranking reads the result, so the
    // two calls can't be swapped.
    JudgeChanges({sets_->baseline_transactions(), sets_->incident_transactions(), options_.growth,
                  options_.level},
                 &sets_->changes());
    order_ = RankChanges(sets_->changes());
    return Status();
  }

  // The catalogues are copied before the write transaction, which then
  // merges them, stores the changes and commits, or leaves the file as it
  // was.
  Status Store() {
    PrintStatus("Storing changes...\n");
    ResultTable table(mining_.database());
    CatalogueMerge merge(&table, mining_path_);
    mining_.database()->StopOnInterrupt(true);
    bool copied = false;
    for (const Side& side : sides_) {
      // A transaction file is not such a database and has no catalogue to copy.
      if (InspectDatabaseFile(side.path) != DatabaseFile::kSqlite2) continue;
      if (!merge.CopyCatalogue(side.path)) return Stopped();
      copied = true;
    }
    // Reached with no copy made when both sides are transaction files; the merge then gets one
    // call without a path.
    if (!copied && !merge.CopyCatalogue(nullptr)) return Stopped();
    VEXMOR_RETURN_IF_ERROR(mining_.transaction()->Begin());
    if (!merge.MergeCopiedCatalogues(kPacketCatalogueNames, std::size(kPacketCatalogueNames)))
      return Stopped();
    // Read after the merge, so that the field keys looked up while staging include those the
    // captures have just brought in.
    VEXMOR_RETURN_IF_ERROR(mining_.ReadCatalogue(nullptr));
    VEXMOR_RETURN_IF_ERROR(StageRows());
    // Both kinds of table are replaced in the same transaction, but just the kind this run
    // compared is loaded. A run over rules thus leaves the set tables empty instead of keeping
    // results of an earlier run beside its own.
    VEXMOR_RETURN_IF_ERROR(ReplaceTables(kSetChangeTables, options_.find.itemsets));
    VEXMOR_RETURN_IF_ERROR(ReplaceTables(kRuleChangeTables, !options_.find.itemsets));
    mining_.set_commit_step("committing the changes");
    return run_->Commit();
  }

  // Drops one kind's earlier tables and creates them again, loaded from the
  // staging files when `compared`.
  Status ReplaceTables(const ChangeTables& tables, bool compared) {
    WriteTransaction& transaction = *mining_.transaction();
    constexpr char kDropStep[] = "dropping the earlier changes";
    constexpr char kLoadStep[] = "loading the staging file";
    for (const char* table : {tables.records, tables.items, tables.transactions})
      VEXMOR_RETURN_IF_ERROR(transaction.DropUnlessMissing(table, kDropStep));
    for (const char* sql : tables.create) VEXMOR_RETURN_IF_ERROR(transaction.Run(sql, sql));
    VEXMOR_RETURN_IF_ERROR(transaction.CreateUnlessExists(tables.create_view));
    // The tables and the view exist by now, so a kind that was not compared ends up present and
    // empty.
    if (!compared) return Status();
    VEXMOR_RETURN_IF_ERROR(
        transaction.Run(kLoadStep, rows_.records.CopyStatement(tables.records, '\'')));
    VEXMOR_RETURN_IF_ERROR(
        transaction.Run(kLoadStep, rows_.items.CopyStatement(tables.items, '\'')));
    return transaction.Run(kLoadStep, rows_.transactions.CopyStatement(tables.transactions, '\''));
  }

  Status StageRows() {
    VEXMOR_RETURN_IF_ERROR(mining_.CreateStagingFiles(
        {{&rows_.records, "crec"}, {&rows_.items, "citm"}, {&rows_.transactions, "ctra"}}));
    // StageChanges returns no status, so the closing of the files below is the first step after it
    // that can report a failure. The interrupt is looked at last, before anything is loaded.
    StageChanges(*sets_, order_, pooled_, mining_.keys(), &rows_);
    VEXMOR_RETURN_IF_ERROR(
        mining_.CloseStagingFiles({&rows_.records, &rows_.items, &rows_.transactions}));
    return watch().Interrupted() ? Status::Interrupted() : Status();
  }

  // Items of a transaction file whose field key no catalogue row names
  // are stored with field id 0, as s stores them: said, not silent.
  void WarnUnknownFields() {
    // The counter belongs to the key table that StageChanges looked the items up in, so it is read
    // once staging is over.
    const int64_t unknown = mining_.keys()->unknown_lookups();
    if (unknown > 0)
      LogWarning("%" PRId64
                 " stored items have a field key that is not in Field_Type of '%s' (run "
                 "command c on their capture first); they were stored with field id 0",
                 unknown, mining_path_);
  }

  // The catalogue merge reports its own failures, naming the step.
  Status Stopped() const {
    return watch().Interrupted() ? Status::Interrupted() : Status::Reported();
  }

  void Report() const;
  void PrintChange(const Change& change) const;
  std::string ItemsText(const Change& change) const;

  CommandRun* run_;
  const char* mining_path_;
  const ChangeOptions options_;
  // Held by reference: the appearance must outlive the run, as it does in CompareCaptures.
  const ItemAppearance& appearance_;
  const unsigned threads_;
  const Side sides_[2];
  // Initialized from run_, which must therefore stay declared above it.
  MiningUpdate& mining_ = *run_->mining_update();
  TransactionBase pooled_;  // the baseline's transactions, then the incident's
  // Also the position in pooled_ of the incident's first transaction.
  size_t baseline_transactions_ = 0;
  TransactionIds incident_ids_;
  std::unique_ptr<CandidateSets> sets_;
  // Positions in sets_->changes(), best rank first; the changes themselves are not moved, since
  // explained_by refers to them by position.
  std::vector<size_t> order_;
  ChangeRows rows_;
};

// The set's items; a rule as its head, "<-", and its body.
std::string ChangeRun::ItemsText(const Change& change) const {
  std::string items;
  if (change.head != Change::kNoHead)
    items = ItemDisplay(pooled_.ItemText(sets_->HeadItem(change))) + " <-";
  for (const uint32_t item : sets_->SetItems(change)) {
    if (!items.empty()) items += change.head != Change::kNoHead && items.back() == '-' ? " " : ", ";
    items += ItemDisplay(pooled_.ItemText(item));
  }
  return items;
}

void ChangeRun::PrintChange(const Change& change) const {
  // Each percentage is of its own side: 5 of 200 baseline transactions print as 2.5%, whatever the
  // size of the incident.
  const double n_b = static_cast<double>(sets_->baseline_transactions());
  const double n_i = static_cast<double>(sets_->incident_transactions());
  char line[256];
  std::snprintf(line, sizeof line,
                "%-8s %+10.0f flows  baseline %" PRId64 " (%.3g%%)  incident %" PRId64
                " (%.3g%%)  q %.3g  ",
                LabelName(change.label), change.excess, change.baseline_count,
                100.0 * static_cast<double>(change.baseline_count) / n_b, change.incident_count,
                100.0 * static_cast<double>(change.incident_count) / n_i, change.q_value);
  // The items are joined on as a string and not printed into the buffer, because their length has
  // no bound.
  PrintStatus((line + ItemsText(change) + "\n").c_str());
}

void ChangeRun::Report() const {
  const std::vector<Change>& changes = sets_->changes();
  size_t findings = 0, labelled = 0;
  // Counts explained changes too, so the total in the heading can exceed the number of findings
  // printed below it.
  for (const Change& change : changes) labelled += change.label != ChangeLabel::kStable;
  char head[256];
  std::snprintf(head, sizeof head,
                "%zu %s compared (%zu baseline, %" PRId64 " incident transactions): %zu changed\n",
                changes.size(), options_.find.itemsets ? "sets" : "rules", baseline_transactions_,
                sets_->incident_transactions(), labelled);
  PrintStatus(head);
  for (size_t rank = 0; rank < order_.size() && findings < kTopChanges; ++rank) {
    const Change& change = changes[order_[rank]];
    // Stopping at the first stable change relies on RankChanges placing the stable ones after the
    // rest; with another order, findings further down would be missed.
    if (change.label == ChangeLabel::kStable) break;
    // A change explained by another is listed under that one, and does not use up one of the ten
    // places.
    if (change.explained_by != Change::kNone) continue;
    ++findings;
    PrintChange(change);
    size_t shown = 0, more = 0;
    // The whole order is searched again for each finding, so its explained sets come out in rank
    // order. With five of them, three are printed and `more` ends at 2.
    for (const size_t other : order_) {
      if (changes[other].explained_by != order_[rank]) continue;
      if (shown++ < kExplainedShown) {
        PrintStatus(("    the same counts: " + ItemsText(changes[other]) + "\n").c_str());
      } else {
        ++more;
      }
    }
    if (more > 0)
      PrintStatus(
          ("    and " + std::to_string(more) + " more sets with the same counts\n").c_str());
  }
  // Also reached when changes were compared but all of them are stable.
  if (findings == 0)
    PrintStatus(options_.find.itemsets ? "No set changed at this growth and level\n"
                                       : "No rule changed at this growth and level\n");
}

}  // namespace

Status CompareCaptures(CommandRun* run) {
  ChangeOptions options;
  VEXMOR_RETURN_IF_ERROR(ParseChangeOptions(run->args(), &options));
  // As in f, the appearance file is held whole, and read before any input.
  try {
    ItemAppearance appearance;
    VEXMOR_RETURN_IF_ERROR(ReadItemAppearance(options.find.appearance_file,
                                              options.find.left_out_fields, &appearance));
    // Built after the appearance it refers to, so it is destroyed before it.
    ChangeRun change(run, options, appearance);
    return change.Run();
  } catch (const std::bad_alloc&) {
    return Status::Failure("comparing ran out of memory; '%s' left as it was",
                           run->args().OutFile());
  }
}

}  // namespace vexmor
