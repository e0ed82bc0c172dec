/*
 * Reads one side of the comparison into a transaction base and a list of IDs that run in step: the
 * ID at position t belongs to transaction t of the base. ReadSide looks at the kind of file first.
 * A capture database is streamed through WindowedLines, which drops the transactions outside the
 * window; any other file is read as a transaction file and its transactions are numbered.
 */
#include "change/side_reading.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "base/interrupt.h"
#include "capture/capture_reader.h"
#include "capture/line_sink.h"
#include "db/database_file.h"
#include "find/capture_transactions.h"
#include "find/transaction_base.h"
#include "find/transaction_file.h"

namespace vexmor {

// The start is noted before the bytes grow. The IDs "7", null and "12" give starts 0, 2 and 3: a
// null still takes one NUL, and its flag tells it from an empty ID.
void TransactionIds::Add(const char* id) {
  starts_.push_back(bytes_.size());
  null_.push_back(id == nullptr);
  if (id != nullptr) bytes_.append(id);
  bytes_.push_back('\0');
}

void TransactionIds::Clear() {
  bytes_.clear();
  starts_.clear();
  null_.clear();
}

namespace {

// Hands the lines of the transactions in the window on to the base's sink
// and keeps their IDs; the t-th line read is in the window when held[t].
class WindowedLines : public LineSink {
 public:
  WindowedLines(CaptureTransactions* lines, const std::vector<bool>* held, TransactionIds* ids)
      : lines_(lines), held_(held), ids_(ids) {}

  void BeginLine(const char* id) override {
    // No list means no window, so the line is taken. A line beyond the list's end is left out.
    taking_ = held_ == nullptr || (read_ < held_->size() && (*held_)[read_]);
    // Counts lines that are left out as well, because the list is indexed by lines read, not by
    // lines kept.
    ++read_;
    if (!taking_) return;
    // Added just for lines taken, which keeps the IDs in step with the base.
    ids_->Add(id);
    lines_->BeginLine(id);
  }
  void Items(std::string_view run) override {
    if (taking_) lines_->Items(run);
  }
  void EndLine() override {
    if (taking_) lines_->EndLine();
  }
  bool ok() const override { return true; }

  // The base's lines, the IDs and the position must go back together; a position left standing
  // would apply the window to the wrong lines.
  void Restart() {
    lines_->Restart();
    ids_->Clear();
    read_ = 0;
  }

 private:
  CaptureTransactions* lines_;
  const std::vector<bool>* held_;
  TransactionIds* ids_;
  size_t read_ = 0;
  bool taking_ = false;
};

// True when the file begins as a web page does (command v's output). Only
// a regular file is looked at: reading a pipe or a FIFO would take its
// first bytes away from the reading of its transactions.
bool LooksLikePage(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  // Zeroed and filled to one byte less than its size, so the text compared below ends in a NUL.
  char head[16] = {};
  const size_t read = std::fread(head, 1, sizeof head - 1, file);
  std::fclose(file);
  return read >= 5 &&
         (strncasecmp(head, "<!doctype", 9) == 0 || strncasecmp(head, "<html", 5) == 0);
}

Status ReadTransactionSide(const Side& side, unsigned threads, TransactionBase* base,
                           TransactionIds* ids) {
  // Refused before the file is read, since a window could not be applied to it.
  if (side.window)
    return Status::Usage(
        "the %s '%s' is a transaction file, which holds no times: -%c needs a "
        "capture database",
        side.role, side.path, side.window_option);
  if (LooksLikePage(side.path))
    return Status::Failure(
        "the %s '%s' is a web page, not a capture database or a transaction "
        "file",
        side.role, side.path);
  VEXMOR_RETURN_IF_ERROR(ReadTransactionFile(side.path, threads, base));
  char number[24];
  for (size_t t = 0; t < base->transaction_count(); ++t) {
    // 24 bytes hold the 20 digits of the largest 64-bit count and the NUL.
    std::snprintf(number, sizeof number, "%zu", t + 1);
    ids->Add(number);
  }
  return Status();
}

}  // namespace

Status ReadSide(const Side& side, unsigned threads, const InterruptWatch& watch,
                TransactionBase* base, TransactionIds* ids) {
  base->Clear();
  ids->Clear();
  if (InspectDatabaseFile(side.path) != DatabaseFile::kSqlite2)
    return ReadTransactionSide(side, threads, base, ids);
  CaptureReader reader;
  VEXMOR_RETURN_IF_ERROR(reader.Open(side.path));
  std::vector<bool> held;
  // The window is worked out in full before the transactions are read, as WindowedLines asks about
  // each line when it begins.
  if (side.window) {
    const Status read = ReadWindow(side.path, *side.window, watch, &held);
    if (!read.ok()) return read;
  }
  CaptureTransactions lines(base, threads);
  // Null stands for no window. The empty list would not do, as it would leave out every line.
  WindowedLines windowed(&lines, side.window ? &held : nullptr, ids);
  const auto restart = [&windowed] {
    windowed.Restart();
    return true;
  };
  ReadCounts run;
  if (reader.Read(&windowed, restart, watch, &run) != ReadOutcome::kDelivered)
    return watch.Interrupted() ? Status::Interrupted() : Status::Reported();
  // Reached after a complete delivery; an interrupted or failed read returns above without
  // finishing the base.
  lines.Finish();
  return Status();
}

}  // namespace vexmor
