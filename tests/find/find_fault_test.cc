// Command f's failures and stops: each leaves the result file that was
// there as it was and no temporary file beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "test_util.h"

namespace vexmor {

namespace {

constexpr char kOld[] = "h <- b (50%, 80%)\n";

// Transactions whose sets take the miner a long time to hand out: 36
// items, each in most transactions.
std::string DenseTransactions() {
  std::mt19937 random(3);
  std::string text;
  for (int t = 0; t < 3000; ++t) {
    for (int i = 0; i < 36; ++i)
      if (random() % 10 < 8) text += "item" + std::to_string(i) + " ";
    text += "\n";
  }
  return text;
}

// True when the directory holds nothing but `names`.
bool HoldsOnly(const TempDir& dir, std::vector<std::string> names) {
  std::vector<std::string> held = ListDir(dir.path());
  std::sort(held.begin(), held.end());
  std::sort(names.begin(), names.end());
  return held == names;
}

// On one thread and on several: the workers hear the interrupt too.
TEST(FindFaultTest, InterruptLeavesTheOldFile) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), DenseTransactions());
  WriteFile(dir.File("out.txt"), kOld);
  for (const char* threads : {"-j1", "-j3"}) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      // The last run's status line must not pass for this one's.
      unlink(dir.File("status").c_str());
      // A file-size limit keeps a run that does not stop from filling the disk.
      const int pid = StartVexmor({"f", "tx.txt", "out.txt", "1", "-s1", threads}, dir.path(), {},
                                  dir.File("status"), dir.File("err"), 1L << 30);
      for (int wait = 0;
           wait < 1000 && ReadFile(dir.File("status")).find("Mining") == std::string::npos; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(pid, signal_number);
      EXPECT_EQ(WaitForExitWithin(pid, 60), 130) << threads << " " << signal_number;
      EXPECT_TRUE(
          HasErrorLine(ReadFile(dir.File("err")), "finding interrupted; 'out.txt' left as it was"))
          << ReadFile(dir.File("err"));
      EXPECT_EQ(ReadFile(dir.File("out.txt")), kOld);
      EXPECT_TRUE(HoldsOnly(dir, {"tx.txt", "out.txt", "status", "err"}));
    }
  }
}

// Items every transaction holds are combined into sets as they are handed
// out, 2^34 of them here, none big enough to be written: the combining
// hears the interrupt too.
TEST(FindFaultTest, InterruptStopsCombiningItemsEveryTransactionHolds) {
  TempDir dir;
  std::string line;
  for (int i = 0; i < 34; ++i) line += "all" + std::to_string(i) + " ";
  std::string text;
  for (int t = 0; t < 10; ++t) text += line + "\n";
  WriteFile(dir.File("tx.txt"), text);
  WriteFile(dir.File("out.txt"), kOld);
  for (const char* threads : {"-j1", "-j2"}) {
    const int pid = StartVexmor({"f", "tx.txt", "out.txt", "1", "-s1", "-m35", threads}, dir.path(),
                                {}, "/dev/null", dir.File("err"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGINT);
    EXPECT_EQ(WaitForExitWithin(pid, 20), 130) << threads;
    EXPECT_EQ(ReadFile(dir.File("out.txt")), kOld);
  }
}

// Into a FIFO whose reader takes nothing, the writing blocks with the
// workers' output held back; a signal still ends the run at once, however
// many threads mine (the signal must reach the blocked writer).
TEST(FindFaultTest, InterruptEndsAWriteBlockedOnAFifo) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), DenseTransactions());
  ASSERT_EQ(mkfifo(dir.File("out.fifo").c_str(), 0600), 0);
  for (const char* threads : {"-j1", "-j2", "-j4"}) {
    const int reader = open(dir.File("out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int pid = StartVexmor({"f", "tx.txt", "out.fifo", "1", "-s1", threads}, dir.path(), {},
                                "/dev/null", dir.File("err"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(pid, SIGINT);
    EXPECT_EQ(WaitForExitWithin(pid, 20), 130) << threads;
    // What reached the FIFO stays read: the message cannot say "left as it was".
    EXPECT_TRUE(
        HasErrorLine(ReadFile(dir.File("err")),
                     "finding interrupted; the result file 'out.fifo' keeps what reached it"))
        << threads << ReadFile(dir.File("err"));
    close(reader);
  }
}

// A write that fails part-way (the file-size limit) fails the command.
TEST(FindFaultTest, FailedWriteLeavesTheOldFile) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), DenseTransactions());
  // A write past the file-size limit, as the last bytes are written or
  // while the miner still writes (a result of megabytes), and the result
  // that cannot be made to stay on disk (or closed) before it is put in
  // place.
  const struct {
    long file_size_limit;
    std::map<std::string, std::string> env;
    std::string first_line;
    std::string max_items = "-n3";
  } cases[] = {
      {4096, {}, "can't write to './.out.txt."},
      {4096, {}, "can't write to './.out.txt.", "-n4"},
      {-1, FailingCall("FSYNC", "/.out.txt."), "can't sync './.out.txt."},
      {-1, FailingCall("CLOSE", "/.out.txt."), "can't close './.out.txt."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line + " " + c.max_items);
    WriteFile(dir.File("out.txt"), kOld);
    const RunResult run = RunVexmor({"f", "tx.txt", "out.txt", "1", "-s20", c.max_items},
                                    dir.path(), c.env, c.file_size_limit);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasErrorLine(run.err, c.first_line)) << run.err;  // naming the file written
    EXPECT_TRUE(HasErrorLine(run.err, "writing the result file 'out.txt' failed")) << run.err;
    // Said once, whether the write failed while mining or as the file closed.
    const std::string said = "writing the result file 'out.txt' failed";
    EXPECT_EQ(run.err.find(said), run.err.rfind(said)) << run.err;
    EXPECT_EQ(ReadFile(dir.File("out.txt")), kOld);
    EXPECT_TRUE(HoldsOnly(dir, {"tx.txt", "out.txt"}));
  }
}

