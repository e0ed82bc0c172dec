#include "import/result_import.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "base/interrupt.h"
#include "base/item_text.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/status_line.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/field_key_table.h"
#include "db/mining_update.h"
#include "db/result_table.h"
#include "db/staging_file.h"
#include "db/write_transaction.h"
#include "file/line_reader.h"
#include "import/line_tally.h"
#include "import/result_line.h"

namespace vexmor {

namespace {

// One run of the import. Every step reports its own failure; the
// transaction opened by Begin is rolled back unless Commit succeeded, and
// the staging files are removed when the object goes away.
class ResultImport {
 public:
  ResultImport(CommandRun* run, const ImportFormat& format)
      : format_(format), run_(run), result_path_(run->args().InFile()),
        mining_path_(run->args().OutFile()), rows_(mining_.keys(), &elements_, &records_),
        catalogue_missing_(false) {}

  Status Run() {
    // The file layer says a failure to open the result file.
    if (!reader_.Open(result_path_)) return Status::Reported();
    VEXMOR_RETURN_IF_ERROR(OpenMining());
    VEXMOR_RETURN_IF_ERROR(mining_.ReadCatalogue(format_.key_table_message, &catalogue_missing_));
    VEXMOR_RETURN_IF_ERROR(transaction_.Begin());
    VEXMOR_RETURN_IF_ERROR(transaction_.CreateUnlessExists(format_.tables->create_items));
    VEXMOR_RETURN_IF_ERROR(transaction_.CreateUnlessExists(format_.tables->create_records));
    VEXMOR_RETURN_IF_ERROR(CreateView());
    VEXMOR_RETURN_IF_ERROR(DropStaleMeasures());
    VEXMOR_RETURN_IF_ERROR(ReadRecordOffset());
    VEXMOR_RETURN_IF_ERROR(CreateStagingFiles());
    VEXMOR_RETURN_IF_ERROR(ReadAndStage());
    VEXMOR_RETURN_IF_ERROR(FoundRecords());
    VEXMOR_RETURN_IF_ERROR(Load());
    VEXMOR_RETURN_IF_ERROR(CreateIndexes());
    mining_.set_commit_step("committing the import");
    VEXMOR_RETURN_IF_ERROR(run_->Commit());
    // Said once the drop is committed: a failed import drops nothing.
    if (dropped_measures_) PrintStatus(format_.dropped_measures_message);
    Warn();
    return Status();
  }

 private:
  // A mining database without a catalogue still loads, with field id 0.
  Status OpenMining() {
    VEXMOR_RETURN_IF_ERROR(mining_.Open(kMiningDatabase));
    mining_.database()->StopOnInterrupt(true);
    return Status();
  }

  Status CreateStagingFiles() {
    return mining_.CreateStagingFiles(
        {{&elements_, format_.element_prefix}, {&records_, format_.record_prefix}});
  }

  // The view names the catalogue's columns: without a catalogue there is
  // nothing to show, and command m creates it once there is.
  Status CreateView() {
    if (catalogue_missing_) return Status();
    return transaction_.CreateUnlessExists(format_.tables->create_view);
  }

  // The tables and indexes exist on every import but the first into a
  // database; the new rows join the existing ones.
  Status CreateIndexes() {
    PrintStatus("Creating indexes...\n");
    for (const char* sql : format_.tables->create_indexes)
      VEXMOR_RETURN_IF_ERROR(transaction_.CreateUnlessExists(sql));
    return Status();
  }

  // Measures that command m stored for the records of this kind would leave
  // the new records without any: they go, in the same transaction, and the
  // status line says so.
  Status DropStaleMeasures() {
    constexpr char kStep[] = "dropping the measures of the earlier records";
    bool dropped = false;
    for (const char* table : {format_.measures->measures, format_.measures->transactions}) {
      bool this_one = false;
      VEXMOR_RETURN_IF_ERROR(transaction_.DropUnlessMissing(table, kStep, &this_one));
      dropped = dropped || this_one;
    }
    dropped_measures_ = dropped;
    return Status();
  }

  // Records of this import are numbered after those already in the table.
  Status ReadRecordOffset() {
    ResultTable highest(mining_.database());
    if (!highest.Execute("%s", format_.tables->read_any_id))
      return transaction_.Failed("reading the record ids", highest.LastError());
    if (highest.RowCount() == 0) return Status();
    if (!highest.Execute("%s", format_.tables->read_highest_id))
      return transaction_.Failed("reading the highest record id", highest.LastError());
    record_offset_ = LeadingInteger(highest.Cell(0, 0));
    return Status();
  }

  // Reads every line to the end of the file.
  Status ReadAndStage() {
    PrintStatus(format_.transform_message);
    LineTokens tokens;
    std::string_view line;
    int64_t counter = 1;
    while (!watch_.Interrupted() && reader_.ReadLine(&line)) {
      TransformLine(line, reader_.ended(), counter, &tokens);
      ++counter;
      // The count reported is the next record's number: the first progress
      // line follows the 49999th record.
      ReportProgress(counter);
    }
    lines_read_ = counter - 1;
    if (watch_.Interrupted()) return Status::Interrupted();
    if (!reader_.ok())  // the file layer names only the descriptor
      return Status::Failure("reading '%s' failed; '%s' left as it was", result_path_,
                             mining_path_);
    return mining_.CloseStagingFiles({&elements_, &records_});
  }

