/*
 * Runs the program under test as a child process and gives tests the files, pipes, databases and
 * faults to run it against. A run forks, resets signals, applies limits, directory, environment
 * and redirections in that order, then execs; the parent collects the exit status and reads the
 * captured output from a temporary directory. Faults are requested through environment variables
 * beside a preloaded library. Setup that goes wrong is mostly reported as a test failure rather
 * than thrown, and the helpers that wait for output, files or a blocked write give up after a time
 * limit.
 */
#include "test_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sqlite.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace vexmor {

namespace {

namespace fs = std::filesystem;

// Bounds one poll, not a whole helper: the time starts again whenever something arrives.
constexpr int kWaitMilliseconds = 60 * 1000;

// Gives the owner every right on the directories under `path`, which a
// test may have taken away, so that their entries can be removed.
void MakeRemovable(const fs::path& path, std::error_code* error) {
  // symlink_status doesn't follow links, so a link to a directory is left alone and nothing
  // outside the tree has its permissions changed.
  if (!fs::is_directory(fs::symlink_status(path))) return;
  // Must come before the iteration, which can't list a directory without read and search rights.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, *error);
  if (*error) return;
  for (fs::directory_iterator it(path, *error), end; !*error && it != end; it.increment(*error))
    MakeRemovable(it->path(), error);
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so this has to be a writable array.
  char pattern[] = "/tmp/vexmor-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::fprintf(stderr, "can't make a temporary directory from '%s': %s\n", pattern,
                 std::strerror(errno));
    std::abort();
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  MakeRemovable(path_, &error);
  if (!error) fs::remove_all(path_, error);
  if (error) ADD_FAILURE() << "can't remove " << path_ << ": " << error.message();
}

// -1 marks an end that is closed or was never opened, which lets the destructor run after a failed
// pipe2.
Pipe::Pipe() : read_(-1), write_(-1) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    return;
  }
  read_ = fds[0];
  write_ = fds[1];
}

Pipe::~Pipe() {
  CloseRead();
  CloseWrite();
}

void Pipe::CloseRead() {
  if (read_ >= 0) close(read_);
  // Forgetting the number makes a second close harmless; the system may have given the same number
  // to another file by then.
  read_ = -1;
}

void Pipe::CloseWrite() {
  if (write_ >= 0) close(write_);
  write_ = -1;
}

