// Takes the capture reading's transactions into a TransactionBase: the
// runs of item tokens are gathered as the lines command e would write
// (tokens never empty, never holding a byte that ends an item), and the
// lines added as a transaction file's are, so mining a capture finds what
// mining its transaction file finds. With more than one thread the lines
// are added on a thread of their own while the reading goes on.
#ifndef VEXMOR_FIND_CAPTURE_TRANSACTIONS_H_
#define VEXMOR_FIND_CAPTURE_TRANSACTIONS_H_

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "capture/line_sink.h"

namespace vexmor {

class TransactionBase;

class CaptureTransactions : public LineSink {
 public:
  // `base` must outlive the sink.
  CaptureTransactions(TransactionBase* base, unsigned threads);
  ~CaptureTransactions() override;
  CaptureTransactions(const CaptureTransactions&) = delete;
  CaptureTransactions& operator=(const CaptureTransactions&) = delete;

  void BeginLine(const char*) override { line_start_ = lines_.size(); }
  void Items(std::string_view run) override {
    if (direct_) return AddItems(run);
    lines_.append(run);
    if (lines_.size() - line_start_ > kChunk) GoDirect();
  }
  void EndLine() override;
  bool ok() const override { return true; }

  // Returns once every line delivered is in the base.
  void Finish();
  // Finishes, then forgets every transaction, for a reading that starts
  // again.
  void Restart();

 private:
  static constexpr size_t kChunk = 1 << 20;
  static constexpr size_t kQueued = 2;  // chunks waiting at most

  void HandOn();
  void Work();
  // A line longer than a chunk is added item by item as it comes, on this
  // thread once the lines before it are in, so that it is never held whole.
  void GoDirect();
  void AddItems(std::string_view run);

  TransactionBase* base_;
  std::string lines_;      // the lines not yet handed on
  size_t line_start_ = 0;  // where the line being delivered starts in lines_
  bool direct_ = false;    // the line being delivered goes item by item

  // With a thread: the chunks it has yet to add, guarded by mutex_.
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::string spare_;  // an added chunk's memory, for the next
  bool busy_ = false;
  bool closing_ = false;
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_CAPTURE_TRANSACTIONS_H_