  // A line that is not a record still takes its number, so that record ids
  // keep matching the line numbers of the result file. apriori ends every
  // line: a last line without its line end is a cut file, whose last number
  // may be cut too unless a ')' closes the group.
  void TransformLine(std::string_view line, bool ended, int64_t counter, LineTokens* tokens) {
    if (line.find('\0') != std::string_view::npos) {
      nul_.Add(counter);
      return;
    }
    TokenizeLine(line, tokens);
    LineFigures figures;
    switch (ReadRecordLine(*tokens, format_.grammar, &figures)) {
      case LineReading::kRecord:
        if (ended || figures.closed) break;
        cut_short_.Add(counter);
        return;
      case LineReading::kBlank:
        blank_.Add(counter);
        return;
      case LineReading::kOtherKind:
        other_kind_.Add(counter);
        return;
      case LineReading::kMisplacedArrow:
        misplaced_arrow_.Add(counter);
        return;
      case LineReading::kTooFewFigures:
        too_few_figures_.Add(counter);
        return;
      case LineReading::kCutShort:
        cut_short_.Add(counter);
        return;
    }
    if (figures.extra) extra_figures_.Add(counter);
    ++records_stored_;
    char id[kMaxDecimalLength];
    rows_.set_id(std::string_view(id, FormatDecimal(record_offset_ + counter, id)));
    format_.write_record(*tokens, figures, &rows_);
  }

  // A file with text but no record of the format asked for is the wrong
  // file or the wrong format: loading nothing would pass for success.
  Status FoundRecords() {
    if (records_stored_ > 0 || lines_read_ == blank_.count()) return Status();
    WarnSkipped();
    if (other_kind_.count() > 0)
      return Status::Failure("'%s' holds %s, not %s: use format %s", result_path_,
                             format_.other_records, format_.records, format_.other_format);
    return Status::Failure("'%s' holds neither rules nor itemsets", result_path_);
  }

  // Every kind of line that was skipped, except the lines of the other
  // format, which the caller reports in its own way.
  void WarnSkipped() {
    char too_few[64];
    std::snprintf(too_few, sizeof too_few, "too few figures at the end for %s",
                  format_.record_name);
    blank_.Warn(result_path_, "skipped", "blank");
    nul_.Warn(result_path_, "skipped", "a NUL byte, which the database cannot store");
    misplaced_arrow_.Warn(result_path_, "skipped",
                          "'<-' out of place (a rule has it second, an itemset nowhere)");
    too_few_figures_.Warn(result_path_, "skipped", too_few);
    cut_short_.Warn(result_path_, "skipped",
                    "figures cut short (a '(' without its ')', a ',' at the end, or no ')' "
                    "on a last line without its line end)");
  }

  Status Load() {
    PrintStatus(format_.copy_elements_message);
    VEXMOR_RETURN_IF_ERROR(
        transaction_.Run("loading the staging file",
                         elements_.CopyStatement(format_.tables->items, format_.path_quote)));
    PrintStatus(format_.copy_records_message);
    return transaction_.Run("loading the staging file",
                            records_.CopyStatement(format_.tables->records, format_.path_quote));
  }

  void Warn() {
    if (catalogue_missing_)
      LogWarning(
          "'%s' has no Field_Type table (run command c first); every "
          "item was stored with field id 0",
          mining_path_);
    else if (mining_.keys()->unknown_lookups() > 0)
      LogWarning("%" PRId64
                 " items have a field key that is not in Field_Type; "
                 "they were stored with field id 0",
                 mining_.keys()->unknown_lookups());
    WarnSkipped();
    char other_kind[64];
    std::snprintf(other_kind, sizeof other_kind, "%s, not %s (format %s loads those)",
                  format_.other_records, format_.records, format_.other_format);
    other_kind_.Warn(result_path_, "skipped", other_kind);
    extra_figures_.Warn(result_path_, "carried figures that the tables have no column for",
                        "absolute counts or further measures; not stored");
    if (rows_.malformed() > 0)
      LogWarning("%" PRId64
                 " values of '%s' are marked as encoded but do not "
                 "decode; stored as they stand",
                 rows_.malformed(), result_path_);
  }

  const ImportFormat& format_;
  CommandRun* run_;
  const char* result_path_;
  const char* mining_path_;
  MiningUpdate& mining_ = *run_->mining_update();
  WriteTransaction& transaction_ = *mining_.transaction();
  const InterruptWatch& watch_ = mining_.watch();
  LineReader reader_;
  StagingFile elements_;
  StagingFile records_;
  RecordRows rows_;
  // The lines skipped, each kind for one warning, and the doubtful ones.
  LineTally blank_;
  LineTally nul_;
  LineTally other_kind_;
  LineTally misplaced_arrow_;
  LineTally too_few_figures_;
  LineTally cut_short_;
  LineTally extra_figures_;
  int64_t records_stored_ = 0;
  bool dropped_measures_ = false;  // the loaded kind's measures, by this import
  int64_t lines_read_ = 0;
  int64_t record_offset_ = 0;
  bool catalogue_missing_;
};

}  // namespace

Status RunResultImport(CommandRun* run, const ImportFormat& format) {
  return ResultImport(run, format).Run();
}

RecordRows::RecordRows(FieldKeyTable* keys, StagingFile* elements, StagingFile* records)
    : keys_(keys), elements_(elements), records_(records) {}

RecordRows::Item RecordRows::Translate(std::string_view token) {
  const ItemToken item = SplitItemToken(token);
  Item translated{keys_->Lookup(item.key).text, item.value};
  switch (DecodeItemText(item.value, &decoded_)) {
    case ItemTextDecoding::kPlain:
      break;
    case ItemTextDecoding::kDecoded:
      translated.value = decoded_;
      break;
    case ItemTextDecoding::kMalformed:
      ++malformed_;
      break;
  }
  return translated;
}

void RecordRows::WriteElement(std::string_view token) {
  const Item item = Translate(token);
  elements_->Verbatim(id_);
  elements_->Verbatim(item.field_id);
  elements_->Text(item.value);
  elements_->EndRow();
}

}  // namespace vexmor
