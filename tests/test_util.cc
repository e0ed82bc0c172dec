#include "test_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

TempDir::TempDir() {
  char pattern[] = "/tmp/vexmor-test-XXXXXX";
  path_ = mkdtemp(pattern);
}

TempDir::~TempDir() {
  std::string command = "chmod -R u+rwx '" + path_ + "' && rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << path_;
}

int StartVexmor(const std::vector<std::string>& args, const std::string& cwd,
                const std::map<std::string, std::string>& env, const std::string& out_path,
                const std::string& err_path, long file_size_limit) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (file_size_limit >= 0) {
    const rlimit limit = {static_cast<rlim_t>(file_size_limit),
                          static_cast<rlim_t>(file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
  for (const auto& [name, value] : env) {
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  const std::pair<int, std::string> redirects[] = {{1, out_path}, {2, err_path}};
  for (const auto& [fd, path] : redirects) {
    if (path.empty()) close(fd);
    else dup2(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), fd);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(VEXMOR_BINARY));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(VEXMOR_BINARY, argv.data());
  _exit(127);
}

int WaitForExit(int pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

int WaitForExitWithin(int pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

bool WaitForText(const std::string& path, const std::string& text, int pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadFile(path).find(text) == std::string::npos) {
    siginfo_t info = {};
    const bool ended = waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                       info.si_pid != 0;
    if (ended || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

RunResult RunVexmor(const std::vector<std::string>& args, const std::string& cwd,
                    const std::map<std::string, std::string>& env, long file_size_limit) {
  TempDir capture;
  const std::string out_path = capture.File("out");
  const std::string err_path = capture.File("err");
  RunResult result;
  result.status =
      WaitForExit(StartVexmor(args, cwd, env, out_path, err_path, file_size_limit));
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}

std::map<std::string, std::string> FailingCall(const std::string& call,
                                               const std::string& path_text) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Under AddressSanitizer the preloaded library comes before its runtime.
  const std::string asan_options =
      std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
  return {{"LD_PRELOAD", FAULT_INJECTION_LIBRARY},
          {"VEXMOR_FAIL_" + call, path_text},
          {"ASAN_OPTIONS", asan_options}};
}

void Sql(const std::string& path, const std::string& sql) {
  char* error = nullptr;
  sqlite* db = sqlite_open(path.c_str(), 0, &error);
  ASSERT_NE(db, nullptr) << (error ? error : "");
  const int rc = sqlite_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
  if (error) sqlite_freemem(error);
  sqlite_close(db);
}

std::vector<std::string> Rows(const std::string& path, const std::string& sql) {
  std::vector<std::string> rows;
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
    for (int r = 1; r <= nrow; ++r) {
      std::string row;
      for (int c = 0; c < ncol; ++c) {
        if (c > 0) row += '|';
        const char* cell = cells[r * ncol + c];
        row += cell ? cell : "<null>";
      }
      rows.push_back(row);
    }
    sqlite_free_table(cells);
  }
  sqlite_close(db);
  return rows;
}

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
  for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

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

namespace {

bool HasLine(const std::string& err, const std::string& kind, const std::string& message) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    const std::string text = WithoutClock(line);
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
    close(release[1]);
    sqlite* db = sqlite_open(path.c_str(), 0, nullptr);
    const bool locked =
        db != nullptr &&
        sqlite_exec(db, "BEGIN; CREATE TABLE locker_holds_this(a);", nullptr, nullptr,
                    nullptr) == SQLITE_OK;
    const char answer = locked ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    char byte;
    while (read(release[0], &byte, 1) > 0) {
    }
    _exit(0);  // without COMMIT: the write is never made
  }
  close(ready[1]);
  close(release[0]);
  release_fd_ = release[1];
  char answer = 'n';
  if (read(ready[0], &answer, 1) != 1 || answer != 'y')
    ADD_FAILURE() << "could not lock " << path;
  close(ready[0]);
}

DatabaseLocker::~DatabaseLocker() {
  if (release_fd_ >= 0) close(release_fd_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

void MakeSocketFile(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    ADD_FAILURE() << "bind " << path;
  close(fd);
}