// A write that fails while sets are still handed out (the file-size limit,
// a pipe whose reader left) stops the mining at once, on one thread and on
// several, rather than after the 2^40 sets that all 40 items make.
TEST(FindFaultTest, AFailedWriteStopsTheMiningAtOnce) {
  TempDir dir;
  std::string line;
  for (int i = 0; i < 40; ++i) line += "all" + std::to_string(i) + " ";
  WriteFile(dir.File("tx.txt"), line + "\n" + line + "\n");
  for (const char* threads : {"-j1", "-j3"}) {
    SCOPED_TRACE(threads);
    WriteFile(dir.File("out.txt"), kOld);
    int pid = StartVexmor({"f", "tx.txt", "out.txt", "1", threads}, dir.path(), {}, "/dev/null",
                          dir.File("err"), 4096);
    EXPECT_EQ(WaitForExitWithin(pid, 20), 1);
    EXPECT_TRUE(HasErrorLine(ReadFile(dir.File("err")), "writing the result file 'out.txt' failed"))
        << ReadFile(dir.File("err"));
    EXPECT_EQ(ReadFile(dir.File("out.txt")), kOld);
    Pipe out;
    out.CloseRead();
    pid = StartVexmor({"f", "tx.txt", "/dev/stdout", "1", threads}, dir.path(), {}, out.WritePath(),
                      dir.File("err"));
    out.CloseWrite();
    EXPECT_EQ(WaitForExitWithin(pid, 20), 1);
    EXPECT_TRUE(HasErrorLine(ReadFile(dir.File("err")), "(error 32: broken pipe)"))
        << ReadFile(dir.File("err"));
  }
}

// Standard output open on the result file for reading only writes to
// nothing: the result replaces the file as for any other.
TEST(FindFaultTest, StandardOutputReadOnlyOnTheResultFileIsNotWrittenTo) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), "a b c\na b\nb c\na c d\n");
  ASSERT_EQ(RunVexmor({"f", "tx.txt", "want.txt", "1", "-s50"}, dir.path()).status, 0);
  WriteFile(dir.File("out.txt"), kOld);
  EXPECT_EQ(RunShell(dir.path(), "\"$V\" f tx.txt out.txt 1 -s50 1<out.txt 2>err"), 0)
      << ReadFile(dir.File("err"));
  EXPECT_EQ(ReadFile(dir.File("out.txt")), ReadFile(dir.File("want.txt")));
  EXPECT_TRUE(HoldsOnly(dir, {"tx.txt", "want.txt", "out.txt", "err"}));
}

