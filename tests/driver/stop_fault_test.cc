// Every way a run of e or s can end early, started as a shell starts it:
// a signal (INT, TERM, HUP), a reader that goes away, a file-size limit,
// and outputs or inputs that are not regular files (pipes, FIFOs, the
// process's own standard output). Each run ends without hanging, with the
// exit status and message it should have, the user's files whole and the
// temporary directory empty.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

#include "test_util.h"

namespace vexmor {

namespace {

constexpr int kDeadlineSeconds = 60;
constexpr int kTransactions = 60000;

int OpenFifoForReading(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// A page's text without the time it was written, which differs between
// runs.
std::string WithoutWrittenTime(std::string page) {
  const std::string key = "\"written\":\"";
  const size_t start = page.find(key);
  if (start != std::string::npos) page.erase(start, page.find('"', start + key.size()) - start);
  return page;
}

class StopFaultTest : public ::testing::Test {
 protected:
  // One capture of 60000 transactions of about 100 bytes a line, shared by
  // all tests, and its export to a regular file.
  static void SetUpTestSuite() {
    shared_ = new TempDir;
    const std::string capture = shared_->File("capture.db");
    MakeCapture(capture);
    std::string rows;
    std::string elements;
    for (int id = 1; id <= kTransactions; ++id) {
      rows += std::to_string(id) + ";0;0;1;0;10;1\n";
      elements += std::to_string(id) + ";1;proto-value-" + std::to_string(id * 7) + "\n";
      elements += std::to_string(id) + ";2;port-value-" + std::to_string(id * 13) + "\n";
    }
    WriteFile(shared_->File("rows.txt"), rows);
    WriteFile(shared_->File("elements.txt"), elements);
    Sql(capture, "COPY transactions FROM '" + shared_->File("rows.txt") +
                     "' USING DELIMITERS ';'; COPY Elements FROM '" +
                     shared_->File("elements.txt") + "' USING DELIMITERS ';';");
    const RunResult run = RunVexmor({"e", capture, shared_->File("expected.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
    expected_ = new std::string(ReadFile(shared_->File("expected.txt")));
  }
  static void TearDownTestSuite() {
    delete expected_;
    delete shared_;
  }

  void SetUp() override { ASSERT_EQ(mkdir(tmp_.c_str(), 0700), 0); }

  // Starts vexmor in the test's directory with its own temporary directory.
  int Start(const std::vector<std::string>& args, const std::string& out, long file_size_limit = -1,
            const std::vector<int>& ignored = {}) {
    return StartVexmor(args, dir_.path(), {{"TMPDIR", tmp_}}, out, err_, file_size_limit, ignored);
  }

  std::string Capture() const { return shared_->File("capture.db"); }
  std::string Err() const { return ReadFile(err_); }

  static TempDir* shared_;
  static std::string* expected_;
  TempDir dir_;
  std::string tmp_ = dir_.File("tmp");
  std::string err_ = dir_.File("err");
  std::string out_ = dir_.File("out");
};

TempDir* StopFaultTest::shared_ = nullptr;
std::string* StopFaultTest::expected_ = nullptr;

size_t LineCount(const std::string& bytes) { return std::count(bytes.begin(), bytes.end(), '\n'); }

TEST_F(StopFaultTest, ExportStoppedBySignalLeavesTheFileAsItWas) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    WriteFile(dir_.File("tx.txt"), "earlier\n");
    StalledPipe out(
        std::string("Exporting (appending to 'tx.txt', which already holds 8 bytes)...\n").size() +
        3);
    const int pid = Start({"e", Capture(), "tx.txt"}, out.WritePath());
    out.CloseWrite();
    EXPECT_TRUE(BlockedWritingStandardOutput(pid)) << Err();
    EXPECT_GT(ReadFile(dir_.File("tx.txt")).size(), 1u << 20);
    kill(pid, signal);
    EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 130) << signal;
    EXPECT_TRUE(HasErrorLine(Err(), "export interrupted; 'tx.txt' left as it was")) << Err();
    EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == "earlier\n");
    EXPECT_TRUE(ListDir(tmp_).empty());
  }
}

// A signal after the run has kept its work, as the process exits, comes too
// late: the status stays 0 and e's lines are appended once, so that a script
// that reruns a failed command does not append them a second time. The same
// for the mining database c writes and the file x writes itself.
TEST_F(StopFaultTest, ASignalAsTheProcessExitsLeavesTheKeptWorkAndItsStatus) {
  WriteFile(dir_.File("tx.txt"), "earlier\n");
  const std::map<std::string, std::string> late = InterruptAtExit();
  const RunResult export_run = RunVexmor({"e", Capture(), "tx.txt"}, dir_.path(), late);
  EXPECT_EQ(export_run.status, 0) << export_run.err;
  EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == "earlier\n" + *expected_);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"c", Capture(), "mining.db"}, {"x", Capture(), "capture3.db"}}) {
    const RunResult run = RunVexmor(args, dir_.path(), late);
    EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
    EXPECT_EQ(run.err.find("interrupted"), std::string::npos) << run.err;
    EXPECT_TRUE(FileExists(dir_.File(args[2]))) << args[0];
  }
}

