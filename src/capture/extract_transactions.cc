#include "capture/extract_transactions.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/exit_status.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/status_line.h"
#include "capture/export_statements.h"
#include "capture/transaction_block.h"
#include "capture/transaction_line.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/query.h"
#include "db/result_table.h"
#include "file/output_file.h"

namespace {

// Columns of the element statement.
enum { kOwner = 0, kProtocol = 1, kField = 2, kValue = 3 };
// Columns of the indexed export statement.
enum {
  kRowid = 0, kJoinedDuration = 2, kJoinedBytes = 3, kJoinedPackets = 4,
  kJoinedOwner = 5, kJoinedProtocol = 6, kJoinedField = 7, kJoinedValue = 8,
};

// Opening a missing file would make the engine create an empty database in
// its place; the export only reads, so it refuses instead.
bool OpenCapture(const char* path, Database* database) {
  if (!CheckDatabaseFile(path, "capture database", false)) return false;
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

// Owners match transaction IDs as text, byte for byte: 7 and 07 differ.
bool SameId(const char* owner, const char* id) {
  return owner != nullptr && id != nullptr && std::strcmp(owner, id) == 0;
}

void BeginLine(const char* duration, const char* bytes, const char* packets,
               OutputFile* output) {
  WriteLineHead(duration, ComputePacketFigures(bytes, packets), packets, output);
}

enum class Outcome {
  kExported,    // every line written
  kNotGrouped,  // an element row lies outside the window of the merge
  kStopped,     // interrupted, or the file cannot be written
};

// What one export path leaves for the end-of-run report.
struct ExportRun {
  int64_t lines = 0;
  int64_t orphans = 0;  // element rows that name no transaction
  ItemCounts items;
};

// Writes the lines of a block's transactions with the element rows placed
// with them; a null `output` writes nothing (a check of the layout). Stops
// between lines only, so that the file never ends inside a line; false when
// interrupted or the file cannot be written.
bool WriteBlock(const TransactionBlock& block, OutputFile* output,
                const InterruptWatch& watch, ExportRun* run) {
  if (output == nullptr) return !watch.Interrupted();
  for (size_t row = 0; row < block.size(); ++row) {
    if (!output->ok() || watch.Interrupted()) return false;
    BeginLine(block.Cell(row, 1), block.Cell(row, 2), block.Cell(row, 3), output);
    block.ForEachItemRun(row, [output](std::string_view items) { output->Write(items); });
    output->WriteLineEnd();
    ReportProgress(++run->lines);
  }
  return true;
}

// The fast path, for captures that store the element rows of a transaction
// near the transaction's place in the order of the transactions: grouped by
// transaction, or mixed over a window of concurrent transactions, as a live
// capture writes them. Both statements are stepped once; two blocks of
// transaction rows are held, and the older one is written out when an
// element row of a later block arrives. It reports kNotGrouped when an
// element row names no transaction of the held blocks nor of any later one
// (it belongs to a transaction written out already, or to none); the lines
// written by then are incomplete.
Outcome ExportWindowed(Query* transactions, Query* elements, OutputFile* output,
                       const InterruptWatch& watch, ExportRun* run) {
  TransactionBlock older;
  TransactionBlock newer;
  older.Fill(transactions);
  newer.Fill(transactions);
  TransactionBlock* block = nullptr;  // where the last element row went
  int row = -1;
  for (; !elements->Eof(); elements->Next()) {
    const char* owner = elements->Value(kOwner);
    // Grouped rows mostly follow a row of the same transaction.
    if (block == nullptr || !SameId(owner, block->Cell(row, 0))) {
      if ((row = older.Find(owner)) >= 0) {
        block = &older;
      } else if ((row = newer.Find(owner)) >= 0) {
        block = &newer;
      } else {
        // Move the window on; transactions without element rows may lie
        // between. An owner that no later block holds is found out at the
        // end of the transactions.
        do {
          if (!WriteBlock(older, output, watch, run)) return Outcome::kStopped;
          std::swap(older, newer);
          if (newer.Fill(transactions) == 0) return Outcome::kNotGrouped;
        } while ((row = newer.Find(owner)) < 0);
        block = &newer;
      }
    }
    if (output == nullptr) continue;
    block->AddItem(row, [elements, run](auto* sink) {
      WriteItem(elements->Value(kProtocol), elements->Value(kField),
                elements->Value(kValue), sink, &run->items);
    });
  }
  if (!WriteBlock(older, output, watch, run)) return Outcome::kStopped;
  do {
    if (!WriteBlock(newer, output, watch, run)) return Outcome::kStopped;
  } while (newer.Fill(transactions) > 0);
  return Outcome::kExported;
}

// The fast path into `output`. Lines written can be taken back only from a
// regular file: for any other output (a pipe, a device) the layout is
// checked first by a merge that writes nothing, and both statements run
// again for the merge that writes.
Outcome ExportMerged(Query* transactions, Query* elements, OutputFile* output,
                     const InterruptWatch& watch, const char* capture, ExportRun* run) {
  if (!output->CanRewind()) {
    const Outcome check = ExportWindowed(transactions, elements, nullptr, watch, run);
    const bool read_failed =
        !transactions->LastError().empty() || !elements->LastError().empty();
    if (check != Outcome::kExported || read_failed) return check;
    if (!Run(transactions, kTransactionSql, "transactions", capture) ||
        !Run(elements, kElementSql, "elements", capture))
      return Outcome::kStopped;
    *run = ExportRun();
  }
  return ExportWindowed(transactions, elements, output, watch, run);
}

// Builds the index of element rows by owner; the engine stops it on an
// interrupt, since on a large capture it takes a while.
bool IndexElements(Database* database, Query* query, const InterruptWatch& watch,
                   const char* capture, int64_t* element_rows) {
  database->StopOnInterrupt(true);
  bool built = true;
  for (const char* sql : kIndexElementsSql) {
    built = query->Execute("%s", sql);
    if (!built) break;
  }
  database->StopOnInterrupt(false);
  if (!built) {
    if (!watch.Interrupted())
      LogError("can't index the elements of '%s': %s", capture,
               query->LastError().c_str());
    return false;
  }
  ResultTable count(database);
  if (!count.Execute("%s", kCountElementsSql) || count.RowCount() != 1) {
    LogError("can't count the elements of '%s': %s", capture, count.LastError().c_str());
    return false;
  }
  *element_rows = LeadingInteger(count.Cell(0, 0));
  return true;
}

// The path for any other layout: the element rows are copied into a
// temporary table indexed by owner and joined to the transactions, which
// are read in their stored order. A transaction's element rows keep their
// stored order, and an element row that names no transaction is left out.
Outcome ExportIndexed(Database* database, OutputFile* output, const InterruptWatch& watch,
                      const char* capture, ExportRun* run) {
  Query rows(database);
  int64_t element_rows = 0;
  if (!IndexElements(database, &rows, watch, capture, &element_rows) ||
      !Run(&rows, kIndexedExportSql, "transactions", capture))
    return Outcome::kStopped;
  int64_t placed = 0;
  std::string transaction;  // the rowid of the line being written
  while (!rows.Eof()) {
    if (!output->ok() || watch.Interrupted()) return Outcome::kStopped;
    BeginLine(rows.Value(kJoinedDuration), rows.Value(kJoinedBytes),
              rows.Value(kJoinedPackets), output);
    transaction.assign(rows.Value(kRowid));
    do {
      if (rows.Value(kJoinedOwner) != nullptr) {
        WriteItem(rows.Value(kJoinedProtocol), rows.Value(kJoinedField),
                  rows.Value(kJoinedValue), output, &run->items);
        ++placed;
      }
      rows.Next();
    } while (!rows.Eof() && transaction == rows.Value(kRowid));
    output->WriteLineEnd();
    ReportProgress(++run->lines);
  }
  if (!rows.LastError().empty()) {
    LogError("reading '%s' failed after %" PRId64 " transactions: %s", capture,
             run->lines, rows.LastError().c_str());
    return Outcome::kStopped;
  }
  // A transaction ID held by several transaction rows places its element
  // rows once for each of them.
  if (element_rows > placed) run->orphans = element_rows - placed;
  return Outcome::kExported;
}

void WarnAboutSkippedData(const ExportRun& run, const char* capture) {
  if (run.orphans > 0)
    LogWarning("%" PRId64 " element rows of '%s' name no transaction of it; skipped",
               run.orphans, capture);
  if (run.items.untyped > 0)
    LogWarning("%" PRId64 " element rows of '%s' have a Type_ID without a "
               "Field_Type row; written as '.:<value>'",
               run.items.untyped, capture);
  if (run.items.too_long > 0)
    LogWarning("%" PRId64 " items are longer than %zu bytes; apriori cuts such an "
               "item, which then cannot come back whole",
               run.items.too_long, kLongestWholeItem);
}

// True, after reporting it, when a step of either statement failed part-way.
bool ReadFailure(const Query& transactions, const Query& elements, const char* capture,
                 const ExportRun& run) {
  const std::string& error =
      !transactions.LastError().empty() ? transactions.LastError() : elements.LastError();
  if (error.empty()) return false;
  LogError("reading '%s' failed after %" PRId64 " transactions: %s", capture, run.lines,
           error.c_str());
  return true;
}

// Reports why an export stopped and takes back what it wrote.
int Abandon(OutputFile* output, const InterruptWatch& watch, const char* output_path) {
  output->Discard();
  if (!watch.Interrupted()) return kExitFailure;
  LogError("export interrupted; '%s' left as it was", output_path);
  return kExitInterrupted;
}

}  // namespace

int ExtractTransactions(const CommandArgs& args) {
  const char* capture = args.InFile();
  const char* output_path = args.OutFile();

  Database database("");
  if (!OpenCapture(capture, &database)) return kExitFailure;
  // Both statements run before the transaction file is touched, so that a
  // capture without its tables leaves no new empty file behind.
  Query transactions(&database);
  Query elements(&database);
  if (!Run(&transactions, kTransactionSql, "transactions", capture) ||
      !Run(&elements, kElementSql, "elements", capture))
    return kExitFailure;

  OutputFile output;
  if (!output.OpenForAppend(output_path)) return kExitFailure;
  PrintStatus("Exporting...\n");
  const InterruptWatch watch;

  ExportRun run;
  Outcome outcome = ExportMerged(&transactions, &elements, &output, watch, capture, &run);
  const bool read_failed = ReadFailure(transactions, elements, capture, run);
  transactions.Finalize();
  elements.Finalize();
  if (read_failed) return Abandon(&output, watch, output_path);
  if (outcome == Outcome::kNotGrouped) {
    if (output.CanRewind() && !output.Rewind()) return Abandon(&output, watch, output_path);
    PrintStatus("Element rows not stored by transaction; indexing them...\n");
    run = ExportRun();
    outcome = ExportIndexed(&database, &output, watch, capture, &run);
  }
  if (outcome != Outcome::kExported || !output.Close())
    return Abandon(&output, watch, output_path);

  std::printf("transactions: %" PRId64 "\n", run.lines);
  WarnAboutSkippedData(run, capture);
  return kExitSuccess;
}
