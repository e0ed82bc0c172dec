#include "capture/sorted_export.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/status.h"
#include "base/status_line.h"
#include "capture/duplicate_id_check.h"
#include "capture/element_rows.h"
#include "capture/export_statements.h"
#include "capture/line_sink.h"
#include "capture/transaction_line.h"
#include "db/query.h"
#include "file/spill_sort.h"
#include "file/temp_file.h"

namespace vexmor {

namespace {

// A line's items go to the sink in runs of about this many bytes.
constexpr size_t kRunBytes = 64 << 10;

// An element's record: its item token with its space, after one byte that
// says what WriteItem counted for it, so that only the items placed count.
enum : char { kUntyped = 1, kTooLong = 2 };

struct ItemBytes {
  void Write(std::string_view bytes) { text.append(bytes); }
  void Put(char c) { text.push_back(c); }
  std::string text;
};

// A line number as a key that sorts as the number does.
class LineKey {
 public:
  explicit LineKey(uint64_t line) {
    for (int i = 7; i >= 0; --i, line >>= 8) bytes_[i] = static_cast<char>(line & 0xff);
  }
  std::string_view view() const { return std::string_view(bytes_, sizeof bytes_); }

 private:
  char bytes_[8];
};

class SortedExport {
 public:
  SortedExport(Database* database, LineSink* sink, const InterruptWatch& watch, const char* capture,
               ReadCounts* run)
      : database_(database), sink_(sink), watch_(watch), capture_(capture), run_(run),
        owners_("the element rows' spill file", "e-owners"),
        ids_("the transaction IDs' spill file", "e-ids"),
        lines_("the lines' items' spill file", "e-lines") {}

  ReadOutcome Run(ElementRows* elements) {
    std::string directory;
    if (!Ok(FindTempDirectory(&directory)) || !Ok(owners_.Start(directory)) ||
        !Ok(ids_.Start(directory)) || !Ok(lines_.Start(directory)) || !SortOwners(elements) ||
        !SortIds() || !Join())
      return ReadOutcome::kStopped;
    return Deliver();
  }

 private:
  // Reports a failure unless a signal caused it (which the command reports).
  bool Ok(const Status& status) {
    if (status.ok()) return true;
    if (!status.interrupted() && !watch_.Interrupted()) LogError("%s", status.message().c_str());
    return false;
  }

  bool SortOwners(ElementRows* elements);
  bool SortIds();
  bool Join();
  ReadOutcome Deliver();
  bool DeliverLine(const Query& rows, uint64_t line);

  Database* database_;
  LineSink* sink_;
  const InterruptWatch& watch_;
  const char* capture_;
  ReadCounts* run_;
  SpillSort owners_;  // owner -> element record, in stored order among equal owners
  SpillSort ids_;     // transaction ID -> its line
  SpillSort lines_;   // line -> element record, in stored order among equal lines
  int64_t orphans_ = 0;
  // The next record of lines_, when has_next_.
  bool has_next_ = false;
  std::string_view next_line_;
  std::string_view next_item_;
  ItemRun items_;  // the run of items being gathered for the sink
};

bool SortedExport::SortOwners(ElementRows* elements) {
  ItemBytes item;
  for (; !elements->Eof(); elements->Next()) {
    if (watch_.Interrupted()) return false;
    if (elements->Owner() == nullptr) {  // names no transaction
      ++orphans_;
      continue;
    }
    ItemCounts counts;
    item.text.assign(1, '\0');
    WriteItem(elements->Protocol(), elements->Field(), elements->Value(), &item, &counts);
    item.text[0] = static_cast<char>((counts.untyped > 0 ? kUntyped : 0) |
                                     (counts.too_long > 0 ? kTooLong : 0));
    if (!Ok(owners_.Add(elements->Owner(), item.text))) return false;
  }
  if (ReportReadFailure(elements->LastError(), capture_, run_->lines)) return false;
  elements->Finalize();
  return Ok(owners_.Finish(InterruptRequested));
}

bool SortedExport::SortIds() {
  Query ids(database_);
  if (!RunStatement(&ids, kTransactionIdSql, "transactions", capture_)) return false;
  for (uint64_t line = 0; !ids.Eof(); ids.Next(), ++line) {
    if (watch_.Interrupted()) return false;
    // A NULL ID matches no owner.
    if (ids.Value(0) != nullptr && !Ok(ids_.Add(ids.Value(0), LineKey(line).view()))) return false;
  }
  if (ReportReadFailure(ids.LastError(), capture_, run_->lines)) return false;
  return Ok(ids_.Finish(InterruptRequested));
}

// Both streams ascend, so each owner's transaction, if any, is found by
// stepping the IDs forward. Of an ID held twice the first line takes the
// rows; the delivery then stops at the second.
bool SortedExport::Join() {
  std::string_view id, line, owner, item;
  bool has_id = ids_.Next(&id, &line);
  for (int64_t rows = 0; owners_.Next(&owner, &item); ++rows) {
    if ((rows & 0xfff) == 0 && watch_.Interrupted()) return false;
    while (has_id && id < owner) has_id = ids_.Next(&id, &line);
    if (has_id && id == owner) {
      if (!Ok(lines_.Add(line, item))) return false;
    } else {
      ++orphans_;
    }
  }
  return Ok(owners_.status()) && Ok(ids_.status()) && Ok(lines_.Finish(InterruptRequested));
}

ReadOutcome SortedExport::Deliver() {
  Query rows(database_);
  if (!RunStatement(&rows, kTransactionSql, "transactions", capture_)) return ReadOutcome::kStopped;
  DuplicateIdCheck ids(database_, capture_);
  has_next_ = lines_.Next(&next_line_, &next_item_);
  for (uint64_t line = 0; !rows.Eof(); rows.Next(), ++line) {
    if (!sink_->ok() || watch_.Interrupted() || !ids.Add(rows.Value(0)))
      return ReadOutcome::kStopped;
    if (!DeliverLine(rows, line)) {
      Ok(lines_.status());
      return ReadOutcome::kStopped;
    }
    ReportProgress(++run_->lines);
  }
  if (ReportReadFailure(rows.LastError(), capture_, run_->lines) || !ids.CheckUnique())
    return ReadOutcome::kStopped;
  run_->orphans = orphans_;
  return ReadOutcome::kDelivered;
}

// The line of the current transaction row, with the items of lines_ that
// name its line; false when lines_ failed.
bool SortedExport::DeliverLine(const Query& rows, uint64_t line) {
  sink_->BeginLine(rows.Value(0));
  SendLineHead(rows.Value(1), rows.Value(2), rows.Value(3), &items_, sink_);
  items_.clear();
  const LineKey key(line);
  for (; has_next_ && next_line_ == key.view(); has_next_ = lines_.Next(&next_line_, &next_item_)) {
    run_->items.untyped += (next_item_[0] & kUntyped) != 0;
    run_->items.too_long += (next_item_[0] & kTooLong) != 0;
    items_.Write(next_item_.substr(1));
    if (items_.view().size() < kRunBytes) continue;
    sink_->Items(items_.view());
    items_.clear();
  }
  if (!items_.view().empty()) sink_->Items(items_.view());
  sink_->EndLine();
  return lines_.status().ok();
}

}  // namespace

ReadOutcome ExportSorted(Database* database, ElementRows* elements, LineSink* sink,
                         const InterruptWatch& watch, const char* capture, ReadCounts* run) {
  return SortedExport(database, sink, watch, capture, run).Run(elements);
}

}  // namespace vexmor