// Started with SIGHUP ignored, as `nohup` starts a command: a hang-up
// signal leaves it ignored, and the export goes on to its end.
TEST_F(StopFaultTest, ExportStartedWithHangUpIgnoredIgnoresIt) {
  WriteFile(dir_.File("tx.txt"), "earlier\n");
  const std::string first_line =
      "Exporting (appending to 'tx.txt', which already holds 8 bytes)...\n";
  StalledPipe out(first_line.size() + 3);
  const int pid = Start({"e", Capture(), "tx.txt"}, out.WritePath(), -1, {SIGHUP});
  out.CloseWrite();
  EXPECT_TRUE(BlockedWritingStandardOutput(pid)) << Err();
  kill(pid, SIGHUP);
  const std::string status = ReadUpTo(out.read_fd());
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 0) << Err();
  EXPECT_NE(status.find("transactions: 60000\n"), std::string::npos) << status;
  EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == "earlier\n" + *expected_);
}

// A result file that is a FIFO whose writer stalls: the read waits, and a
// signal ends the wait; the import rolls back and removes its staging files.
TEST_F(StopFaultTest, ImportFromAStalledFifoStopsOnASignal) {
  const std::string mining = dir_.File("mining.db");
  MakeMining(mining);
  const Rowset before = Rows(mining, "SELECT name FROM sqlite_master ORDER BY name");
  ASSERT_EQ(mkfifo(dir_.File("rules.fifo").c_str(), 0600), 0);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    Pipe out;
    const int pid = Start({"s", "rules.fifo", "mining.db", "0"}, out.WritePath());
    out.CloseWrite();
    // Read and write: the test is the FIFO's writer without waiting for
    // the reader, and never reads.
    const int writer = open(dir_.File("rules.fifo").c_str(), O_RDWR | O_CLOEXEC);
    const std::string lines = "TCP.port:80 <- TCP.port:1 (1%, 2%)\n";
    EXPECT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    std::string seen;
    EXPECT_TRUE(WaitForText(out.read_fd(), "Transforming...\n", &seen)) << seen;
    kill(pid, signal);
    EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 130) << signal;
    close(writer);
    EXPECT_TRUE(HasErrorLine(Err(),
                             "import of 'rules.fifo' interrupted; 'mining.db' left as "
                             "it was"))
        << Err();
    EXPECT_EQ(Rows(mining, "SELECT name FROM sqlite_master ORDER BY name"), before);
    EXPECT_TRUE(ListDir(tmp_).empty());
  }
}