namespace {

// In a child about to exec: a disposition the runner set (an ignored
// SIGPIPE or SIGXFSZ, a blocked signal) would hide what the program does
// under a shell.
void ResetSignalsAsAShellDoes() {
  // Exec puts handled signals back to default but keeps ignored ones, so each is reset here. The
  // call fails for SIGKILL and SIGSTOP, which can't be changed anyway.
  for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

// Returns the child's pid at once, or -1 if the fork failed; the caller has to wait for it. The
// child never returns from here: it becomes the program or exits with 127.
int StartVexmor(const std::vector<std::string>& args, const std::string& cwd,
                const std::map<std::string, std::string>& env, const std::string& out_path,
                const std::string& err_path, long file_size_limit,
                const std::vector<int>& ignored) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  ResetSignalsAsAShellDoes();
  // Comes after the reset, which would undo it; an ignored signal stays ignored across exec.
  for (int signal : ignored) std::signal(signal, SIG_IGN);
  if (file_size_limit >= 0) {
    // Soft and hard limits are equal, so an unprivileged program can't raise its own. The limit
    // holds for every regular file the child writes, including those that capture its output. A
    // negative argument sets none, while 0 lets no file grow.
    const rlimit limit = {static_cast<rlim_t>(file_size_limit),
                          static_cast<rlim_t>(file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  // Done before the redirections, so relative output paths are resolved against `cwd`.
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
  for (const auto& [name, value] : env) {
    // An empty value removes the variable, so a test can't pass one that is set but empty.
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  const std::pair<int, std::string> redirects[] = {{1, out_path}, {2, err_path}};
  for (const auto& [fd, path] : redirects) {
    if (path.empty())
      close(fd);
    else
      dup2(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), fd);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(VEXMOR_BINARY));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(VEXMOR_BINARY, argv.data());
  // Reached only if execv failed. _exit skips the exit handlers and stdio buffers copied from the
  // test runner, which would otherwise run or be written twice.
  _exit(127);
}

int RunShell(const std::string& dir, const std::string& script) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ResetSignalsAsAShellDoes();
    // The script calls the program as "$V", whatever directory it runs in.
    if (chdir(dir.c_str()) != 0 || setenv("V", VEXMOR_BINARY, 1) != 0) _exit(127);
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return WaitForExit(pid);
}

// Gives the status as a shell would: exit 3 is 3, death by SIGKILL (9) is 137. wait4 reports the
// usage of this child alone, and Linux counts ru_maxrss in KiB.
int WaitForExit(int pid, long* peak_kib) {
  int wstatus = 0;
  rusage usage = {};
  wait4(pid, &wstatus, 0, &usage);
  if (peak_kib != nullptr) *peak_kib = usage.ru_maxrss;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Polls every 5 ms, as waitpid has no timeout. A result of -1 means that time ran out, which stays
// distinct from the 137 of a program killed by someone else.
int WaitForExitWithin(int pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The killed child still has to be reaped, or it would stay a zombie.
      waitpid(pid, &wstatus, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Leaves exactly `room` bytes free in a one-page pipe: with 96, 4000 bytes of 'x' go in and a
// blocking writer stalls once it has added 96 more. `room` must be at most 4096, and a reader gets
// the filler first.
StalledPipe::StalledPipe(size_t room) {
  const std::string fill(4096 - room, 'x');
  if (fcntl(write_fd(), F_SETPIPE_SZ, 4096) != 4096 ||
      write(write_fd(), fill.data(), fill.size()) != static_cast<ssize_t>(fill.size()))
    ADD_FAILURE() << "cannot shrink and fill the pipe";
}

bool BlockedWritingStandardOutput(int pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  // The kernel's line starts with the call's number and its first argument in hex. The space after
  // 0x1 keeps descriptors such as 0x10 from matching.
  const std::string blocked = std::to_string(SYS_write) + " 0x1 ";
  // 30000 tries of 2 ms make about a minute.
  for (int i = 0; i < 30000; ++i) {
    const std::string state = ReadFile(path);
    if (state.empty()) return false;
    if (state.rfind(blocked, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Returns what it has on reaching the limit, at end of file, on an error or after a minute of
// silence; a result shorter than `limit` doesn't tell which.
std::string ReadUpTo(int fd, size_t limit) {
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < limit) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, kWaitMilliseconds) <= 0) break;
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

bool WaitForText(int fd, const std::string& text, std::string* seen) {
  std::string bytes;
  while (bytes.find(text) == std::string::npos) {
    // One byte at a time, so nothing past the text is consumed: waiting for "ready" in "ready\ngo"
    // leaves "\ngo" for the next reader.
    const std::string more = ReadUpTo(fd, 1);
    if (more.empty()) break;
    bytes += more;
  }
  const bool found = bytes.find(text) != std::string::npos;
  // Set on failure too, so a test can show what came instead.
  if (seen != nullptr) *seen = bytes;
  return found;
}

bool WaitForFile(const std::string& path) {
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0) {
    ADD_FAILURE() << "inotify_init1: " << std::strerror(errno);
    return false;
  }
  const std::string dir = fs::path(path).parent_path();
  const std::string name = fs::path(path).filename();
  // The watch is set before the check. In the other order, a file created between the two would
  // raise no event and be missed. Either event means only that the name is there: a newly created
  // file may still be empty.
  bool found =
      inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MOVED_TO) >= 0 && FileExists(path);
  alignas(inotify_event) char events[4096];
  for (pollfd ready = {watch, POLLIN, 0}; !found && poll(&ready, 1, kWaitMilliseconds) > 0;) {
    const ssize_t size = read(watch, events, sizeof events);
    for (ssize_t at = 0; at < size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0 && name == event->name) found = true;
      // Events vary in size: `len` counts the name with its null padding, so the next header
      // starts after both.
      at += sizeof(inotify_event) + event->len;
    }
    if (size <= 0) break;
  }
  close(watch);
  return found;
}

RunResult RunVexmor(const std::vector<std::string>& args, const std::string& cwd,
                    const std::map<std::string, std::string>& env, long file_size_limit) {
  // Has to outlive both the child and the reads below, since its destructor deletes the captured
  // files.
  TempDir capture;
  const std::string out_path = capture.File("out");
  const std::string err_path = capture.File("err");
  RunResult result;
  result.status = WaitForExit(StartVexmor(args, cwd, env, out_path, err_path, file_size_limit),
                              &result.peak_kib);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}

// Keeps the runner's own sanitizer options and appends one after a colon, the separator between
// them. StartVexmor adds these variables to the inherited environment.
std::map<std::string, std::string> Preloading(const std::string& library) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Under AddressSanitizer the preloaded library comes before its runtime.
  return {{"LD_PRELOAD", library},
          {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"}};
}

namespace {

// The environment that preloads the fault injection library with `variable`
// set to `path_text`.
std::map<std::string, std::string> Injecting(const std::string& variable,
                                             const std::string& path_text) {
  std::map<std::string, std::string> env = Preloading(FAULT_INJECTION_LIBRARY);
  // `path_text` must not be empty, since StartVexmor would then unset the variable.
  env[variable] = path_text;
  return env;
}

}  // namespace

std::map<std::string, std::string> FailingCall(const std::string& call,
                                               const std::string& path_text) {
  // For example, the call "write" sets VEXMOR_FAIL_write.
  return Injecting("VEXMOR_FAIL_" + call, path_text);
}

std::map<std::string, std::string> TermSignalAt(const std::string& point,
                                                const std::string& path_text) {
  return Injecting("VEXMOR_TERM_" + point, path_text);
}

std::map<std::string, std::string> InterruptAtExit() {
  return Injecting("VEXMOR_INT_AT_EXIT", "1");
}

void Sql(const std::string& path, const std::string& sql) {
  char* error = nullptr;
  sqlite* db = sqlite_open(path.c_str(), 0, &error);
  // ASSERT_NE returns from this function only, which is why it is void; the calling test goes on
  // unless it checks for the failure.
  ASSERT_NE(db, nullptr) << (error ? error : "");
  const int rc = sqlite_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
  if (error) sqlite_freemem(error);
  sqlite_close(db);
}

// Gives each row as one string, cells joined by '|', so a '|' inside a value can't be told from a
// separator. A failed query is recorded as a test failure and gives no rows.
Rowset Rows(const std::string& path, const std::string& sql) {
  Rowset rows;
  char* error = nullptr;
  sqlite* db = sqlite_open(path.c_str(), 0, &error);
  if (db == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return rows;
  }
  char** cells = nullptr;
  int nrow = 0;
  int ncol = 0;
  if (sqlite_get_table(db, sql.c_str(), &cells, &nrow, &ncol, &error) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (error ? error : "");
    if (error) sqlite_freemem(error);
  } else {
    // Row 0 of the table holds the column names. With two columns, the first data row is cells 2
    // and 3.
    for (int r = 1; r <= nrow; ++r) {
      std::string row;
      for (int c = 0; c < ncol; ++c) {
        if (c > 0) row += '|';
        const char* cell = cells[r * ncol + c];
        // Keeps NULL distinct from an empty string.
        row += cell ? cell : "<null>";
      }
      rows.push_back(row);
    }
    sqlite_free_table(cells);
  }
  sqlite_close(db);
  return rows;
}

// A file that can't be opened reads as empty; use FileExists where the difference matters.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The order is whatever readdir gives, so sort before comparing. A directory that can't be opened
// looks empty.
std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // The same seed gives the same bytes on each run. Unsigned overflow wraps, and bits 16 to 23 are
  // kept because the low bits of such a generator repeat quickly. Seed 0 yields 0x00, then 0xDC.
  for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

// Makes three field types and leaves the other two tables empty. The file must not hold these
// tables yet, as CREATE TABLE would fail.
void MakeCapture(const std::string& path) {
  Sql(path,
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1,'IP','proto');"
      "INSERT INTO Field_Type VALUES(2,'TCP','dport');"
      "INSERT INTO Field_Type VALUES(3,'UDP','len');"
      "CREATE TABLE transactions(ID INTEGER PRIMARY KEY, First_Seen_s, "
      "First_Seen_us, Last_Seen_S, Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);");
}

// Also creates Field_Type, so it can't share a file with MakeCapture.
void MakeMining(const std::string& path) {
  Sql(path,
      "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'TCP', 'port');");
}

StderrCapture::StderrCapture() : saved_(-1) {
  // Text buffered so far belongs to the old destination.
  std::fflush(stderr);
  const int file = open(dir_.File("stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // The copy is numbered 3 or higher, clear of the standard descriptors, and isn't passed on to
  // programs that are exec'd.
  saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (file < 0 || saved_ < 0 || dup2(file, 2) < 0)
    ADD_FAILURE() << "can't take standard error: " << std::strerror(errno);
  if (file >= 0) close(file);
}

StderrCapture::~StderrCapture() { Finish(); }

// Puts standard error back and returns what was captured. Only the first call does so: later ones,
// such as the destructor's, find `saved_` at -1 and return nothing.
std::string StderrCapture::Finish() {
  if (saved_ < 0) return "";
  // Must precede dup2, or the last buffered text would miss the file.
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  saved_ = -1;
  return ReadFile(dir_.File("stderr"));
}

namespace {

bool HasLine(const std::string& err, const std::string& kind, const std::string& message) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    const std::string text = WithoutClock(line);
    // An unchanged length means there was no clock, so the line doesn't count even if it has the
    // right kind and message.
    if (text.size() == line.size()) continue;
    if (text.rfind(kind + ": ", 0) == 0 && text.find(message, kind.size() + 2) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

std::string WithoutClock(const std::string& line) {
  // "HH:MM:SS: " on a 24-hour clock.
  const char* shape = "29:59:59: ";
  if (line.size() < 10) return line;
  for (size_t i = 0; i < 10; ++i) {
    const bool digit = shape[i] >= '0' && shape[i] <= '9';
    // A digit in the shape is the highest allowed at its place, and other characters must match
    // exactly: "12:34:56: " passes, while "12:60:00: " stops at the 6, which is above 5.
    if (digit ? (line[i] < '0' || line[i] > shape[i]) : line[i] != shape[i]) return line;
  }
  return line.substr(10);
}

bool HasErrorLine(const std::string& err, const std::string& message) {
  return HasLine(err, "Error", message);
}

bool HasWarningLine(const std::string& err, const std::string& message) {
  return HasLine(err, "Warning", message);
}

// Holds a write transaction open in a child process for this object's lifetime. One pipe brings
// back the child's answer; nothing is sent on the other, whose closing is the signal to let go.
DatabaseLocker::DatabaseLocker(const std::string& path) : pid_(-1), release_fd_(-1) {
  int ready[2];
  int release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // While the child kept its own copy of this end, its read below would never see end of file.
    close(release[1]);
    sqlite* db = sqlite_open(path.c_str(), 0, nullptr);
    const bool locked =
        db != nullptr && sqlite_exec(db, "BEGIN; CREATE TABLE locker_holds_this(a);", nullptr,
                                     nullptr, nullptr) == SQLITE_OK;
    const char answer = locked ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    char byte;
    while (read(release[0], &byte, 1) > 0) {
    }
    _exit(0);  // without COMMIT: the write is never made
  }
  // Leaves the child as the only writer, so if it dies early the read below ends instead of
  // hanging.
  close(ready[1]);
  close(release[0]);
  release_fd_ = release[1];
  char answer = 'n';
  // Blocks until the child has answered, so the constructor doesn't return before the lock is
  // held. A failed fork ends up here too, as end of file.
  if (read(ready[0], &answer, 1) != 1 || answer != 'y') ADD_FAILURE() << "could not lock " << path;
  close(ready[0]);
}

DatabaseLocker::~DatabaseLocker() {
  // Closing comes first: the child waits for it, so waiting for the child before that would
  // deadlock.
  if (release_fd_ >= 0) close(release_fd_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

void MakeSocketFile(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // One byte less than the array holds, so the zeroed last byte still ends the path.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    ADD_FAILURE() << "bind " << path;
  // The file made by bind stays after the socket is closed, with nobody listening on it.
  close(fd);
}

}  // namespace vexmor
