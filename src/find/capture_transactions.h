// Takes the capture reading's lines into a TransactionBase, each line read
// as the transaction file's line that command e would write for it, so
// that mining a capture finds what mining its transaction file finds.
#ifndef VEXMOR_FIND_CAPTURE_TRANSACTIONS_H_
#define VEXMOR_FIND_CAPTURE_TRANSACTIONS_H_

#include <string>
#include <string_view>

#include "capture/line_sink.h"
#include "find/transaction_base.h"

namespace vexmor {

class CaptureTransactions : public LineSink {
 public:
  // `base` must outlive the sink.
  explicit CaptureTransactions(TransactionBase* base) : base_(base) {}

  void BeginLine(const char*) override { line_.clear(); }
  void Items(std::string_view run) override { line_.append(run); }
  void EndLine() override { base_->AddLine(line_); }
  bool ok() const override { return true; }

 private:
  TransactionBase* base_;
  std::string line_;
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_CAPTURE_TRANSACTIONS_H_
