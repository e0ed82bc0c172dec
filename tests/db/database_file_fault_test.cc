// Paths that a command must not open as it was asked to, and temporary
// directories that cannot be used: each is refused with exit status 1, one
// error line naming the file or directory, and every file left as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "test_util.h"

namespace vexmor {

namespace {

using Snapshot = std::map<std::string, std::string>;

class DatabaseFileFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeCapture(capture_);
    Sql(capture_,
        "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
        "INSERT INTO Elements VALUES(1, 1, 'v');");
    Sql(dir_.File("mining.db"),
        "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol, "
        "Field); INSERT INTO Field_Type VALUES(1, 'IP', 'proto');");
    WriteFile(dir_.File("v3.db"), std::string("SQLite format 3\0", 16) + std::string(200, 0));
    WriteFile(dir_.File("rules.txt"), "IP.proto:6 <- IP.proto:1 (1%, 2%)\n");
    WriteFile(dir_.File("tx.txt"), "earlier\n");
  }

  // Every file of the directory with its bytes.
  Snapshot Files() const {
    Snapshot files;
    for (const std::string& name : ListDir(dir_.path())) files[name] = ReadFile(dir_.File(name));
    return files;
  }

  TempDir dir_;
  std::string capture_ = dir_.File("capture.db");
};

// The only line on standard error is the one error line expected.
void ExpectOnlyError(const RunResult& run, const std::string& message) {
  EXPECT_EQ(run.status, 1) << message;
  EXPECT_TRUE(HasErrorLine(run.err, message)) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(DatabaseFileFaultTest, MixedUpPathsAreRefusedAndLeftAsTheyWere) {
  // A catalogue alone, without transactions: only its identity shows that
  // it is the capture itself.
  Sql(dir_.File("catalogue.db"),
      "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol, "
      "Field);");
  ASSERT_EQ(link(dir_.File("catalogue.db").c_str(), dir_.File("hard.db").c_str()), 0);
  ASSERT_EQ(symlink("capture.db", dir_.File("link.db").c_str()), 0);
  // Out of the snapshot's way: reading a FIFO waits for a writer.
  ASSERT_EQ(mkdir(dir_.File("sub").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(dir_.File("sub/fifo").c_str(), 0600), 0);
  // A capture under another case of its table's name, or as a view; an
  // empty capture; a database whose schema pages are cut off, which the
  // engine refuses without a message of its own.
  Sql(dir_.File("upper.db"), "CREATE TABLE Transactions(ID);");
  Sql(dir_.File("view.db"), "CREATE TABLE t(ID); CREATE VIEW transactions AS SELECT * FROM t;");
  WriteFile(dir_.File("empty.db"), "");
  std::string schema;
  for (int i = 0; i < 20; ++i)
    schema += "CREATE TABLE t" + std::to_string(i) + "(a_rather_long_column_name_" +
              std::to_string(i) + ", another_long_column_name_" + std::to_string(i) + ");";
  Sql(dir_.File("whole.db"), schema);
  WriteFile(dir_.File("cut.db"), ReadFile(dir_.File("whole.db")).substr(0, 2048));
  const std::string memory_tail =
      "is the engine's in-memory database, which keeps nothing; to use a file of "
      "that name, give it as './:memory:'";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"e", "capture.db", "mining.db"},
       "transaction file 'mining.db' is an SQLite 2 database; left unchanged"},
      {{"e", "capture.db", "v3.db"},
       "transaction file 'v3.db' is an SQLite 3 database; left unchanged"},
      {{"e", "capture.db", "capture.db"},
       "transaction file 'capture.db' is the capture database 'capture.db' itself; left "
       "unchanged"},
      {{"e", "link.db", "capture.db"},
       "transaction file 'capture.db' is the capture database 'link.db' itself; left "
       "unchanged"},
      {{"c", "mining.db", "capture.db"},
       "mining database 'capture.db' is a capture database (it holds a transactions "
       "table); left unchanged"},
      {{"c", "capture.db", "link.db"},
       "mining database 'link.db' is the capture database 'capture.db' itself; left "
       "unchanged"},
      {{"c", "catalogue.db", "hard.db"},
       "mining database 'hard.db' is the capture database 'catalogue.db' itself; left "
       "unchanged"},
      {{"s", "rules.txt", "capture.db", "0"},
       "mining database 'capture.db' is a capture database (it holds a transactions "
       "table); left unchanged"},
      {{"s", "rules.txt", "capture.db", "1"}, "mining database 'capture.db' is a capture database"},
      {{"m", "capture.db", "capture.db"},
       "mining database 'capture.db' is a capture database (it holds a transactions "
       "table); left unchanged"},
      {{"m", "capture.db", ""}, "mining database path '' names no file"},
      {{"m", "capture.db", ":memory:"}, "mining database ':memory:' " + memory_tail},
      {{"s", "rules.txt", "sub/fifo", "0"},
       "mining database 'sub/fifo' is not an SQLite 2 database; left unchanged"},
      {{"s", "rules.txt", "", "0"}, "mining database path '' names no file"},
      {{"c", "capture.db", ""}, "mining database path '' names no file"},
      {{"c", "", "mining.db"}, "capture database path '' names no file"},
      {{"e", "", "tx.txt"}, "capture database path '' names no file"},
      {{"s", "rules.txt", ":memory:", "0"}, "mining database ':memory:' " + memory_tail},
      {{"c", "capture.db", ":memory:"}, "mining database ':memory:' " + memory_tail},
      {{"e", ":memory:", "tx.txt"}, "capture database ':memory:' " + memory_tail},
      {{"c", "capture.db", "tx.txt/mining.db"},
       "can't open mining database 'tx.txt/mining.db' (error 20: not a directory)"},
      {{"s", "rules.txt", "upper.db", "0"},
       "mining database 'upper.db' is a capture database (it holds a transactions table); "
       "left unchanged"},
      {{"c", "capture.db", "view.db"},
       "mining database 'view.db' is a capture database (it holds a transactions table); "
       "left unchanged"},
      {{"c", "empty.db", "mining.db"},
       "capture database 'empty.db' is empty, not an SQLite 2 database"},
      {{"m", "capture.db", "cut.db"},
       "can't open mining database 'cut.db': the engine cannot read it (a damaged "
       "database?)"},
  };
  const Snapshot before = Files();
  for (const auto& c : cases) {
    const RunResult run = RunVexmor(c.args, dir_.path());
    ExpectOnlyError(run, c.message);
    EXPECT_EQ(run.out.find("merged"), std::string::npos) << run.out;
    EXPECT_EQ(Files(), before) << c.message;
  }
}

