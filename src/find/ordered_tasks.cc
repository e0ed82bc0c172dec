#include "find/ordered_tasks.h"

#include <sched.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "base/interrupt.h"
#include "file/output_file.h"

namespace vexmor {

unsigned Workers(unsigned asked) {
  if (asked != 0) return asked;
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(CPU_COUNT(&cores), 1);
  return std::max(std::thread::hardware_concurrency(), 1u);
}

namespace {

// How much a task after the head, and the head itself, may hold in memory
// before its worker waits for the file to catch up.
constexpr size_t kMaxWaitingBytes = 16 * 1024 * 1024;
constexpr size_t kMaxHeadBytes = 2 * 1024 * 1024;
// Waits poll the interrupt flag this often: a signal wakes only the thread
// it reaches.
constexpr std::chrono::milliseconds kPoll(20);

}  // namespace

void TaskBytes::HandOn() { tasks_->Accept(task_, &buffer_); }

OrderedTasks::OrderedTasks(OutputFile* file, unsigned threads)
    : file_(file), threads_(threads), bytes_(threads) {
  assert(threads >= 1);
  for (TaskBytes& bytes : bytes_) bytes.tasks_ = this;
}

OrderedTasks::~OrderedTasks() = default;

Status OrderedTasks::Run(size_t tasks,
                         const std::function<bool(size_t task, unsigned worker)>& run) {
  failed_.store(false, std::memory_order_relaxed);
  return threads_ == 1 ? RunHere(tasks, run) : RunOnWorkers(tasks, run);
}

Status OrderedTasks::RunHere(size_t tasks, const std::function<bool(size_t, unsigned)>& run) {
  TaskBytes& bytes = bytes_[0];
  for (size_t task = 0; task < tasks; ++task) {
    bytes.task_ = task;
    const bool completed = run(task, 0);
    Accept(task, &bytes.buffer_);
    // A failed write fails the command: mining on would only be lost.
    if (!completed || !file_->ok()) return Status::Reported();
  }
  return Status();
}

Status OrderedTasks::RunOnWorkers(size_t tasks, const std::function<bool(size_t, unsigned)>& run) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    next_task_ = 0;
    task_count_ = tasks;
    head_ = 0;
    waiting_bytes_ = head_bytes_ = 0;
    pending_.assign(tasks, Pending());
  }
  std::vector<std::thread> workers;
  {
    const StopSignalsBlocked blocked;  // the workers inherit the mask
    for (unsigned worker = 0; worker < threads_; ++worker) {
      try {
        workers.emplace_back(&OrderedTasks::Work, this, worker, std::cref(run));
      } catch (const std::system_error& error) {
        // The workers started take every task; with none, nothing runs.
        if (workers.empty()) return Status::Failure("can't start a thread: %s", error.what());
        break;
      }
    }
  }
  WriteInOrder();
  for (std::thread& worker : workers) worker.join();
  pending_.clear();
  spare_.clear();
  if (out_of_memory_) return Status::Failure("out of memory on a worker thread");
  if (failed_.load(std::memory_order_relaxed) || head_ != task_count_) return Status::Reported();
  return Status();
}

void OrderedTasks::Work(unsigned worker, const std::function<bool(size_t, unsigned)>& run) {
  TaskBytes& bytes = bytes_[worker];
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (StopRequested() || next_task_ == task_count_) break;
      bytes.task_ = next_task_++;
    }
    bool completed = false;
    try {
      completed = run(bytes.task_, worker);
      if (completed) Accept(bytes.task_, &bytes.buffer_);
    } catch (const std::bad_alloc&) {
      // Reported by the calling thread, which owns the reporting.
      std::lock_guard<std::mutex> lock(mutex_);
      out_of_memory_ = true;
    }
    Finish(bytes.task_, completed);
  }
}

void OrderedTasks::Accept(size_t task, std::string* bytes) {
  if (bytes->empty()) return;
  if (threads_ == 1) {
    file_->Write(*bytes);
    bytes->clear();
    if (!file_->ok()) failed_.store(true, std::memory_order_relaxed);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  Pending& pending = pending_[task];
  pending.bytes += bytes->size();
  (task == head_ ? head_bytes_ : waiting_bytes_) += bytes->size();
  pending.chunks.push_back(std::move(*bytes));
  // A written chunk's memory, if any, takes the place of the one handed on:
  // fresh memory for every chunk would be faulted in page by page. A fresh
  // one is made whole at once, not grown by copies as it fills.
  if (spare_.empty()) {
    *bytes = std::string();
    bytes->reserve(TaskBytes::kChunk + TaskBytes::kChunk / 4);
  } else {
    bytes->swap(spare_.back());
    spare_.pop_back();
  }
  bytes->clear();
  changed_.notify_all();
  while (!StopRequested() &&
         (task == head_ ? head_bytes_ > kMaxHeadBytes : waiting_bytes_ > kMaxWaitingBytes))
    changed_.wait_for(lock, kPoll);
}

void OrderedTasks::Finish(size_t task, bool completed) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (completed) {
    pending_[task].done = true;
  } else {
    failed_.store(true, std::memory_order_relaxed);
  }
  changed_.notify_all();
}

// The calling thread's part of a run with workers: writes the head's bytes
// and moves the head on, until every task is written, or a task failed, an
// interrupt came or a write failed (then the workers stop at their next
// poll or task).
void OrderedTasks::WriteInOrder() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (head_ < task_count_ && !StopRequested()) {
    if (!HeadReady()) {
      changed_.wait_for(lock, kPoll);
      continue;
    }
    Pending& head = pending_[head_];
    if (head.chunks.empty()) {
      ++head_;
      if (head_ < task_count_) {
        waiting_bytes_ -= pending_[head_].bytes;
        head_bytes_ += pending_[head_].bytes;
      }
    } else {
      std::string chunk = std::move(head.chunks.front());
      head.chunks.pop_front();
      head.bytes -= chunk.size();
      head_bytes_ -= chunk.size();
      lock.unlock();
      file_->Write(chunk);
      lock.lock();
      spare_.push_back(std::move(chunk));
      if (!file_->ok()) failed_.store(true, std::memory_order_relaxed);
    }
    changed_.notify_all();
  }
}

bool OrderedTasks::HeadReady() const {
  const Pending& head = pending_[head_];
  return !head.chunks.empty() || head.done;
}

bool OrderedTasks::StopRequested() const {
  return failed_.load(std::memory_order_relaxed) || InterruptRequested();
}

bool StopPoll::Stopped() {
  if ((++visits_ & 0xfff) == 0 && tasks_->StopRequested()) stopped_ = true;
  return stopped_;
}

}  // namespace vexmor
