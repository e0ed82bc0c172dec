#include "capture/extract_transactions.h"

#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/exit_status.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/status_line.h"
#include "capture/transaction_writer.h"
#include "db/database.h"
#include "db/query.h"
#include "file/output_file.h"

namespace {

constexpr char kTransactionSql[] =
    "SELECT ID, round((Last_Seen_S-First_Seen_s)+(Last_Seen_uS-First_Seen_us)/"
    "1000000) as det, Bytes_Count, Packets_Count FROM transactions;";
constexpr char kElementSql[] =
    "SELECT Elements.Trans_ID as Trans_ID, Field_Type.Protocol as Protocol, "
    "Field_Type.Field as Field, Elements.Value AS value FROM Elements LEFT "
    "JOIN Field_Type ON Field_type.ID = Elements.Type_ID;";

// Result columns of the two statements.
enum { kDuration = 1, kBytesCount = 2, kPacketsCount = 3 };
enum { kProtocol = 1, kField = 2, kValue = 3 };

// Opening a missing file would make the engine create an empty database in
// its place; the export only reads, so it refuses instead.
bool OpenCapture(const char* path, Database* database) {
  struct stat info;
  if (stat(path, &info) != 0) {
    LogSystemError(errno, "can't open capture database '%s'", path);
    return false;
  }
  if (!database->Open(path)) {
    LogError("can't open capture database '%s': %s", path,
             database->LastError().c_str());
    return false;
  }
  return true;
}

bool Run(Query* query, const char* sql, const char* what, const char* path) {
  if (query->Execute("%s", sql)) return true;
  LogError("can't read the %s of '%s': %s", what, path, query->LastError().c_str());
  return false;
}

// With transactions and elements both stored in ascending id order, an
// element row whose Trans_ID is below the current transaction's ID belongs
// to no transaction still to come. A NULL Trans_ID belongs to none at all.
bool IsOrphan(const char* trans_id, const char* id) {
  if (trans_id == nullptr) return true;
  int64_t element_owner = 0;
  int64_t transaction = 0;
  return id != nullptr && ParseWholeInteger(trans_id, &element_owner) &&
         ParseWholeInteger(id, &transaction) && element_owner < transaction;
}

// Merges the element rows into the transaction rows. Both streams are
// stepped once, side by side: the element rows of a transaction are the run
// of rows whose Trans_ID equals its ID byte for byte.
class ElementMerge {
 public:
  ElementMerge(Query* elements, TransactionWriter* writer)
      : elements_(elements), writer_(writer),
        owner_column_(elements->ColumnIndex("Trans_ID")), orphans_(0) {}

  void WriteElementsOf(const char* id) {
    while (!elements_->Eof()) {
      const char* owner = elements_->Value(owner_column_);
      if (owner != nullptr && id != nullptr && std::strcmp(owner, id) == 0) {
        writer_->WriteItem(elements_->Value(kProtocol), elements_->Value(kField),
                           elements_->Value(kValue));
      } else if (IsOrphan(owner, id)) {
        ++orphans_;
      } else {
        return;
      }
      elements_->Next();
    }
  }

  // Steps through the element rows that no transaction took.
  int64_t CountLeftOver() {
    int64_t left = 0;
    for (; !elements_->Eof(); elements_->Next()) ++left;
    return left;
  }

  int64_t orphans() const { return orphans_; }

 private:
  Query* elements_;
  TransactionWriter* writer_;
  int owner_column_;
  int64_t orphans_;
};

// Writes one line per transaction row until the rows run out, a write
// fails or an interrupt arrives; an interrupt is honoured between
// transactions only, so that the file never ends in part of a line that a
// later export would continue. Returns the number of lines written.
int64_t WriteLines(Query* transactions, ElementMerge* merge, TransactionWriter* writer,
                   const OutputFile& output, const InterruptWatch& watch) {
  const int id_column = transactions->ColumnIndex("ID");
  int64_t lines = 0;
  while (!transactions->Eof() && output.ok() && !watch.Interrupted()) {
    const char* packets = transactions->Value(kPacketsCount);
    const PacketFigures figures =
        ComputePacketFigures(transactions->Value(kBytesCount), packets);
    writer->BeginTransaction(transactions->Value(kDuration), figures, packets);
    merge->WriteElementsOf(transactions->Value(id_column));
    writer->EndTransaction();
    transactions->Next();
    ReportProgress(++lines);
  }
  return lines;
}

void WarnAboutSkippedData(const ElementMerge& merge, const TransactionWriter& writer,
                          const char* capture) {
  if (merge.orphans() > 0)
    LogWarning("%" PRId64 " element rows of '%s' belong to no transaction; skipped",
               merge.orphans(), capture);
  if (writer.blank_texts() > 0)
    LogWarning("%" PRId64 " names or values held spaces or line ends (line ends "
               "written as spaces); apriori reads each such value as several items",
               writer.blank_texts());
}

}  // namespace

int ExtractTransactions(const CommandArgs& args) {
  const char* capture = args.InFile();
  const char* output_path = args.OutFile();

  Database database("");
  if (!OpenCapture(capture, &database)) return kExitFailure;
  Query transactions(&database);
  Query elements(&database);
  if (!Run(&transactions, kTransactionSql, "transactions", capture) ||
      !Run(&elements, kElementSql, "elements", capture))
    return kExitFailure;

  OutputFile output;
  if (!output.OpenForAppend(output_path)) return kExitFailure;

  PrintStatus("Exporting...\n");

  const InterruptWatch watch;
  TransactionWriter writer(&output);
  ElementMerge merge(&elements, &writer);
  const int64_t lines = WriteLines(&transactions, &merge, &writer, output, watch);
  const bool written = output.ok();
  const bool interrupted = watch.Interrupted();
  const int64_t left_over = written && !interrupted ? merge.CountLeftOver() : 0;
  const std::string element_error = elements.LastError();
  const std::string transaction_error = transactions.LastError();
  elements.Finalize();
  transactions.Finalize();
  const bool closed = output.Close();
  if (!written || !closed) return kExitFailure;
  if (interrupted) {
    LogError("export interrupted after %" PRId64 " transactions; '%s' ends with "
             "the last whole one", lines, output_path);
    return kExitInterrupted;
  }

  if (!transaction_error.empty() || !element_error.empty()) {
    LogError("reading '%s' failed after %" PRId64 " transactions: %s", capture,
             lines, (transaction_error.empty() ? element_error : transaction_error).c_str());
    return kExitFailure;
  }
  std::printf("transactions: %" PRId64 "\n", lines);
  WarnAboutSkippedData(merge, writer, capture);
  if (left_over > 0) {
    LogError("%" PRId64 " element rows of '%s' were not exported: the elements "
             "are not stored in the order of their transactions",
             left_over, capture);
    return kExitFailure;
  }
  return kExitSuccess;
}