// The system follows 40 links in a row: a path at the end of 40 is replaced
// as any link's file, not appended to, and the links stay.
TEST(FindFaultTest, FortyLinksInARowReplaceTheFileAtTheirEnd) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), "a b c\na b\nb c\na c d\n");
  ASSERT_EQ(RunVexmor({"f", "tx.txt", "want.txt", "1", "-s50"}, dir.path()).status, 0);
  WriteFile(dir.File("out.txt"), kOld);
  std::string previous = "out.txt";
  for (int link = 1; link <= 40; ++link) {
    const std::string name = "l" + std::to_string(link);
    ASSERT_EQ(symlink(previous.c_str(), dir.File(name).c_str()), 0);
    previous = name;
  }
  const RunResult run = RunVexmor({"f", "tx.txt", "l40", "1", "-s50"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.File("out.txt")), ReadFile(dir.File("want.txt")));
  struct stat link;
  EXPECT_TRUE(lstat(dir.File("l40").c_str(), &link) == 0 && S_ISLNK(link.st_mode));
  EXPECT_EQ(ListDir(dir.path()).size(), 43u);  // no temporary file left
}

// An interrupt while the result is appended straight to a file: a deleted
// file behind /proc/self/fd is cut back to its old length, and the message
// says it was left as it was; the file that standard output appends to
// cannot be cut back, and the message says it keeps what reached it.
TEST(FindFaultTest, InterruptedAppendSaysWhatTheFileHolds) {
  TempDir dir;
  std::string line;
  for (int i = 0; i < 40; ++i) line += "all" + std::to_string(i) + " ";
  WriteFile(dir.File("tx.txt"), line + "\n");
  const struct {
    const char* result;
    const char* output;
    const char* message;
    bool cut_back;
  } cases[] = {
      {"/proc/self/fd/3", "/dev/null", "finding interrupted; '/proc/self/fd/3' left as it was",
       true},
      {"out.txt", "out.txt", "finding interrupted; the result file 'out.txt' keeps what reached it",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const int status = RunShell(dir.path(), std::string(R"sh(
      exec 3>gone.txt; echo old >&3; rm gone.txt; echo old >out.txt; ulimit -f 1000000
      result=)sh") + c.result + R"sh(
      "$V" f tx.txt "$result" 1 -j1 >>)sh" + c.output +
                                                R"sh( 2>err & pid=$!
      n=0
      while [ "$(stat -L -c %s "$result")" -le 4 ] && [ $n -lt 3000 ]; do
        sleep 0.01; n=$((n + 1))
      done
      kill -TERM $pid; wait $pid; s=$?
      stat -L -c %s "$result" >size; head -c 4 "$result" >start
      exit $s)sh");
    EXPECT_EQ(status, 130) << ReadFile(dir.File("err"));
    EXPECT_TRUE(HasErrorLine(ReadFile(dir.File("err")), c.message)) << ReadFile(dir.File("err"));
    EXPECT_EQ(ReadFile(dir.File("size")) == "4\n", c.cut_back) << ReadFile(dir.File("size"));
    if (!c.cut_back) {
      EXPECT_EQ(ReadFile(dir.File("start")), "old\n");
    }
  }
}

// No temporary file can be made beside the result file.
TEST(FindFaultTest, ResultDirectoryThatTakesNoFileFails) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), "a b\n");
  const RunResult run = RunVexmor({"f", "tx.txt", "gone/out.txt", "-s1"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasErrorLine(run.err, "can't write the result file 'gone/out.txt'")) << run.err;
  EXPECT_TRUE(HoldsOnly(dir, {"tx.txt"}));
}