// A mining database path that is a symbolic link to nothing: the engine
// creates the file it points to, and a failed command removes that file,
// not the link.
TEST_F(DatabaseFileFaultTest, FailedCommandKeepsADanglingLinkAndRemovesItsTarget) {
  ASSERT_EQ(symlink("target.db", dir_.File("dangling.db").c_str()), 0);
  const RunResult run = RunVexmor({"s", "rules.txt", "dangling.db", "1"}, dir_.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasErrorLine(run.err, "'rules.txt' holds rules, not itemsets: use format 0"))
      << run.err;
  struct stat link_info;
  EXPECT_EQ(lstat(dir_.File("dangling.db").c_str(), &link_info), 0);
  EXPECT_FALSE(FileExists(dir_.File("target.db")));
}

// Standard output sent to the mining database that c creates: the status
// lines go to standard error, and none is written over the new database.
TEST_F(DatabaseFileFaultTest, StatusLinesStayOutOfTheMiningDatabase) {
  const std::string mining = dir_.File("new.db");
  const std::string err = dir_.File("err.txt");
  EXPECT_EQ(WaitForExit(StartVexmor({"c", "capture.db", "new.db"}, dir_.path(), {}, mining, err)),
            0)
      << ReadFile(err);
  EXPECT_EQ(Rows(mining, "SELECT count(*) FROM Field_Type;"), Rowset{"7"});
  EXPECT_EQ(ReadFile(err),
            "Merging Field-Type tables...\nTables Field_Type merged in destination database\n");
}

