// Where the reading of a capture delivers its transactions, item by item:
// the sink every reader of the capture implements, so that each sees the
// items apriori sees.
//
// For each transaction, in stored order:
//   BeginLine(id)      the transaction begins; `id` as the capture holds it
//                      (null for SQL NULL), valid during the call only;
//   Items(run) ...     its items, in line order: first a run of the four
//                      Packet head items, then runs of its element items;
//   EndLine()          the transaction ends.
// A run is one or more item tokens each followed by exactly one space, as
// the transaction file holds them; a token is the item's encoded bytes
// ("<field key>:<value>", see base/item_text.h), never empty and never
// holding a space, so a run splits at its spaces and nowhere else. A sink
// that wants the tokens one by one overrides Item and leaves Items to
// split; command e's file sink writes each run as it stands.
#ifndef VEXMOR_CAPTURE_LINE_SINK_H_
#define VEXMOR_CAPTURE_LINE_SINK_H_

#include <cassert>
#include <string>
#include <string_view>
#include <vector>

#include "file/output_file.h"

namespace vexmor {

class LineSink {
 public:
  virtual ~LineSink() = default;

  virtual void BeginLine(const char* id) = 0;
  // Hands each token of `run` to Item.
  virtual void Items(std::string_view run);
  // One token, without its space. Called only by Items.
  virtual void Item(std::string_view token);
  virtual void EndLine() = 0;

  // False once the sink takes no more lines (its file failed); the reading
  // then stops between lines.
  virtual bool ok() const = 0;

  // True when lines delivered already can take more items at their ends
  // (InsertAtLineEnds), so that items found late need not send every line
  // again.
  virtual bool can_insert() const { return false; }
  // See OutputFile::InsertAtLineEnds; each insertion is a run of items.
  // REQUIRES: can_insert().
  virtual bool InsertAtLineEnds(const std::vector<LineInsertion>& insertions);
};

// The bytes that the line writers (transaction_line.h) format items into,
// to be handed to a sink as one run; reused, so that it allocates nothing
// once it has held its longest run.
class ItemRun {
 public:
  void Write(std::string_view bytes) { bytes_.append(bytes); }
  void Put(char c) { bytes_.push_back(c); }
  void clear() { bytes_.clear(); }
  std::string_view view() const { return bytes_; }

 private:
  std::string bytes_;
};

// Delivers the head of a transaction's line (see WriteLineHead) to `sink`
// as one run, formatted in `scratch`.
void SendLineHead(const char* duration, const char* bytes_count, const char* packets_count,
                  ItemRun* scratch, LineSink* sink);

// The lines written to a transaction file.
class FileLineSink : public LineSink {
 public:
  explicit FileLineSink(OutputFile* file) : file_(file) {}

  void BeginLine(const char*) override {}
  void Items(std::string_view run) override { file_->Write(run); }
  void EndLine() override { file_->WriteLineEnd(); }
  bool ok() const override { return file_->ok(); }
  bool can_insert() const override { return file_->CanRewind(); }
  bool InsertAtLineEnds(const std::vector<LineInsertion>& insertions) override {
    assert(can_insert());
    return file_->InsertAtLineEnds(insertions);
  }

 private:
  OutputFile* file_;
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_LINE_SINK_H_