// `| head -1`: the status lines' reader goes away after the first line.
// They are information only: the command finishes its work, exits with 0
// and leaves no staging file, journal or half-written file.
TEST_F(StopFaultTest, StatusReaderThatGoesAwayDoesNotStopTheWork) {
  WriteFile(dir_.File("tx.txt"), "OLD\n");
  MakeMining(dir_.File("mining.db"));
  std::string rules;
  for (int i = 0; i < 120000; ++i)
    rules += "TCP.port:" + std::to_string(i) + " <- TCP.port:1 (1%, 2%)\n";
  WriteFile(dir_.File("rules.txt"), rules);
  const struct {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"e", Capture(), "tx.txt"},
       "Exporting (appending to 'tx.txt', which already holds 4 bytes)...\n"},
      {{"s", "rules.txt", "mining.db", "0"}, "Creating hash table...\n"},
  };
  for (const auto& c : cases) {
    Pipe out;
    const int pid = Start(c.args, out.WritePath());
    out.CloseWrite();
    EXPECT_EQ(ReadUpTo(out.read_fd(), c.first_line.size()), c.first_line);
    out.CloseRead();
    EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 0) << Err();
    EXPECT_EQ(Err(), "");
    EXPECT_TRUE(ListDir(tmp_).empty());
  }
  EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == "OLD\n" + *expected_);
  EXPECT_EQ(Rows(dir_.File("mining.db"), "SELECT count(*) FROM Rules"), Rowset{"120000"});
  EXPECT_FALSE(FileExists(dir_.File("mining.db-journal")));
}

// Output /dev/stdout: the lines, exactly, on standard output, whether that
// is a file or a pipe; the status lines on standard error.
TEST_F(StopFaultTest, StandardOutputAsTheOutputGetsOnlyTheLines) {
  const std::string status = "Exporting...\n50000...\ntransactions: 60000\n";
  int pid = Start({"e", Capture(), "/dev/stdout"}, out_);
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 0) << Err();
  EXPECT_TRUE(ReadFile(out_) == *expected_);
  EXPECT_EQ(Err(), status);

  Pipe out;
  pid = Start({"e", Capture(), "/dev/stdout"}, out.WritePath());
  out.CloseWrite();
  const std::string received = ReadUpTo(out.read_fd());
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 0) << Err();
  EXPECT_TRUE(received == *expected_) << received.size();
  EXPECT_EQ(Err(), status);
  EXPECT_TRUE(ListDir(tmp_).empty());
}

// `/dev/stdout | head -c 100`: the reader goes away; the write fails with
// EPIPE and the export says how many whole lines reached the pipe.
TEST_F(StopFaultTest, StandardOutputWhoseReaderGoesAwayFails) {
  Pipe out;
  const int pid = Start({"e", Capture(), "/dev/stdout"}, out.WritePath());
  out.CloseWrite();
  EXPECT_EQ(ReadUpTo(out.read_fd(), 100), expected_->substr(0, 100));
  out.CloseRead();
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 1);
  EXPECT_TRUE(HasErrorLine(Err(), "(error 32: broken pipe)")) << Err();
  EXPECT_TRUE(HasErrorLine(Err(), " whole lines delivered to '/dev/stdout'")) << Err();
  EXPECT_TRUE(ListDir(tmp_).empty());
}

// A file-size limit (`ulimit -f`) as a shell sets it: the write fails with
// EFBIG, the file is cut back (or, for a pipe, the spool in the temporary
// directory fails and nothing reaches the pipe).
TEST_F(StopFaultTest, FileSizeLimitFailsTheExportAndTakesItBack) {
  WriteFile(dir_.File("tx.txt"), "earlier\n");
  int pid = Start({"e", Capture(), "tx.txt"}, out_, 100000);
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 1);
  EXPECT_TRUE(HasErrorLine(Err(), "(error 27: file too large)")) << Err();
  EXPECT_TRUE(HasErrorLine(Err(), "writing the transaction file 'tx.txt' failed")) << Err();
  EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == "earlier\n");

  Pipe out;
  pid = Start({"e", Capture(), "/dev/stdout"}, out.WritePath(), 100000);
  out.CloseWrite();
  EXPECT_EQ(ReadUpTo(out.read_fd()), "");
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 1);
  EXPECT_TRUE(HasErrorLine(Err(), "(error 27: file too large)")) << Err();
  EXPECT_TRUE(HasErrorLine(Err(), "can't use the spool file in '" + tmp_ + "'")) << Err();
  EXPECT_TRUE(HasErrorLine(Err(), "export failed; 0 whole lines delivered to '/dev/stdout'"))
      << Err();
  EXPECT_TRUE(ListDir(tmp_).empty());
}

