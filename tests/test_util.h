// Helpers for tests that run the real binary on real SQLite 2 files.
#ifndef VEXMOR_TESTS_TEST_UTIL_H_
#define VEXMOR_TESTS_TEST_UTIL_H_

#include <map>
#include <string>
#include <vector>

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunResult {
  int status;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// Runs vexmor with `args` (the program path is added) in `cwd`; `env` adds
// or replaces environment variables (an empty value removes one). A
// `file_size_limit` of 0 or more caps the size of every file it writes
// (RLIMIT_FSIZE): a write beyond it fails with EFBIG.
RunResult RunVexmor(const std::vector<std::string>& args, const std::string& cwd = "",
                    const std::map<std::string, std::string>& env = {},
                    long file_size_limit = -1);

// Starts vexmor like RunVexmor without waiting for it; its standard output
// and error go to the files named, or are closed (as `>&-` does) when the
// name is empty.
int StartVexmor(const std::vector<std::string>& args, const std::string& cwd,
                const std::map<std::string, std::string>& env,
                const std::string& out_path = "/dev/null",
                const std::string& err_path = "/dev/null", long file_size_limit = -1);

// The environment that makes lseek (`call` "SEEK") or close ("CLOSE") fail
// with EIO in vexmor for every file whose path holds `path_text`.
std::map<std::string, std::string> FailingCall(const std::string& call,
                                               const std::string& path_text);

// Waits for a started process: its exit status, or 128 + signal number.
int WaitForExit(int pid);

// WaitForExit with a deadline: a process still running after `seconds` is
// killed, and the answer is -1.
int WaitForExitWithin(int pid, int seconds);

// Waits until the file at `path` holds `text`; false when the process
// `pid` has ended without it, or after a minute.
bool WaitForText(const std::string& path, const std::string& text, int pid);

// Runs `sql` on the SQLite 2 database `path`; fails the test on an error.
void Sql(const std::string& path, const std::string& sql);

// The rows of `sql`, each as its cells joined by '|', NULL shown as "<null>".
std::vector<std::string> Rows(const std::string& path, const std::string& sql);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
std::vector<std::string> ListDir(const std::string& path);

// `size` seeded pseudo-random bytes, the same for the same seed.
std::string RandomBytes(size_t size, unsigned seed);

// A capture database with the catalogue (1, IP, proto), (2, TCP, dport),
// (3, UDP, len) and empty transactions and Elements tables.
void MakeCapture(const std::string& path);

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
#endif  // VEXMOR_TESTS_TEST_UTIL_H_
