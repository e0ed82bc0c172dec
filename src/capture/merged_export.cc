#include "capture/merged_export.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/interrupt.h"
#include "base/status_line.h"
#include "capture/duplicate_id_check.h"
#include "capture/element_rows.h"
#include "capture/late_rows.h"
#include "capture/line_sink.h"
#include "capture/transaction_block.h"
#include "capture/transaction_line.h"
#include "db/query.h"

namespace vexmor {

namespace {

// The window holds at most this many bytes of items and their runs (see
// item_bytes): a capture that needs more (a transaction of very many element
// rows) takes the sorted way, which streams each transaction.
constexpr size_t kItemBudget = 4 * 1024 * 1024;

// Owners match transaction IDs as text, byte for byte: 7 and 07 differ.
bool SameId(const char* owner, const char* id) {
  return owner != nullptr && id != nullptr && std::strcmp(owner, id) == 0;
}

// Writes the lines of a block's transactions with the element rows placed
// with them, and then their rows of `late` when given. Stops between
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
    if (late != nullptr) late->WriteFor(block.Cell(row, 0), sink, &run->items);
    sink->EndLine();
    ReportProgress(++run->lines);
  }
  return true;
}

// Replaces `block` with the next transaction rows and takes their IDs;
// false when the IDs cannot be taken (see DuplicateIdCheck::Add).
bool Refill(TransactionBlock* block, Query* transactions, DuplicateIdCheck* ids) {
  block->Fill(transactions);
  for (size_t row = 0; row < block->size(); ++row)
    if (!ids->Add(block->Cell(row, 0))) return false;
  return true;
}

// The merge's window over the transactions: two blocks of transaction rows,
// the older and the newer, that element rows are placed with. When an
// element row names neither, the window slides: the older block is written
// out, the newer one becomes the older, and the next transaction rows the
// newer. Element rows of concurrent transactions may thus arrive mixed over
// two blocks.
class MergeWindow {
 public:
  MergeWindow(Query* transactions, DuplicateIdCheck* ids)
      : transactions_(transactions), ids_(ids) {}

  // Takes the first two blocks; false as Refill.
  bool Open() {
    return Refill(&older_, transactions_, ids_) && Refill(&newer_, transactions_, ids_);
  }

  // The row of the older block, or else of the newer one, whose ID is
  // `owner`, with *block set to that block; -1 when neither holds it.
  int Find(const char* owner, TransactionBlock** block) {
    const int row = older_.Find(owner);
    if (row < 0) return FindNewer(owner, block);
    *block = &older_;
    return row;
  }

  // Find in the newer block only.
  int FindNewer(const char* owner, TransactionBlock** block) {
    const int row = newer_.Find(owner);
    if (row >= 0) *block = &newer_;
    return row;
  }

  // Writes out the older block (see WriteBlock) and slides; false when
  // stopped.
  bool Slide(LineSink* sink, const InterruptWatch& watch, LateRows* late, ReadCounts* run) {
    if (!WriteBlock(older_, sink, watch, late, run)) return false;
    std::swap(older_, newer_);
    return Refill(&newer_, transactions_, ids_);
  }

  // True once every transaction row is taken: the newer block is empty, and
  // the older one holds the last rows.
  bool AtEnd() const { return newer_.size() == 0; }

  // Writes out every line still held or to come; false when stopped.
  bool WriteRest(LineSink* sink, const InterruptWatch& watch, LateRows* late, ReadCounts* run) {
    while (!AtEnd())
      if (!Slide(sink, watch, late, run)) return false;
    return WriteBlock(older_, sink, watch, late, run);
  }

  // Bytes of items that the two blocks hold.
  size_t item_bytes() const { return older_.item_bytes() + newer_.item_bytes(); }

 private:
  Query* transactions_;
  DuplicateIdCheck* ids_;
  TransactionBlock older_;
  TransactionBlock newer_;
};

// Holds the current element row and every later one as late rows; the
// first `rows_before` element rows came before them.
ReadOutcome CollectLate(ElementRows* elements, int64_t rows_before, LateRows* late) {
  for (; !elements->Eof(); elements->Next()) {
    if (!late->Add(elements->Owner(), elements->Protocol(), elements->Field(), elements->Value()))
      return ReadOutcome::kNotGrouped;
  }
  late->Close(rows_before);
  return ReadOutcome::kLate;
}

}  // namespace

// The fast path, for captures that store the element rows of a transaction
// near the transaction's place in the order of the transactions: grouped by
// transaction, or mixed over a window of concurrent transactions, as a live
// capture writes them. Both statements are stepped once, the element rows
// placed with the window's blocks. An element row that names no
// transaction of the window nor of any later block belongs to a
// transaction written out already, or to none: on the first pass it and
// every row after it are late rows, which go to the ends of their lines:
// inserted by the caller, or added by the second pass, which stops before
// them. It reports kNotGrouped when the window's items or the late rows
// outgrow their budgets; the lines written by then are incomplete.
ReadOutcome ExportMerged(Database* database, Query* transactions, ElementRows* elements,
                         LineSink* sink, const InterruptWatch& watch, const char* capture,
                         MergePass pass, LateRows* late, ReadCounts* run) {
  DuplicateIdCheck ids(database, capture);
  MergeWindow window(transactions, &ids);
  if (!window.Open()) return ReadOutcome::kStopped;
  // The late rows that this pass places with their lines: none on the
  // first, which collects them.
  LateRows* const placed = pass == MergePass::kSecond ? late : nullptr;
  const int64_t rows_before = placed != nullptr ? late->rows_before() : INT64_MAX;
  TransactionBlock* block = nullptr;  // where the last element row went
  int row = -1;
  for (int64_t rows = 0; rows < rows_before && !elements->Eof(); ++rows, elements->Next()) {
    const char* owner = elements->Owner();
    // Grouped rows mostly follow a row of the same transaction.
    if (block == nullptr || !SameId(owner, block->Cell(row, 0))) {
      row = window.Find(owner, &block);
      // Transactions without element rows may lie between. An owner that
      // no later block holds is found out at the end of the transactions.
      while (row < 0) {
        if (!window.Slide(sink, watch, placed, run)) return ReadOutcome::kStopped;
        if (window.AtEnd()) {
          if (pass == MergePass::kSecond) return ReadOutcome::kNotGrouped;
          // With every line out, the late rows may be inserted into the
          // lines without a second pass, which then is not there to find an
          // ID held twice.
          if (!window.WriteRest(sink, watch, placed, run)) return ReadOutcome::kStopped;
          const ReadOutcome outcome = CollectLate(elements, rows, late);
          return outcome == ReadOutcome::kLate && !ids.CheckUnique() ? ReadOutcome::kStopped
                                                                     : outcome;
        }
        row = window.FindNewer(owner, &block);
      }
    }
    block->AddItem(row, [elements, run](auto* items) {
      WriteItem(elements->Protocol(), elements->Field(), elements->Value(), items, &run->items);
    });
    if (window.item_bytes() > kItemBudget) return ReadOutcome::kNotGrouped;
  }
  if (!window.WriteRest(sink, watch, placed, run)) return ReadOutcome::kStopped;
  if (placed != nullptr) run->orphans = late->unplaced();
  return ids.CheckUnique() ? ReadOutcome::kDelivered : ReadOutcome::kStopped;
}

}  // namespace vexmor
