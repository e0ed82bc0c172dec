// The outcome of a step of a command: success, or the one reason it cannot
// go on. A failing step returns a Status up instead of reporting it; the
// command harness turns the Status that reaches it into one line on standard
// error and one exit status. No errno crosses a function boundary: a failed
// system call becomes a Status with its reason in the message.
#ifndef VEXMOR_BASE_STATUS_H_
#define VEXMOR_BASE_STATUS_H_

#include <string>
#include <utility>

namespace vexmor {

class Status {
 public:
  enum class Code {
    kOk,
    kFailure,      // the command could not do its job
    kInterrupted,  // SIGINT, SIGTERM or SIGHUP stopped it
    kUsage,        // the command line was wrong
  };

  // Success.
  Status() = default;

  // "<message>", reported as "HH:MM:SS: Error: <message>".
  static Status Failure(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // "<message> (error <err>: <description>)", as LogSystemError words it.
  static Status SystemFailure(int err, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
  static Status Interrupted() { return Status(Code::kInterrupted, std::string()); }
  static Status Usage(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // A failure that the layer which met it has already reported on standard
  // error, naming the file: the harness adds no line of its own. For the
  // layers that still report their own failures.
  static Status Reported() {
    Status status(Code::kFailure, std::string());
    status.reported_ = true;
    return status;
  }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  bool interrupted() const { return code_ == Code::kInterrupted; }
  const std::string& message() const { return message_; }
  bool reported() const { return reported_; }

  // The same failure with "<prefix>" put before its message, for a caller
  // that knows what the step was working on.
  Status WithPrefix(const std::string& prefix) const { return Status(code_, prefix + message_); }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
  bool reported_ = false;
};

// Returns from the calling function when `expr` yields a failed Status.
#define VEXMOR_RETURN_IF_ERROR(expr)                 \
  do {                                               \
    ::vexmor::Status vexmor_status_ = (expr);        \
    if (!vexmor_status_.ok()) return vexmor_status_; \
  } while (0)

}  // namespace vexmor

#endif  // VEXMOR_BASE_STATUS_H_