// The appearance file is held whole: one that never ends (a device, a
// huge file) runs out of memory like the mining does, a failure that names
// it and leaves the result file as it was, never an abort. Sanitizers
// reserve more address space than the limit allows.
TEST(FindFaultTest, AnAppearanceFileThatNeverEndsRunsOutOfMemoryCleanly) {
  if (kSanitized) GTEST_SKIP() << "address space limits and the address sanitizer do not mix";
  TempDir dir;
  WriteFile(dir.File("tx.txt"), "a b\n");
  WriteFile(dir.File("out.txt"), kOld);
  const int status = RunShell(dir.path(), R"sh(
    ulimit -v 400000; "$V" f tx.txt out.txt 0 -R /dev/zero 2>err)sh");
  EXPECT_EQ(status, 1) << ReadFile(dir.File("err"));
  EXPECT_TRUE(HasErrorLine(ReadFile(dir.File("err")),
                           "finding ran out of memory; 'out.txt' left as it was"))
      << ReadFile(dir.File("err"));
  EXPECT_EQ(ReadFile(dir.File("out.txt")), kOld);
  EXPECT_TRUE(HoldsOnly(dir, {"tx.txt", "out.txt", "err"}));
}

// Running out of memory while the file's threads read a block, here as the
// calling thread joins the block before (the base's arrays past 8 MiB),
// fails as any running out of memory does: the threads are joined first.
TEST(FindFaultTest, RunningOutOfMemoryWhileThreadsReadFailsCleanly) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's runtime owns malloc";
  TempDir dir;
  std::string text;
  for (int line = 0; line < 1200000; ++line)
    text += "item" + std::to_string(line % 1000) + " other" + std::to_string(line % 7) + "\n";
  WriteFile(dir.File("tx.txt"), text);
  WriteFile(dir.File("out.txt"), kOld);
  const std::map<std::string, std::string> env = {{"LD_PRELOAD", FAILING_MALLOC_LIBRARY},
                                                  {"VEXMOR_FAIL_MALLOC_FROM", "8388608"}};
  const RunResult run = RunVexmor({"f", "tx.txt", "out.txt", "1", "-j2"}, dir.path(), env);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(HasErrorLine(run.err, "finding ran out of memory; 'out.txt' left as it was"))
      << run.err;
  EXPECT_EQ(ReadFile(dir.File("out.txt")), kOld);
  // Without the refusal the same file is mined.
  ASSERT_EQ(RunVexmor({"f", "tx.txt", "out.txt", "1", "-j2"}, dir.path()).status, 0);
}

// A reading thread that runs out of memory itself (its piece's item table
// growing, under `ulimit -v` as a shell sets it) fails the run as the
// calling thread's running out does, where it ended the process. Not for
// sanitized builds, whose runtime owns malloc and the address space.
TEST(FindFaultTest, RunningOutOfMemoryOnAReadingThreadFailsCleanly) {
  if (kSanitized) GTEST_SKIP() << "address space limits and the address sanitizer do not mix";
  TempDir dir;
  std::string text;
  for (int line = 0; line < 700000; ++line)
    text += "u" + std::to_string(line) + " v" + std::to_string(line) + "\n";
  WriteFile(dir.File("tx.txt"), text);
  WriteFile(dir.File("out.txt"), kOld);
  const int status = RunShell(dir.path(), R"sh(
    ulimit -v 200000; "$V" f tx.txt out.txt 1 -j4 2>err)sh");
  EXPECT_EQ(status, 1) << ReadFile(dir.File("err"));
  EXPECT_TRUE(HasErrorLine(ReadFile(dir.File("err")),
                           "finding ran out of memory; 'out.txt' left as it was"))
      << ReadFile(dir.File("err"));
  EXPECT_EQ(ReadFile(dir.File("out.txt")), kOld);
  EXPECT_TRUE(HoldsOnly(dir, {"tx.txt", "out.txt", "err"}));
  // Only a reading thread's memory runs out: the line of 1.6 million
  // tokens, which it splits, takes 16 MiB, and nothing else does. The
  // transactions it has lost must not be mined.
  std::string line = "a";
  for (int i = 1; i < 1600000; ++i) line += " a";
  text = line + " b\n";
  for (int i = 0; i < 1000; ++i) text += "a b\nc d\n";
  WriteFile(dir.File("tx.txt"), text);
  const std::map<std::string, std::string> env = {{"LD_PRELOAD", FAILING_MALLOC_LIBRARY},
                                                  {"VEXMOR_FAIL_MALLOC_FROM", "16777216"}};
  const RunResult run = RunVexmor({"f", "tx.txt", "out.txt", "1", "-j2"}, dir.path(), env);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(HasErrorLine(run.err, "finding ran out of memory; 'out.txt' left as it was"))
      << run.err;
  EXPECT_EQ(ReadFile(dir.File("out.txt")), kOld);
}