// A FIFO as the output: the export waits for a reader as any writer does
// (an interrupt ends the wait), a reader gets every line, and an interrupt
// while the reader is behind says how many whole lines it was given.
TEST_F(StopFaultTest, FifoOutput) {
  const std::string fifo = dir_.File("out.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  Pipe status;
  int pid = Start({"e", Capture(), "out.fifo"}, status.WritePath());
  status.CloseWrite();
  EXPECT_TRUE(WaitForText(status.read_fd(), "Waiting for a reader of 'out.fifo'...\n")) << Err();
  kill(pid, SIGINT);
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 130);
  EXPECT_TRUE(HasErrorLine(Err(), "export interrupted; 0 whole lines delivered to 'out.fifo'"))
      << Err();

  int reader = OpenFifoForReading(fifo);
  pid = Start({"e", Capture(), "out.fifo"}, out_);
  const std::string whole = ReadUpTo(reader);
  close(reader);
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 0) << Err();
  EXPECT_TRUE(whole == *expected_) << whole.size();
  EXPECT_EQ(ReadFile(out_), "Exporting...\n50000...\ntransactions: 60000\n");

  reader = OpenFifoForReading(fifo);
  pid = Start({"e", Capture(), "out.fifo"}, out_);
  std::string received = ReadUpTo(reader, 1000);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 130);
  received += ReadUpTo(reader);
  close(reader);
  EXPECT_LT(received.size(), expected_->size());
  EXPECT_TRUE(received == expected_->substr(0, received.size()));
  EXPECT_TRUE(HasErrorLine(Err(), "export interrupted; " + std::to_string(LineCount(received)) +
                                      " whole lines delivered to 'out.fifo'"))
      << Err();
  EXPECT_TRUE(ListDir(tmp_).empty());
}

// Started without standard output and error (`>&-`): the files a command
// opens must not take descriptors 1 and 2, or status and error lines land
// inside them. The capture, the transaction file and the mining database
// stay whole, and the commands do their work.
TEST_F(StopFaultTest, ClosedStandardDescriptorsLeaveTheFilesWhole) {
  const std::string capture = dir_.File("capture.db");
  WriteFile(capture, ReadFile(Capture()));
  int pid = StartVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), {{"TMPDIR", tmp_}}, "", "");
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 0);
  EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == *expected_);
  EXPECT_TRUE(ReadFile(capture) == ReadFile(Capture()));

  WriteFile(dir_.File("rules.txt"),
            "IP.proto:proto-value-7 <- TCP.dport:port-value-13  (0.1%, 100.0%)\n");
  ASSERT_EQ(RunVexmor({"c", "capture.db", "mining.db"}, dir_.path()).status, 0);
  ASSERT_EQ(RunVexmor({"s", "rules.txt", "mining.db", "0"}, dir_.path(), {{"TMPDIR", tmp_}}).status,
            0);
  pid = StartVexmor({"m", "capture.db", "mining.db"}, dir_.path(), {{"TMPDIR", tmp_}}, "", "");
  EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 0);
  EXPECT_EQ(Rows(dir_.File("mining.db"), "PRAGMA integrity_check;"), Rowset{"ok"});
  EXPECT_EQ(Rows(dir_.File("mining.db"), "SELECT Rule_Count FROM Rule_Measures;"), Rowset{"1"});
  EXPECT_TRUE(ReadFile(capture) == ReadFile(Capture()));
  EXPECT_TRUE(ListDir(tmp_).empty());
}

}  // namespace

