// Every way command v can refuse or fail: each ends with one message naming
// the file at fault, the mining database untouched, an existing page as it
// was and no temporary file beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "test_util.h"

namespace vexmor {
namespace {

constexpr char kOldPage[] = "the page of an earlier run";

class ViewFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(page_, kOldPage); }

  // A mining database of `rules` measured rules.
  void MakeRules(int rules) {
    MakeMining(mining_);
    std::string rows;
    for (int id = 1; id <= rules; ++id)
      rows += std::to_string(id) + ";10;5;5;4;40;50;80;1." + std::to_string(id % 97) + ";0.1;2;1\n";
    WriteFile(dir_.File("rows.txt"), rows);
    Sql(mining_,
        "CREATE TABLE Rules (ID, Head, Value, Support, Confidence, Elements);"
        "CREATE TABLE Elements (Rule_ID, Field, Value);"
        "CREATE TABLE Rule_Measures (Rule_ID, Transactions, Body_Count, Head_Count, "
        "Rule_Count, Support, Body_Support, Confidence, Lift, Leverage, Conviction, Agrees);"
        "COPY Rule_Measures FROM '" +
            dir_.File("rows.txt") + "' USING DELIMITERS ';';");
    WriteFile(dir_.File("rows.txt"), "");
  }

  // The names in the test's directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names = ListDir(dir_.path());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  std::string mining_ = dir_.File("mining.db");
  std::string page_ = dir_.File("report.html");
};

// Lines of `err` that report an error.
size_t ErrorLines(const std::string& err) {
  size_t count = 0;
  for (size_t at = err.find(": Error: "); at != std::string::npos;
       at = err.find(": Error: ", at + 1))
    ++count;
  return count;
}

TEST_F(ViewFaultTest, DatabasesThatAreNotMiningDatabasesAreRefused) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    std::string message;
  } cases[] = {
      {"missing", [](const std::string&) {},
       "can't open mining database 'mining.db' (error 2: no such file or directory)"},
      {"text", [](const std::string& path) { WriteFile(path, "Rule 1: TCP.dport:80\n"); },
       "mining database 'mining.db' is not an SQLite 2 database; left unchanged"},
      {"capture", MakeCapture,
       "mining database 'mining.db' is a capture database (it holds a transactions table)"},
      {"other database", [](const std::string& path) { Sql(path, "CREATE TABLE notes (text);"); },
       "'mining.db' has no Field_Type table (run command c first)"},
  };
  for (const auto& c : cases) {
    std::remove(mining_.c_str());
    c.make(mining_);
    const std::string before = FileExists(mining_) ? ReadFile(mining_) : "";
    const RunResult run = RunVexmor({"v", "mining.db", "report.html"}, dir_.path());
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(HasErrorLine(run.err, c.message)) << c.name << ": " << run.err;
    EXPECT_EQ(ErrorLines(run.err), 1u) << c.name << ": " << run.err;
    EXPECT_EQ(ReadFile(page_), kOldPage) << c.name;
    EXPECT_EQ(FileExists(mining_) ? ReadFile(mining_) : "", before) << c.name;
    std::vector<std::string> expected{"mining.db", "report.html"};
    if (!FileExists(mining_)) expected.erase(expected.begin());
    EXPECT_EQ(Names(), expected) << c.name;
  }
}

TEST_F(ViewFaultTest, WrongArgumentsAndADatabaseAsThePageAreRefused) {
  MakeRules(3);
  Sql(dir_.File("other.db"), "CREATE TABLE notes (text);");
  const std::string other = ReadFile(dir_.File("other.db"));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"v", "mining.db", "report.html", "10", "x"},
       255,
       "too many arguments: 'x' follows the last one that command v takes"},
      {{"v", "mining.db", "report.html", "ten"},
       1,
       "the limit must be a whole number from 0 to 10000000, not 'ten'"},
      {{"v", "mining.db", "report.html", "-1"}, 1, "the limit must be a whole number"},
      {{"v", "mining.db", "other.db"}, 1, "page 'other.db' is an SQLite 2 database"},
      {{"v", "mining.db", "./mining.db"}, 1, "page './mining.db' is the mining database"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunVexmor(c.args, dir_.path());
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_TRUE(HasErrorLine(run.err, c.message)) << run.err;
    EXPECT_EQ(ReadFile(page_), kOldPage);
    EXPECT_EQ(ReadFile(dir_.File("other.db")), other);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"mining.db", "other.db", "report.html", "rows.txt"}));
  }
}

