#include "capture/merged_export.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/interrupt.h"
#include "base/status_line.h"
#include "capture/late_rows.h"
#include "capture/line_sink.h"
#include "capture/transaction_block.h"
#include "capture/transaction_ids.h"
#include "capture/transaction_line.h"
#include "db/query.h"

namespace vexmor {

namespace {

// Columns of the element statement.
enum { kOwner = 0, kProtocol = 1, kField = 2, kValue = 3 };

// The window holds at most this many bytes of items and their runs (see
// item_bytes): a capture that needs more (a transaction of very many element
// rows) takes the indexed way, which streams each transaction.
constexpr size_t kItemBudget = 4 * 1024 * 1024;

// Owners match transaction IDs as text, byte for byte: 7 and 07 differ.
bool SameId(const char* owner, const char* id) {
  return owner != nullptr && id != nullptr && std::strcmp(owner, id) == 0;
}

// Writes the lines of a block's transactions with the element rows placed
// with them, and then their late rows once those are known. Stops between
// lines only, so that the sink never ends inside a line; false when
// interrupted or the sink takes no more.
bool WriteBlock(const TransactionBlock& block, LineSink* sink, const InterruptWatch& watch,
                LateRows* late, ReadCounts* run) {
  ItemRun head;
  for (size_t row = 0; row < block.size(); ++row) {
    if (!sink->ok() || watch.Interrupted()) return false;
    sink->BeginLine(block.Cell(row, 0));
    SendLineHead(block.Cell(row, 1), block.Cell(row, 2), block.Cell(row, 3), &head, sink);
    block.ForEachItemRun(row, [sink](std::string_view items) { sink->Items(items); });
    if (late->closed()) late->WriteFor(block.Cell(row, 0), sink, &run->items);
    sink->EndLine();
    ReportProgress(++run->lines);
  }
  return true;
}

// Replaces `block` with the next transaction rows and takes their IDs;
// false when the IDs cannot be taken (see TransactionIds::Add).
bool Refill(TransactionBlock* block, Query* transactions, TransactionIds* ids) {
  block->Fill(transactions);
  for (size_t row = 0; row < block->size(); ++row)
    if (!ids->Add(block->Cell(row, 0))) return false;
  return true;
}

// Holds the current element row and every later one as late rows; the
// first `rows_before` element rows came before them.
ReadOutcome CollectLate(Query* elements, int64_t rows_before, LateRows* late) {
  for (; !elements->Eof(); elements->Next()) {
    if (!late->Add(elements->Value(kOwner), elements->Value(kProtocol),
                   elements->Value(kField), elements->Value(kValue)))
      return ReadOutcome::kNotGrouped;
  }
  late->Close(rows_before);
  return ReadOutcome::kLate;
}

}  // namespace

// The fast path, for captures that store the element rows of a transaction
// near the transaction's place in the order of the transactions: grouped by
// transaction, or mixed over a window of concurrent transactions, as a live
// capture writes them. Both statements are stepped once; two blocks of
// transaction rows are held, and the older one is written out when an
// element row of a later block arrives. An element row that names no
// transaction of the held blocks nor of any later one belongs to a
// transaction written out already, or to none: it and every row after it
// are late rows, which go to the ends of their lines: inserted by the
// caller, or added by a second merge that stops before them. It reports kNotGrouped when the window's items
// or the late rows outgrow their budgets; the lines written by then are
// incomplete.
ReadOutcome ExportMerged(Database* database, Query* transactions, Query* elements,
                     LineSink* sink, const InterruptWatch& watch, const char* capture,
                     LateRows* late, ReadCounts* run) {
  TransactionIds ids(database, capture);
  TransactionBlock older;
  TransactionBlock newer;
  if (!Refill(&older, transactions, &ids) || !Refill(&newer, transactions, &ids))
    return ReadOutcome::kStopped;
  TransactionBlock* block = nullptr;  // where the last element row went
  int row = -1;
  const int64_t rows_before = late->closed() ? late->rows_before() : INT64_MAX;
  for (int64_t rows = 0; rows < rows_before && !elements->Eof(); ++rows, elements->Next()) {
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
          if (!WriteBlock(older, sink, watch, late, run)) return ReadOutcome::kStopped;
          std::swap(older, newer);
          if (!Refill(&newer, transactions, &ids)) return ReadOutcome::kStopped;
          if (newer.size() == 0) {
            if (late->closed()) return ReadOutcome::kNotGrouped;
            // With every line out, the late rows may be inserted into the
            // lines without a second merge, which then is not there to
            // find an ID held twice.
            if (!WriteBlock(older, sink, watch, late, run)) return ReadOutcome::kStopped;
            const ReadOutcome outcome = CollectLate(elements, rows, late);
            return outcome == ReadOutcome::kLate && !ids.CheckUnique() ? ReadOutcome::kStopped
                                                                   : outcome;
          }
        } while ((row = newer.Find(owner)) < 0);
        block = &newer;
      }
    }
    block->AddItem(row, [elements, run](auto* items) {
      WriteItem(elements->Value(kProtocol), elements->Value(kField),
                elements->Value(kValue), items, &run->items);
    });
    if (older.item_bytes() + newer.item_bytes() > kItemBudget) return ReadOutcome::kNotGrouped;
  }
  if (!WriteBlock(older, sink, watch, late, run)) return ReadOutcome::kStopped;
  do {
    if (!WriteBlock(newer, sink, watch, late, run) || !Refill(&newer, transactions, &ids))
      return ReadOutcome::kStopped;
  } while (newer.size() > 0);
  if (late->closed()) run->orphans = late->unplaced();
  return ids.CheckUnique() ? ReadOutcome::kDelivered : ReadOutcome::kStopped;
}

}  // namespace vexmor