// A signal once a command's work is kept (c's merge committed, f's result
// and v's page put in place) comes too late to stop it: the run ends as a
// success with its closing line, and the file as an uninterrupted run
// leaves it.
TEST(KeptWorkFaultTest, ASignalOnceTheWorkIsKeptLetsTheRunFinish) {
  TempDir dir;
  MakeCapture(dir.File("capture.db"));
  Sql(dir.File("capture.db"),
      "INSERT INTO transactions VALUES(1, 0, 0, 1, 0, 10, 1);"
      "INSERT INTO transactions VALUES(2, 0, 0, 1, 0, 10, 1);"
      "INSERT INTO Elements VALUES(1, 1, 6); INSERT INTO Elements VALUES(2, 1, 6);");
  ASSERT_EQ(RunVexmor({"c", "capture.db", "plain.db"}, dir.path()).status, 0);
  ASSERT_EQ(RunVexmor({"f", "capture.db", "plain.txt", "0", "-s50"}, dir.path()).status, 0);
  ASSERT_EQ(RunVexmor({"s", "plain.txt", "plain.db", "0"}, dir.path()).status, 0);
  ASSERT_EQ(RunVexmor({"v", "plain.db", "plain.html"}, dir.path()).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string point, path, kept, plain, closing;
  };
  const Case cases[] = {
      {{"c", "capture.db", "kept.db"},
       "AFTER_UNLINK",
       "kept.db-journal",
       "kept.db",
       "",
       "Tables Field_Type merged in destination database\n"},
      {{"f", "capture.db", "kept.txt", "0", "-s50"},
       "AFTER_RENAME",
       "kept.txt",
       "kept.txt",
       "plain.txt",
       " rules found in 2 transactions\n"},
      {{"v", "plain.db", "kept.html"},
       "AFTER_RENAME",
       "kept.html",
       "kept.html",
       "plain.html",
       "Wrote 'kept.html'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto env = TermSignalAt(c.point, c.path);
    env["TMPDIR"] = dir.path();
    const RunResult run = RunVexmor(c.args, dir.path(), env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_GE(run.out.size(), c.closing.size());
    EXPECT_EQ(run.out.substr(run.out.size() - c.closing.size()), c.closing) << run.out;
    if (!c.plain.empty()) {
      EXPECT_TRUE(WithoutWrittenTime(ReadFile(dir.File(c.kept))) ==
                  WithoutWrittenTime(ReadFile(dir.File(c.plain))))
          << c.kept;
    }
  }
  EXPECT_EQ(Rows(dir.File("kept.db"), "SELECT Protocol, Field FROM Field_Type;"),
            Rows(dir.File("plain.db"), "SELECT Protocol, Field FROM Field_Type;"));
}

namespace {

// A capture of one transaction, its catalogue merged into mining.db.
void MakeOneTransaction(const TempDir& dir) {
  MakeCapture(dir.File("capture.db"));
  Sql(dir.File("capture.db"),
      "INSERT INTO transactions VALUES(1, 0, 0, 1, 0, 10, 1);"
      "INSERT INTO Elements VALUES(1, 1, 6);");
  ASSERT_EQ(RunVexmor({"c", "capture.db", "mining.db"}, dir.path()).status, 0);
}

// The capture of MakeOneTransaction, f's result from it (plain.txt), stored
// in mining.db, and v's page of that (plain.html).
void MakePlainResultAndPage(const TempDir& dir) {
  MakeOneTransaction(dir);
  ASSERT_EQ(RunVexmor({"f", "capture.db", "plain.txt", "1", "-s50"}, dir.path()).status, 0);
  ASSERT_EQ(RunVexmor({"s", "plain.txt", "mining.db", "1"}, dir.path()).status, 0);
  ASSERT_EQ(RunVexmor({"v", "mining.db", "plain.html"}, dir.path()).status, 0);
}

}  // namespace

// A signal as f's result or v's page, its last bytes written, is closed
// comes before the file is put in place: the run stops with the old file as
// it was and no temporary file left.
TEST(KeptWorkFaultTest, ASignalBeforeTheFileIsInPlaceStopsTheRun) {
  TempDir dir;
  MakeOneTransaction(dir);
  const struct {
    std::vector<std::string> args;
    std::string output, what;
  } cases[] = {
      {{"f", "capture.db", "out.txt", "1", "-s50"}, "out.txt", "finding"},
      {{"v", "mining.db", "out.html"}, "out.html", "writing the page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    WriteFile(dir.File(c.output), "old\n");
    const RunResult run = RunVexmor(c.args, dir.path(), TermSignalAt("AT_CLOSE", "/." + c.output));
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_TRUE(HasErrorLine(run.err, c.what + " interrupted; '" + c.output + "' left as it was"))
        << run.err;
    EXPECT_EQ(ReadFile(dir.File(c.output)), "old\n");
  }
  for (const std::string& name : ListDir(dir.path())) EXPECT_NE(name[0], '.') << name;
}

// A result or page written to standard output, a pipe, is not replaced but
// written straight to: the whole file reaches the pipe, and the status lines
// go to standard error.
TEST(KeptWorkFaultTest, ResultAndPageOnAPipedStandardOutputAreWrittenStraightTo) {
  TempDir dir;
  MakePlainResultAndPage(dir);
  const struct {
    std::vector<std::string> args;
    std::string plain, closing;
  } cases[] = {
      {{"f", "capture.db", "/dev/stdout", "1", "-s50"}, "plain.txt", "found in 1 transactions\n"},
      {{"v", "mining.db", "/dev/stdout"}, "plain.html", "Wrote '/dev/stdout'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Pipe out;
    const std::string err = dir.File("err");
    const int pid = StartVexmor(c.args, dir.path(), {}, out.WritePath(), err);
    out.CloseWrite();
    const std::string received = ReadUpTo(out.read_fd());
    EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 0) << ReadFile(err);
    EXPECT_FALSE(received.empty());
    EXPECT_TRUE(WithoutWrittenTime(received) == WithoutWrittenTime(ReadFile(dir.File(c.plain))))
        << received;
    const std::string status = ReadFile(err);
    ASSERT_GE(status.size(), c.closing.size());
    EXPECT_EQ(status.substr(status.size() - c.closing.size()), c.closing) << status;
  }
}

// A signal as f's result or v's page, written straight to a pipe, is
// opened (at a moment no machine's speed moves) comes before the work is
// kept: the run stops with 130 and says that the pipe keeps what reached it.
TEST(KeptWorkFaultTest, ASignalBeforeAStraightOutputIsWholeStopsTheRun) {
  TempDir dir;
  MakePlainResultAndPage(dir);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"f", "capture.db", "/dev/stdout", "1", "-s50"},
       "finding interrupted; the result file '/dev/stdout' keeps what reached it"},
      {{"v", "mining.db", "/dev/stdout"},
       "writing the page interrupted; the page '/dev/stdout' keeps what reached it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Pipe out;
    const std::string err = dir.File("err");
    const int pid = StartVexmor(c.args, dir.path(), TermSignalAt("AT_OPEN", "/dev/stdout"),
                                out.WritePath(), err);
    out.CloseWrite();
    ReadUpTo(out.read_fd());
    EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 130) << ReadFile(err);
    EXPECT_TRUE(HasErrorLine(ReadFile(err), c.message)) << ReadFile(err);
  }
}