// The temporary directory is the first non-empty of TMPDIR, TMP and TEMP;
// one that cannot be used stops every command before it writes anything,
// instead of the engine's temporary files going elsewhere.
TEST_F(DatabaseFileFaultTest, UnusableTemporaryDirectoryIsAnError) {
  const std::string usable = dir_.File("tmp");
  ASSERT_EQ(mkdir(usable.c_str(), 0700), 0);
  // Longer than the engine's buffer for a temporary file name takes.
  std::string deep = usable + "/" + std::string(100, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  deep += "/" + std::string(100, 'e');
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  // One byte over the longest path the engine takes, and the longest.
  const std::string over = usable + "/" + std::string(177 - usable.size() - 1, 'o');
  ASSERT_EQ(mkdir(over.c_str(), 0700), 0);
  const std::string longest = over.substr(0, 176);
  ASSERT_EQ(mkdir(longest.c_str(), 0700), 0);
  const std::string absent = dir_.File("absent");
  const std::string file = dir_.File("rules.txt");
  const struct {
    std::map<std::string, std::string> env;
    std::string message;
  } cases[] = {
      {{{"TMPDIR", absent}},
       "can't use temporary directory '" + absent +
           "' named by TMPDIR (error 2: no such file or directory)"},
      {{{"TMPDIR", ""}, {"TMP", file}, {"TEMP", usable}},
       "can't use temporary directory '" + file + "' named by TMP (error 20: not a directory)"},
      {{{"TMPDIR", ""}, {"TMP", ""}, {"TEMP", file}},
       "can't use temporary directory '" + file + "' named by TEMP (error 20: not a directory)"},
      {{{"TMPDIR", deep}},
       "can't use temporary directory '" + deep +
           "': its path is longer than the 176 bytes the engine takes"},
      {{{"TMPDIR", over}},
       "can't use temporary directory '" + over +
           "': its path is longer than the 176 bytes the engine takes"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"s", "rules.txt", "mining.db", "0"},
      {"s", "rules.txt", "new.db", "0"},
      {"c", "capture.db", "new.db"},
      {"e", "capture.db", "tx.txt"},
  };
  const Snapshot before = Files();
  for (const auto& c : cases) {
    for (const auto& args : commands) {
      const RunResult run = RunVexmor(args, dir_.path(), c.env);
      ExpectOnlyError(run, c.message);
      EXPECT_EQ(Files(), before) << c.message;
    }
  }
  EXPECT_TRUE(ListDir(deep).empty());

  // TMPDIR comes first, then TMP: a usable one ahead of an unusable one.
  for (const auto& env : std::vector<std::map<std::string, std::string>>{
           {{"TMPDIR", usable}, {"TMP", file}},
           {{"TMPDIR", ""}, {"TMP", usable}, {"TEMP", file}},
           {{"TMPDIR", longest}}}) {
    const RunResult run = RunVexmor({"s", "rules.txt", "mining.db", "0"}, dir_.path(), env);
    EXPECT_EQ(run.status, 0) << run.err;
  }
}

// The engine's own temporary files go to the directory the rule names:
// with TMPDIR unset and every open below TMP failing, the export cannot
// run; with the same failures under another directory, it runs.
TEST_F(DatabaseFileFaultTest, EngineTemporaryFilesFollowTheRule) {
  const std::string engine_tmp = dir_.File("engine-tmp");
  ASSERT_EQ(mkdir(engine_tmp.c_str(), 0700), 0);
  auto env = FailingCall("OPEN", "engine-tmp");
  env["TMPDIR"] = "";
  env["TMP"] = engine_tmp;
  std::remove(dir_.File("tx.txt").c_str());
  RunResult run = RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), env);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasErrorLine(run.err, "unable to open a temporary database file")) << run.err;
  EXPECT_FALSE(FileExists(dir_.File("tx.txt")));

  env["TMPDIR"] = dir_.path();
  run = RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), env);
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace

}  // namespace vexmor