// A page that cannot be written whole (a file-size limit cuts it off, its
// directory is missing) leaves nothing, and the earlier page as it was.
TEST_F(ViewFaultTest, PageThatCannotBeWrittenLeavesTheOldOne) {
  MakeRules(2000);
  const RunResult cut = RunVexmor({"v", "mining.db", "report.html"}, dir_.path(), {}, 50000);
  EXPECT_EQ(cut.status, 1);
  EXPECT_TRUE(HasErrorLine(cut.err, "can't write to './.report.html.")) << cut.err;
  EXPECT_TRUE(HasErrorLine(cut.err, "writing the page 'report.html' failed")) << cut.err;
  EXPECT_EQ(ReadFile(page_), kOldPage);
  EXPECT_EQ(Names(), (std::vector<std::string>{"mining.db", "report.html", "rows.txt"}));

  const RunResult missing = RunVexmor({"v", "mining.db", "gone/report.html"}, dir_.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(HasErrorLine(missing.err, "can't write the page 'gone/report.html' in 'gone/'"))
      << missing.err;
}

// What is not a regular file at the page path is never replaced: a link to
// a directory is refused as the directory, and standard output appended to
// the mining database does not write the status lines into it.
TEST_F(ViewFaultTest, NeitherTheDatabaseNorWhatThePagePathNamesIsReplaced) {
  MakeRules(3);
  const std::string before = ReadFile(mining_);
  ASSERT_EQ(mkdir(dir_.File("pages").c_str(), 0755), 0);
  ASSERT_EQ(symlink("pages", dir_.File("link").c_str()), 0);
  const RunResult link = RunVexmor({"v", "mining.db", "link"}, dir_.path());
  EXPECT_EQ(link.status, 1);
  EXPECT_TRUE(HasErrorLine(link.err, "'link'")) << link.err;
  struct stat info;
  ASSERT_EQ(lstat(dir_.File("link").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // Rules without itemsets are no reason for the warning of an empty page.
  const RunResult rules_only = RunVexmor({"v", "mining.db", "report.html"}, dir_.path());
  EXPECT_EQ(rules_only.status, 0);
  EXPECT_EQ(rules_only.err.find("Warning"), std::string::npos) << rules_only.err;

  const std::string appended = "cd '" + dir_.path() +
                               "' && '" VEXMOR_BINARY
                               "' v mining.db report.html >> mining.db 2>/dev/null";
  EXPECT_EQ(std::system(appended.c_str()), 0);
  EXPECT_EQ(ReadFile(mining_), before);
}

// Stopped while its status line waits for a reader that does not read, by
// each of the signals: exit 130, the old page kept, no temporary file.
TEST_F(ViewFaultTest, InterruptLeavesTheOldPage) {
  MakeRules(100);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    StalledPipe out(std::string("Writing the page...\n").size() + 3);
    const std::string err = dir_.File("err");
    const int pid =
        StartVexmor({"v", "mining.db", "report.html"}, dir_.path(), {}, out.WritePath(), err);
    out.CloseWrite();
    EXPECT_TRUE(BlockedWritingStandardOutput(pid)) << ReadFile(err);
    kill(pid, signal);
    EXPECT_EQ(WaitForExitWithin(pid, 60), 130) << signal;
    EXPECT_TRUE(
        HasErrorLine(ReadFile(err), "writing the page interrupted; 'report.html' left as it was"))
        << ReadFile(err);
    EXPECT_EQ(ReadFile(page_), kOldPage);
    std::remove(err.c_str());
    EXPECT_EQ(Names(), (std::vector<std::string>{"mining.db", "report.html", "rows.txt"}));
  }
}

}  // namespace
}  // namespace vexmor