// A result or page named through links replaces the file at the end of
// the chain and leaves the links as they were: a chain ending at nothing
// yet creates that file, and a link to /proc/self/fd/1 (as /dev/stdout is)
// with standard output sent to a file gives that file the result. Tested
// on links of the test's own, never on /dev/stdout itself.
TEST(KeptWorkFaultTest, ResultAndPageThroughLinksReplaceTheFileTheyName) {
  TempDir dir;
  MakePlainResultAndPage(dir);
  ASSERT_EQ(symlink("/proc/self/fd/1", dir.File("out").c_str()), 0);
  const struct {
    std::vector<std::string> args;
    std::string plain;
  } cases[] = {
      {{"f", "capture.db", "", "1", "-s50"}, "plain.txt"},
      {{"v", "mining.db", ""}, "plain.html"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.args[0]);
    // In a folder of their own: each link's text is taken from there.
    const std::string links = dir.File("links-" + c.args[0]);
    ASSERT_EQ(mkdir(links.c_str(), 0700), 0);
    ASSERT_EQ(symlink("end", (links + "/first").c_str()), 0);
    ASSERT_EQ(symlink("first", (links + "/link").c_str()), 0);
    c.args[2] = "links-" + c.args[0] + "/link";
    const RunResult chained = RunVexmor(c.args, dir.path());
    EXPECT_EQ(chained.status, 0) << chained.err;
    EXPECT_TRUE(WithoutWrittenTime(ReadFile(links + "/end")) ==
                WithoutWrittenTime(ReadFile(dir.File(c.plain))));
    struct stat entry;
    for (const char* link : {"/link", "/first"}) {
      ASSERT_EQ(lstat((links + link).c_str(), &entry), 0);
      EXPECT_TRUE(S_ISLNK(entry.st_mode)) << link;
    }
    c.args[2] = "out";
    const std::string redirected = dir.File(c.args[0] + ".stdout");
    WriteFile(redirected, "old content\n");
    const int pid = StartVexmor(c.args, dir.path(), {}, redirected, dir.File("err"));
    EXPECT_EQ(WaitForExitWithin(pid, kDeadlineSeconds), 0) << ReadFile(dir.File("err"));
    EXPECT_TRUE(WithoutWrittenTime(ReadFile(redirected)) ==
                WithoutWrittenTime(ReadFile(dir.File(c.plain))))
        << ReadFile(redirected).substr(0, 200);
    ASSERT_EQ(lstat(dir.File("out").c_str(), &entry), 0);
    EXPECT_TRUE(S_ISLNK(entry.st_mode));
  }
}