// Threads that cannot be started (every third pthread_create fails, as
// under ulimit -u) leave their pieces to the calling thread, block after
// block: the file is read whole and once, as one thread reads it.
TEST(FindFaultTest, ThreadsThatCannotStartLeaveTheirPiecesToTheCallingThread) {
  TempDir dir;
  std::string text;
  for (int line = 0; line < 1500000; ++line)
    text += "item" + std::to_string(line % 1000) + " other" + std::to_string(line % 7) + " x" +
            std::to_string(line % 13) + "\n";
  ASSERT_GT(text.size(), 24u << 20);  // three blocks of four 2 MiB pieces
  WriteFile(dir.File("tx.txt"), text);
  const RunResult one = RunVexmor({"f", "tx.txt", "one.txt", "1", "-s1", "-j1"}, dir.path());
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("in 1500000 transactions"), std::string::npos) << one.out;
  for (const char* every : {"2", "3"}) {
    std::map<std::string, std::string> env = Preloading(FAILING_THREADS_LIBRARY);
    env["VEXMOR_FAIL_THREAD_EVERY"] = every;
    const RunResult run = RunVexmor({"f", "tx.txt", "out.txt", "1", "-s1", "-j4"}, dir.path(), env);
    ASSERT_EQ(run.status, 0) << every << run.err;
    EXPECT_EQ(run.out, one.out) << every;
    EXPECT_TRUE(ReadFile(dir.File("out.txt")) == ReadFile(dir.File("one.txt"))) << every;
  }
}

TEST(FindFaultTest, MissingInputFails) {
  TempDir dir;
  WriteFile(dir.File("out.txt"), kOld);
  for (const char* input : {"missing.txt", "."}) {
    const RunResult run = RunVexmor({"f", input, "out.txt", "1"}, dir.path());
    EXPECT_EQ(run.status, 1) << input;
    EXPECT_TRUE(HasErrorLine(run.err, "can't ")) << run.err;
    EXPECT_EQ(ReadFile(dir.File("out.txt")), kOld);
    EXPECT_TRUE(HoldsOnly(dir, {"out.txt"}));
  }
}

// Arguments swapped: the result would replace the capture.
TEST(FindFaultTest, DatabaseAsResultFileIsRefused) {
  TempDir dir;
  MakeCapture(dir.File("capture.db"));
  WriteFile(dir.File("tx.txt"), "a b\n");
  const std::string before = ReadFile(dir.File("capture.db"));
  const RunResult run = RunVexmor({"f", "tx.txt", "capture.db", "-s1"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasErrorLine(run.err, "result file 'capture.db' is an SQLite 2 database")) << run.err;
  EXPECT_EQ(ReadFile(dir.File("capture.db")), before);
}

TEST(FindFaultTest, WrongOptionsAreRefusedBeforeAnything) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), "a b\n");
  const std::vector<std::vector<std::string>> wrong = {
      {"2"},   {"-s"}, {"-s101"},   {"-sx"},      {"-c101"}, {"-c-1"}, {"-m2", "-n1"}, {"-n1.5"},
      {"-j0"}, {"-q"}, {"1", "-r"}, {"0", "-tc"}, {"-tx"},   {"s20"},  {"-o1"},        {"-s5x"},
  };
  for (const auto& options : wrong) {
    std::vector<std::string> args = {"f", "tx.txt", "out.txt"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = RunVexmor(args, dir.path());
    EXPECT_EQ(run.status, 255) << options[0];
    EXPECT_NE(run.err.find("Error: "), std::string::npos) << options[0];
    EXPECT_FALSE(FileExists(dir.File("out.txt"))) << options[0];
  }
}

}  // namespace

}  // namespace vexmor
