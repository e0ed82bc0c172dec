/*
 * Gathers delivered lines in lines_ and passes them on in chunks to the base, through a bounded
 * queue to a worker thread, or directly when there is none. The reading thread fills lines_
 * without a lock; mutex_ guards the queue, spare_ and the two flags. Finish must be called after
 * the last line, because the destructor drains the queue but does not hand on what is still in
 * lines_.
 */
#include "find/capture_transactions.h"

#include <system_error>
#include <utility>

#include "base/interrupt.h"
#include "find/transaction_base.h"

namespace vexmor {

CaptureTransactions::CaptureTransactions(TransactionBase* base, unsigned threads) : base_(base) {
  if (threads < 2) return;
  const StopSignalsBlocked blocked;  // a signal must reach the reading thread
  try {
    worker_ = std::thread(&CaptureTransactions::Work, this);
  } catch (const std::system_error&) {
    // Without the thread, the lines are added as they are handed on.
  }
}

CaptureTransactions::~CaptureTransactions() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void CaptureTransactions::Finish() {
  if (!lines_.empty()) HandOn();
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough: the worker takes a chunk out before adding it, and busy_ covers
  // that time.
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void CaptureTransactions::Restart() {
  Finish();
  base_->Clear();
}

void CaptureTransactions::EndLine() {
  if (direct_) {
    base_->EndTransaction();
    direct_ = false;
    return;
  }
  lines_.push_back('\n');
  if (lines_.size() >= kChunk) HandOn();
}

// The line's head item is never a comment's '#', and its tokens end at
// their spaces only, so its items are those AddLines would find.
void CaptureTransactions::GoDirect() {
  const std::string begun = lines_.substr(line_start_);
  // Only the earlier lines stay in lines_, and Finish puts them in the base first. That keeps the
  // order and leaves the worker idle while this thread uses base_.
  lines_.resize(line_start_);
  Finish();
  base_->BeginTransaction();
  direct_ = true;
  AddItems(begun);
}

void CaptureTransactions::AddItems(std::string_view run) {
  for (size_t at = 0; at < run.size();) {
    const size_t space = run.find(' ', at);
    const size_t end = space == std::string_view::npos ? run.size() : space;
    if (end > at) base_->AddItem(run.substr(at, end - at));
    at = end + 1;
  }
}

void CaptureTransactions::HandOn() {
  if (!worker_.joinable()) {
    base_->AddLines(lines_);
    lines_.clear();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kQueued; });
  queue_.push_back(std::move(lines_));
  lines_ = std::move(spare_);
  lines_.clear();
  changed_.notify_all();
}

void CaptureTransactions::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
    // closing_ ends the thread only once the queued chunks are added.
    if (queue_.empty()) return;
    std::string chunk = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    base_->AddLines(chunk);
    lock.lock();
    busy_ = false;
    spare_ = std::move(chunk);
    changed_.notify_all();
  }
}

}  // namespace vexmor
