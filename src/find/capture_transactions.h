// Takes the capture reading's transactions into a TransactionBase token by
// token, as the reading yields them: the tokens are the items of the line
// command e would write (never empty, never holding a byte that ends an
// item), so mining a capture finds what mining its transaction file finds.
#ifndef VEXMOR_FIND_CAPTURE_TRANSACTIONS_H_
#define VEXMOR_FIND_CAPTURE_TRANSACTIONS_H_

#include <string_view>

#include "capture/line_sink.h"
#include "find/transaction_base.h"

namespace vexmor {

class CaptureTransactions : public LineSink {
 public:
  // `base` must outlive the sink.
  explicit CaptureTransactions(TransactionBase* base) : base_(base) {}

  void BeginLine(const char*) override { base_->BeginTransaction(); }
  void Item(std::string_view token) override { base_->AddItem(token); }
  void EndLine() override { base_->EndTransaction(); }
  bool ok() const override { return true; }

 private:
  TransactionBase* base_;
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_CAPTURE_TRANSACTIONS_H_
