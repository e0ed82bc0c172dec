#include "capture/merged_export.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "base/interrupt.h"
#include "base/status_line.h"
#include "capture/line_sink.h"
#include "capture/transaction_block.h"
#include "db/query.h"

namespace {

// Columns of the element statement.
enum { kOwner = 0, kProtocol = 1, kField = 2, kValue = 3 };

// Owners match transaction IDs as text, byte for byte: 7 and 07 differ.
bool SameId(const char* owner, const char* id) {
  return owner != nullptr && id != nullptr && std::strcmp(owner, id) == 0;
}

// Writes the lines of a block's transactions with the element rows placed
// with them. Stops between lines only, so that the sink never ends inside a
// line; false when interrupted or the sink takes no more.
bool WriteBlock(const TransactionBlock& block, LineSink* sink, const InterruptWatch& watch,
                ExportRun* run) {
  for (size_t row = 0; row < block.size(); ++row) {
    if (!sink->ok() || watch.Interrupted()) return false;
    BeginLine(block.Cell(row, 0), block.Cell(row, 1), block.Cell(row, 2), block.Cell(row, 3),
              sink);
    block.ForEachItemRun(row, [sink](std::string_view items) { sink->Write(items); });
    sink->EndLine();
    ReportProgress(++run->lines);
  }
  return true;
}

}  // namespace

// The fast path, for captures that store the element rows of a transaction
// near the transaction's place in the order of the transactions: grouped by
// transaction, or mixed over a window of concurrent transactions, as a live
// capture writes them. Both statements are stepped once; two blocks of
// transaction rows are held, and the older one is written out when an
// element row of a later block arrives. It reports kNotGrouped when an
// element row names no transaction of the held blocks nor of any later one
// (it belongs to a transaction written out already, or to none); the lines
// written by then are incomplete.
Outcome ExportMerged(Query* transactions, Query* elements, LineSink* sink,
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
          if (!WriteBlock(older, sink, watch, run)) return Outcome::kStopped;
          std::swap(older, newer);
          if (newer.Fill(transactions) == 0) return Outcome::kNotGrouped;
        } while ((row = newer.Find(owner)) < 0);
        block = &newer;
      }
    }
    block->AddItem(row, [elements, run](auto* items) {
      WriteItem(elements->Value(kProtocol), elements->Value(kField),
                elements->Value(kValue), items, &run->items);
    });
  }
  if (!WriteBlock(older, sink, watch, run)) return Outcome::kStopped;
  do {
    if (!WriteBlock(newer, sink, watch, run)) return Outcome::kStopped;
  } while (newer.Fill(transactions) > 0);
  return Outcome::kExported;
}
