// Runs the numbered tasks of a mining step on worker threads, the bytes
// each task writes reaching the output file in task order: the file is the
// same, byte for byte, for any number of threads. Tasks are taken in rising
// order, so the bytes of the earliest unfinished task (the head) go to the
// file as they come, and the others wait in memory until their turn; a task
// that gets far ahead of the head waits, which bounds that memory.
//
// With one thread the tasks run on the calling thread and write straight to
// the file. With more, the calling thread only writes, so that a stop signal
// (which the workers block) ends a write blocked on a pipe; the workers see
// the interrupt flag and stop.
#ifndef VEXMOR_FIND_ORDERED_TASKS_H_
#define VEXMOR_FIND_ORDERED_TASKS_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace vexmor {

// The workers for `-j` `asked`; 0 asks for every core this process may
// run on.
unsigned Workers(unsigned asked);

class OrderedTasks;
class OutputFile;

// Where a worker's task writes its bytes. Kept by one worker, handed from
// task to task. A cache line of its own: the workers' ones lie side by
// side, and each write changes its buffer's size.
class alignas(64) TaskBytes {
 public:
  void Write(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kChunk) HandOn();
  }
  void Put(char c) { buffer_.push_back(c); }

 private:
  friend class OrderedTasks;
  static constexpr size_t kChunk = 256 * 1024;

  void HandOn();

  OrderedTasks* tasks_ = nullptr;
  size_t task_ = 0;
  std::string buffer_;
};

class OrderedTasks;

// A task's poll of OrderedTasks::StopRequested as it visits sets: asked
// every few thousand visits (it reads flags that other threads write), and
// kept once it says stop.
class StopPoll {
 public:
  explicit StopPoll(const OrderedTasks& tasks) : tasks_(&tasks) {}

  // Counts one visit; true once the run is to stop.
  bool Stopped();
  bool stopped() const { return stopped_; }

 private:
  const OrderedTasks* tasks_;
  uint64_t visits_ = 0;
  bool stopped_ = false;
};

class OrderedTasks {
 public:
  // Writes to `file`, which must outlive the object, on `threads` (at
  // least 1) workers.
  OrderedTasks(OutputFile* file, unsigned threads);
  ~OrderedTasks();
  OrderedTasks(const OrderedTasks&) = delete;
  OrderedTasks& operator=(const OrderedTasks&) = delete;

  unsigned threads() const { return threads_; }
  // The bytes of worker `worker`, for writers made once per worker.
  TaskBytes* bytes(unsigned worker) { return &bytes_[worker]; }

  // Calls run(task, worker) for every task in [0, tasks), on worker
  // `worker` (below threads()), whose TaskBytes the task writes to. A task
  // returns false when an interrupt stopped it. Fails when a task did or the
  // file failed (Reported: the file says its failure), when no thread could
  // be started or a worker ran out of memory.
  Status Run(size_t tasks, const std::function<bool(size_t task, unsigned worker)>& run);

  // True once the run cannot end well (a write failed, a task stopped) or
  // an interrupt was requested: a task polls it as it goes (see StopPoll)
  // and stops, since what it would write is lost.
  bool StopRequested() const;

 private:
  friend class TaskBytes;
  struct Pending {
    std::deque<std::string> chunks;
    size_t bytes = 0;  // in chunks
    bool done = false;
  };

  Status RunHere(size_t tasks, const std::function<bool(size_t, unsigned)>& run);
  Status RunOnWorkers(size_t tasks, const std::function<bool(size_t, unsigned)>& run);
  void Work(unsigned worker, const std::function<bool(size_t, unsigned)>& run);
  // Takes the bytes of `task` and empties *bytes.
  void Accept(size_t task, std::string* bytes);
  void Finish(size_t task, bool completed);
  void WriteInOrder();
  // True when the head's next bytes can be written or the head is done.
  bool HeadReady() const;

  OutputFile* file_;
  unsigned threads_;
  std::vector<TaskBytes> bytes_;

  // The shared state of a run with workers, guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_task_ = 0;
  size_t task_count_ = 0;
  size_t head_ = 0;           // the earliest task not yet written whole
  size_t waiting_bytes_ = 0;  // held for tasks after the head
  size_t head_bytes_ = 0;     // held for the head
  // A task was stopped or a write failed; read by the tasks as they go,
  // without the lock.
  std::atomic<bool> failed_{false};
  bool out_of_memory_ = false;      // a task ran out of memory
  std::vector<Pending> pending_;    // by task
  std::vector<std::string> spare_;  // written chunks, their memory kept for new ones
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_ORDERED_TASKS_H_