// A result or page on standard output sent to a file by the shell, or on a
// file still open but no longer named (through /dev/fd), is written
// through the descriptor at its place: what the shell put there before
// stays, `>>` appends, and the result is not cut away again at the end.
TEST(KeptWorkFaultTest, ResultAndPageOnAFileTheShellOpenedKeepWhatItHolds) {
  TempDir dir;
  MakePlainResultAndPage(dir);
  const std::string vexmor = VEXMOR_BINARY;
  const struct {
    std::string script;  // RUN stands for the command
    std::string output, before, after;
  } cases[] = {
      {"echo old > out; RUN >> out", "/dev/stdout", "old\n", ""},
      {"{ echo head; RUN; echo tail; } > out", "/dev/stdout", "head\n", "tail\n"},
      {"exec 3<>gone; echo kept >&3; rm gone; RUN; cat /dev/fd/3 > out", "/dev/fd/3", "kept\n", ""},
  };
  const struct {
    std::string before_output, after_output, plain;
  } commands[] = {
      {" f capture.db ", " 1 -s50", "plain.txt"},
      {" v mining.db ", "", "plain.html"},
  };
  for (const auto& c : cases) {
    for (const auto& command : commands) {
      std::string script = c.script;
      script.replace(script.find("RUN"), 3,
                     vexmor + command.before_output + c.output + command.after_output);
      SCOPED_TRACE(script);
      const std::string line = "cd '" + dir.path() + "' && (" + script + ") 2>err";
      ASSERT_EQ(std::system(line.c_str()), 0) << ReadFile(dir.File("err"));
      EXPECT_TRUE(WithoutWrittenTime(ReadFile(dir.File("out"))) ==
                  c.before + WithoutWrittenTime(ReadFile(dir.File(command.plain))) + c.after)
          << ReadFile(dir.File("out")).substr(0, 200);
    }
  }
}

// A signal during a step of c's merge too short for the engine to stop it
// (the journal opened by its first change) stops the merge before the next
// step: nothing is committed, and a mining database that the run made is
// gone again.
TEST(KeptWorkFaultTest, ASignalBeforeTheMergeIsCommittedStopsIt) {
  TempDir dir;
  MakeCapture(dir.File("capture.db"));
  MakeMining(dir.File("old.db"));
  const std::string before = ReadFile(dir.File("old.db"));
  for (const std::string mining : {"old.db", "new.db"}) {
    SCOPED_TRACE(mining);
    auto env = TermSignalAt("AT_OPEN", mining + "-journal");
    env["TMPDIR"] = dir.path();
    const RunResult run = RunVexmor({"c", "capture.db", mining}, dir.path(), env);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_TRUE(HasErrorLine(run.err, "merging the catalogue of 'capture.db' into '" + mining +
                                          "' interrupted; '" + mining + "' left as it was"))
        << run.err;
  }
  EXPECT_TRUE(ReadFile(dir.File("old.db")) == before);
  EXPECT_FALSE(FileExists(dir.File("new.db")));
}

}  // namespace vexmor
