// Helpers for tests that run the real binary on real SQLite 2 files.
#ifndef VEXMOR_TESTS_TEST_UTIL_H_
#define VEXMOR_TESTS_TEST_UTIL_H_

#include <map>
#include <string>
#include <vector>

// Builds under AddressSanitizer, whose runtime owns malloc and reserves
// more address space than a test's limits allow.
#if defined(__SANITIZE_ADDRESS__)
#define VEXMOR_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXMOR_TEST_SANITIZED 1
#endif
#endif

namespace vexmor {

#ifdef VEXMOR_TEST_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The environment that preloads `library` into vexmor, also under
// AddressSanitizer (whose runtime then comes after it).
std::map<std::string, std::string> Preloading(const std::string& library);

// The rows of a query, as Rows gives them.
using Rowset = std::vector<std::string>;

// A fresh directory, removed with everything in it (whatever the test left
// unreadable) at the end of the test. A directory that cannot be made
// aborts the test program with the reason: no test can run without one.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunResult {
  int status;     // exit status, or 128 + signal number
  long peak_kib;  // the largest resident set of the process (its getrusage)
  std::string out;
  std::string err;
};

// Runs vexmor with `args` (the program path is added) in `cwd`; `env` adds
// or replaces environment variables (an empty value removes one). A
// `file_size_limit` of 0 or more caps the size of every file it writes
// (RLIMIT_FSIZE): a write beyond it raises SIGXFSZ. Vexmor starts as a shell
// starts it: every signal at its default disposition, none blocked, whatever
// the test runner's own process ignores or blocks.
RunResult RunVexmor(const std::vector<std::string>& args, const std::string& cwd = "",
                    const std::map<std::string, std::string>& env = {}, long file_size_limit = -1);

// Starts vexmor like RunVexmor without waiting for it; its standard output
// and error go to the files named, or are closed (as `>&-` does) when the
// name is empty. The signals in `ignored` start ignored, as `nohup` starts
// a command with SIGHUP.
int StartVexmor(const std::vector<std::string>& args, const std::string& cwd,
                const std::map<std::string, std::string>& env,
                const std::string& out_path = "/dev/null",
                const std::string& err_path = "/dev/null", long file_size_limit = -1,
                const std::vector<int>& ignored = {});

// Runs `script` with /bin/sh in `dir`, vexmor's path in $V, as a terminal's
// shell runs it (signals as RunVexmor starts vexmor); returns its exit
// status, or 128 + the signal number.
int RunShell(const std::string& dir, const std::string& script);

// The environment that makes lseek (`call` "SEEK"), fsync ("FSYNC"), close
// ("CLOSE") or pread ("PREAD") fail with EIO, or pwrite ("PWRITE") with ENOSPC, in
// vexmor for every file whose path holds `path_text`.
std::map<std::string, std::string> FailingCall(const std::string& call,
                                               const std::string& path_text);

// The environment that sends vexmor SIGTERM at one point of its run: once
// unlink removed a path that holds `path_text` (`point` "AFTER_UNLINK"; the
// engine's journal, the moment a commit is made), once rename put a file in
// place at one ("AFTER_RENAME"), or as open or fopen opens one ("AT_OPEN";
// the engine's journal, as a write transaction first changes a page, or
// "AT_FOPEN"; a staging file that COPY loads), or as close closes one
// ("AT_CLOSE"; a result file or page before it is put in place), or as
// write writes to one ("IN_WRITE"; the write fails with EINTR).
std::map<std::string, std::string> TermSignalAt(const std::string& point,
                                                const std::string& path_text);

// The environment that sends vexmor SIGINT as it exits, once main has
// returned: after the command's work is done and kept.
std::map<std::string, std::string> InterruptAtExit();

// Waits for a started process: its exit status, or 128 + signal number;
// its largest resident set in KiB goes to *peak_kib when given.
int WaitForExit(int pid, long* peak_kib = nullptr);

// WaitForExit with a deadline: a process still running after `seconds` is
// killed, and the answer is -1.
int WaitForExitWithin(int pid, int seconds);

// A pipe for a started vexmor's standard output. Both ends close on exec,
// so vexmor holds only the end it is given (as "/dev/fd/N"), never the
// reader's.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  std::string WritePath() const { return "/dev/fd/" + std::to_string(write_); }
  int read_fd() const { return read_; }
  int write_fd() const { return write_; }
  void CloseRead();
  void CloseWrite();

 private:
  int read_;
  int write_;
};

// A pipe for a started vexmor's standard output that takes the first
// status line (shorter than `room` bytes) and then nothing more, as a pager
// that is not scrolled: vexmor blocks in the write of its next status line,
// and only a signal, which has to end that write, can stop it.
class StalledPipe : public Pipe {
 public:
  explicit StalledPipe(size_t room);
};

// True once process `pid` waits in a write to its standard output, as its
// system-call file shows; false when it ended or after a minute.
bool BlockedWritingStandardOutput(int pid);

// Reads `fd` until its end, or until `limit` bytes, or until nothing came
// for a minute. A FIFO opened without waiting polls as not ready until a
// writer comes, so this also waits for the writer.
std::string ReadUpTo(int fd, size_t limit = std::string::npos);

// Reads `fd` until what it has read holds `text`, the readiness line of a
// started process; false when the pipe ends first or nothing comes for a
// minute. What was read goes to *seen when given.
bool WaitForText(int fd, const std::string& text, std::string* seen = nullptr);

// Waits until a file appears at `path` (watching its directory, so a file
// that comes and goes at once still counts); false after a minute without.
bool WaitForFile(const std::string& path);

// Runs `sql` on the SQLite 2 database `path`; fails the test on an error.
void Sql(const std::string& path, const std::string& sql);

// The rows of `sql`, each as its cells joined by '|', NULL shown as "<null>".
Rowset Rows(const std::string& path, const std::string& sql);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
std::vector<std::string> ListDir(const std::string& path);

// `size` seeded pseudo-random bytes, the same for the same seed.
std::string RandomBytes(size_t size, unsigned seed);

// A capture database with the catalogue (1, IP, proto), (2, TCP, dport),
// (3, UDP, len) and empty transactions and Elements tables.
void MakeCapture(const std::string& path);

// A mining database whose catalogue holds the one row (1, TCP, port).
void MakeMining(const std::string& path);

// Takes what this process writes to its standard error (file descriptor 2,
// through stdio or not) from its construction to Finish.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Gives standard error back and returns what was written to it.
  std::string Finish();

 private:
  TempDir dir_;
  int saved_;
};

// `line` without its leading "HH:MM:SS: " clock, or all of it when it has
// none.
std::string WithoutClock(const std::string& line);

// Matches the error line "HH:MM:SS: Error: <message>..." anywhere in `err`.
bool HasErrorLine(const std::string& err, const std::string& message);
bool HasWarningLine(const std::string& err, const std::string& message);

// Holds a write transaction open on a database from another process for as
// long as it lives, so that every other connection finds it locked.
class DatabaseLocker {
 public:
  explicit DatabaseLocker(const std::string& path);
  ~DatabaseLocker();

 private:
  int pid_;
  int release_fd_;
};

// Makes a UNIX socket at `path`: a file that exists but cannot be opened.
void MakeSocketFile(const std::string& path);
}  // namespace vexmor

#endif  // VEXMOR_TESTS_TEST_UTIL_H_
