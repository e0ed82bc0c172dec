// Where the export's reading delivers the transactions: one line per
// transaction, in the form of the transaction file. Command e writes the
// lines to the transaction file; other readers of the capture take the
// same lines, so that every command sees the items that apriori sees.
#ifndef VEXMOR_CAPTURE_LINE_SINK_H_
#define VEXMOR_CAPTURE_LINE_SINK_H_

#include <cassert>
#include <string_view>
#include <vector>

#include "file/output_file.h"

namespace vexmor {

class LineSink {
 public:
  virtual ~LineSink() = default;

  // A new line, for the transaction whose ID the capture holds as `id`
  // (null for SQL NULL). Its bytes follow through Write and Put; EndLine
  // ends it.
  virtual void BeginLine(const char* id) = 0;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Put(char c) = 0;
  virtual void EndLine() = 0;

  // False once the sink takes no more lines (its file failed); the export
  // then stops between lines.
  virtual bool ok() const = 0;

  // True when lines delivered already can take more bytes before their
  // ends (InsertAtLineEnds), so that items found late need not send every
  // line again.
  virtual bool can_insert() const { return false; }
  // See OutputFile::InsertAtLineEnds. REQUIRES: can_insert().
  virtual bool InsertAtLineEnds(const std::vector<LineInsertion>&) { return false; }
};

// The lines written to a transaction file.
class FileLineSink : public LineSink {
 public:
  explicit FileLineSink(OutputFile* file) : file_(file) {}

  void BeginLine(const char*) override {}
  void Write(std::string_view bytes) override { file_->Write(bytes); }
  void Put(char c) override { file_->Put(c); }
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
