// Command s on inputs that fail or are hostile: it says what went wrong,
// exits non-zero, leaves the mining database as it was and no staging file
// behind; or, for odd but readable input, loads what is a record.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "test_util.h"

namespace vexmor {

namespace {

// The lines of standard error without their clock.
std::vector<std::string> ErrorLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(WithoutClock(line));
  return lines;
}

class ImportFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(tmp_.c_str(), 0700), 0);
    MakeMining(mining_);
    Sql(mining_,
        "CREATE TABLE Rules (ID, Head, Value, Support, Confidence, Elements);"
        "INSERT INTO Rules VALUES(1, 1, '80', '1', '2', 0);");
    WriteFile(dir_.File("rules.txt"), "TCP.port:80 <- TCP.port:1 (1%, 2%)\n");
  }

  RunResult Store(const std::string& results, const std::string& db,
                  const std::map<std::string, std::string>& env = {},
                  const std::string& format = "0") {
    auto vars = env;
    vars.emplace("TMPDIR", tmp_);
    return RunVexmor({"s", results, db, format}, dir_.path(), vars);
  }

  // The mining database's whole content, to show it did not change.
  Rowset Content() {
    Rowset rows = Rows(mining_, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
    for (const std::string& row : Rows(mining_, "SELECT * FROM Rules")) rows.push_back(row);
    return rows;
  }

  TempDir dir_;
  std::string mining_ = dir_.File("mining.db");
  std::string tmp_ = dir_.File("tmp");
};

TEST_F(ImportFaultTest, MissingResultFileTouchesNoDatabase) {
  const Rowset before = Content();
  RunResult run = Store("missing.txt", "mining.db");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasErrorLine(run.err, "can't open file 'missing.txt' (error 2: no such file"))
      << run.err;
  EXPECT_EQ(Content(), before);
  run = Store("missing.txt", "new.db");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir_.File("new.db")));

  ASSERT_EQ(mkdir(dir_.File("adir").c_str(), 0755), 0);
  run = Store("adir", "mining.db");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasErrorLine(run.err, "can't read from file descriptor")) << run.err;
  EXPECT_EQ(ErrorLines(run.err).back(), "Error: reading 'adir' failed; 'mining.db' left as it was");
  EXPECT_EQ(Content(), before);
  EXPECT_TRUE(ListDir(tmp_).empty());
}

TEST_F(ImportFaultTest, UnusableMiningDatabases) {
  WriteFile(dir_.File("random.db"), std::string(5000, '\x17'));
  for (const char* db : {"random.db", "no/such/dir/m.db"}) {
    const RunResult run = Store("rules.txt", db);
    EXPECT_EQ(run.status, 1) << db;
    EXPECT_TRUE(HasErrorLine(run.err, db)) << run.err;
    EXPECT_TRUE(ListDir(tmp_).empty());
  }
}

// Swapped arguments or a text file as the mining database: refused, the
// file left as it was.
TEST_F(ImportFaultTest, FilesThatAreNotDatabasesAreLeftAsTheyWere) {
  const std::string sets = "TCP.port:80  (20.6%)\n";
  WriteFile(dir_.File("sets.txt"), sets);
  WriteFile(dir_.File("notes.txt"), "notes\n");
  for (const auto& [results, db] :
       {std::pair{"mining.db", "sets.txt"}, std::pair{"sets.txt", "notes.txt"}}) {
    const RunResult run = Store(results, db);
    EXPECT_EQ(run.status, 1) << db;
    EXPECT_TRUE(HasErrorLine(
        run.err, std::string("mining database '") + db + "' is not an SQLite 2 database"))
        << run.err;
  }
  EXPECT_EQ(ReadFile(dir_.File("sets.txt")), sets);
  EXPECT_EQ(ReadFile(dir_.File("notes.txt")), "notes\n");
  EXPECT_TRUE(ListDir(tmp_).empty());
}

TEST_F(ImportFaultTest, LockedMiningDatabaseIsLeftAsItWas) {
  const Rowset before = Content();
  {
    DatabaseLocker locker(mining_);
    const RunResult run = Store("rules.txt", "mining.db");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasErrorLine(run.err,
                             "can't read mining database 'mining.db': database is "
                             "locked"))
        << run.err;
  }
  EXPECT_EQ(Content(), before);
  EXPECT_TRUE(ListDir(tmp_).empty());
}

TEST_F(ImportFaultTest, NoTemporaryDirectoryLeavesTheDatabaseAsItWas) {
  const Rowset before = Content();
  const RunResult run = Store("rules.txt", "mining.db", {{"TMPDIR", dir_.File("absent")}});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasErrorLine(run.err, "can't use temporary directory '" + dir_.File("absent") +
                                        "' named by TMPDIR (error 2:"))
      << run.err;
  EXPECT_EQ(Content(), before);
}

TEST_F(ImportFaultTest, MissingCatalogueWarnsAndLoadsWithIdZero) {
  Sql(mining_, "DROP TABLE Field_Type;");
  const RunResult run = Store("rules.txt", "mining.db");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasWarningLine(run.err, "has no Field_Type table")) << run.err;
  EXPECT_EQ(Rows(mining_, "SELECT * FROM Rules WHERE ID = 2"), Rowset{"2|0|80|1|2|1"});
}

// SIGINT during the line loop and during the bulk load: either way the
// import stops, rolls back and removes its staging files. The engine learns
// of the signal only by polling, so the second case fails without it.
TEST_F(ImportFaultTest, InterruptedImportLeavesNothingBehind) {
  std::string lines;
  for (int i = 0; i < 1500000; ++i)
    lines += "TCP.port:" + std::to_string(i) + " <- TCP.port:1 TCP.port:2 (1%, 2%)\n";
  WriteFile(dir_.File("big.txt"), lines);
  const Rowset before = Content();
  // The line loop begins once the staging files are made.
  for (const char* under_way : {"Transforming...\n", "Copying elements...\n"}) {
    Pipe out;
    const std::string err_path = dir_.File("err.txt");
    const int pid = StartVexmor({"s", "big.txt", "mining.db", "0"}, dir_.path(), {{"TMPDIR", tmp_}},
                                out.WritePath(), err_path);
    out.CloseWrite();
    std::string seen;
    EXPECT_TRUE(WaitForText(out.read_fd(), under_way, &seen)) << seen;
    // Both staging files are there; during the load the engine may hold a
    // temporary file of its own beside them.
    int staging_files = 0;
    for (const std::string& name : ListDir(tmp_)) {
      if (name.rfind("elem", 0) == 0 || name.rfind("rul", 0) == 0) ++staging_files;
    }
    EXPECT_EQ(staging_files, 2);
    kill(pid, SIGINT);
    EXPECT_EQ(WaitForExit(pid), 130) << seen + ReadUpTo(out.read_fd());
    // One line says that the import stopped; the statement the signal cut
    // short is not a failure of its own.
    const std::string err = ReadFile(err_path);
    EXPECT_TRUE(HasErrorLine(err,
                             "import of 'big.txt' interrupted; 'mining.db' "
                             "left as it was"))
        << err;
    EXPECT_EQ(err.find("failed"), std::string::npos) << err;
    EXPECT_TRUE(ListDir(tmp_).empty());
    EXPECT_EQ(Content(), before);
  }
}

// Staging rows that cannot be stored: a file-size limit stops their write,
// a close that reports an error stops the load. Both roll back, and the
// last line names the staging directory.
TEST_F(ImportFaultTest, StagingFileFailuresRollBack) {
  std::string lines;
  for (int i = 0; i < 20000; ++i)
    lines += "TCP.port:" + std::to_string(i) + " <- TCP.port:1 TCP.port:2 (1%, 2%)\n";
  WriteFile(dir_.File("many.txt"), lines);
  const Rowset before = Content();
  const struct {
    std::map<std::string, std::string> env;
    long file_size_limit;
    std::string message;
  } cases[] = {
      {{}, 200000, "(error 27: file too large)"},
      {FailingCall("CLOSE", "/elem"), -1, "can't close '" + tmp_ + "/elem"},
  };
  for (const auto& c : cases) {
    auto env = c.env;
    env.emplace("TMPDIR", tmp_);
    const RunResult run =
        RunVexmor({"s", "many.txt", "mining.db", "0"}, dir_.path(), env, c.file_size_limit);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_TRUE(HasErrorLine(run.err, c.message)) << run.err;
    EXPECT_EQ(ErrorLines(run.err).back(), "Error: writing the staging files in '" + tmp_ +
                                              "' failed; 'mining.db' left as it was");
    EXPECT_EQ(run.out.find("Copying"), std::string::npos) << run.out;
    EXPECT_TRUE(ListDir(tmp_).empty());
    EXPECT_EQ(Content(), before);
  }
}

// A signal heard at the commit (during the last COPY, too short for the
// engine to poll the flag) stops an import into a new mining database: the
// file the run made is gone again, as after any failure.
TEST_F(ImportFaultTest, SignalAtTheCommitRemovesANewMiningDatabase) {
  const RunResult run = Store("rules.txt", "new.db", TermSignalAt("AT_FOPEN", tmp_ + "/rul"));
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_TRUE(HasErrorLine(run.err, "import of 'rules.txt' interrupted; 'new.db' left as it was"))
      << run.err;
  EXPECT_FALSE(FileExists(dir_.File("new.db")));
  EXPECT_TRUE(ListDir(tmp_).empty());
}

// Both staging files reach the size limit: each reports its own failure
// before the summary.
TEST_F(ImportFaultTest, BothStagingFailuresComeBeforeTheSummary) {
  std::string lines;
  for (int i = 0; i < 20000; ++i)
    lines += "TCP.port:" + std::to_string(i) + " <- TCP.port:1 (1%, 2%)\n";
  WriteFile(dir_.File("many.txt"), lines);
  const RunResult run =
      RunVexmor({"s", "many.txt", "new.db", "0"}, dir_.path(), {{"TMPDIR", tmp_}}, 100000);
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> errors = ErrorLines(run.err);
  ASSERT_EQ(errors.size(), 3u) << run.err;
  for (int i : {0, 1}) {
    EXPECT_EQ(errors[i].rfind("Error: can't write to '" + tmp_ + "/", 0), 0u) << run.err;
    EXPECT_NE(errors[i].find("(error 27: file too large)"), std::string::npos) << run.err;
  }
  EXPECT_EQ(errors[2],
            "Error: writing the staging files in '" + tmp_ + "' failed; 'new.db' left as it was");
  EXPECT_FALSE(FileExists(dir_.File("new.db")));
  EXPECT_TRUE(ListDir(tmp_).empty());
}

// A load statement that fails is reported once, naming the step and the
// database, which stays as it was.
TEST_F(ImportFaultTest, FailedLoadIsReportedOnceNamingTheDatabase) {
  Sql(dir_.File("view.db"), "CREATE VIEW Rules AS SELECT 1 AS ID;");
  const std::string before = ReadFile(dir_.File("view.db"));
  const RunResult run = Store("rules.txt", "view.db");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ErrorLines(run.err),
            std::vector<std::string>{"Error: loading the staging file in 'view.db' failed: "
                                     "cannot modify Rules because it is a view"})
      << run.err;
  EXPECT_EQ(ReadFile(dir_.File("view.db")), before);
  EXPECT_TRUE(ListDir(tmp_).empty());
}

// The file-size limit leaves room for the staging files but not for the
// database's new pages, which the engine writes at COMMIT: the failed
// commit is reported, and the journal puts back what was written.
TEST_F(ImportFaultTest, CommitThatCannotWriteRollsBack) {
  std::string lines;
  for (int i = 0; i < 20000; ++i)
    lines +=
        "TCP.port:" + std::to_string(i) + " <- TCP.port:" + std::to_string(i % 7) + " (1%, 2%)\n";
  WriteFile(dir_.File("many.txt"), lines);
  const Rowset before = Content();
  const RunResult run =
      RunVexmor({"s", "many.txt", "mining.db", "0"}, dir_.path(), {{"TMPDIR", tmp_}}, 2800 * 1024);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ErrorLines(run.err),
            std::vector<std::string>{
                "Error: committing the import in 'mining.db' failed: database is full"})
      << run.err;
  EXPECT_EQ(Content(), before);
  EXPECT_FALSE(FileExists(mining_ + "-journal"));
  EXPECT_TRUE(ListDir(tmp_).empty());
}

TEST_F(ImportFaultTest, HostileResultFiles) {
  WriteFile(dir_.File("random.txt"), RandomBytes(200000, 99));
  RunResult run = Store("random.txt", "mining.db");
  EXPECT_LT(run.status, 2) << run.err;
  EXPECT_TRUE(ListDir(tmp_).empty());

  WriteFile(dir_.File("nul.txt"), std::string("a <- b:\0x (1%, 2%)\nc <- d:e (3%, 4%)\n", 36));
  run = Store("nul.txt", "mining.db");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasWarningLine(run.err,
                             "1 line of 'nul.txt' skipped (line 1): a NUL byte, "
                             "which the database cannot store"))
      << run.err;
  EXPECT_EQ(Rows(mining_, "SELECT Value FROM Elements WHERE Value = 'e'"), Rowset{"e"});
}

// Every line is read to the end of the file. A line that is not a record of
// the format asked for is skipped and keeps its number, each kind reported
// once with its first line numbers; a file with no record of that format at
// all fails and leaves the database as it was.
TEST_F(ImportFaultTest, ResultFilesLoadWhatIsARecordAndSayWhatIsNot) {
  const std::string rules = "SELECT ID, Value, Support, Confidence, Elements FROM Rules";
  const std::string sets = "SELECT ID, Support, Elements FROM Itemsets";
  const struct {
    const char* format;
    std::string text;
    int status;
    Rowset rows;                        // of `rules` or `sets`
    std::vector<std::string> messages;  // standard error, without the clock
  } cases[] = {
      {"0",
       "TCP.port:1 <- TCP.port:2 (1%, 2%)\r\n\nTCP.port:3 <-  (3%, 4%)\r\rTCP.port:5 <- "
       "(5%, 6%)\n  \nTCP.port:7 <- TCP.port:8\t(7%, 8%)\x04TCP.port:8 <- (8%, 9%)",
       0,
       {"1|1|1|2|1", "3|3|3|4|0", "5|5|5|6|0", "8|8|8|9|0"},
       {"Warning: 3 lines of 'in.txt' skipped (lines 2, 4, 6): blank",
        "Warning: 1 line of 'in.txt' skipped (line 7): too few figures at the end for a "
        "rule"}},
      {"1",
       "TCP.port:1 (1%)\r\r\nTCP.port:2 (2%)\r\r\n",
       0,
       {"1|1|1", "3|2|1"},
       {"Warning: 2 lines of 'in.txt' skipped (lines 2, 4): blank"}},
      {"1",
       "\n\n\n\n\n\nTCP.port:1 (1%)\n",
       0,
       {"7|1|1"},
       {"Warning: 6 lines of 'in.txt' skipped (lines 1, 2, 3, 4, 5, ...): blank"}},
      {"1",
       "\n\n\n\n\nTCP.port:1 (1%)\n",
       0,
       {"6|1|1"},
       {"Warning: 5 lines of 'in.txt' skipped (lines 1, 2, 3, 4, 5): blank"}},
      {"0",
       "TCP.port:1 TCP.port:2 TCP.port:3  (23.2, 1.7)\nTCP.port:4 (5.0)\n",
       1,
       {},
       {"Error: 'in.txt' holds itemsets, not rules: use format 1"}},
      {"1",
       "TCP.port:1 <- TCP.port:2  (1.0%, 2.0%)\n",
       1,
       {},
       {"Error: 'in.txt' holds rules, not itemsets: use format 0"}},
      {"0",
       "words only\n",
       1,
       {},
       {"Warning: 1 line of 'in.txt' skipped (line 1): too few figures at the end for a "
        "rule",
        "Error: 'in.txt' holds neither rules nor itemsets"}},
      {"0",
       "TCP.port:1 <-  (1%, 2%)\nTCP.port:2 TCP.port:3 (4%)\nTCP.port:4 <-  (5%, 6%)\n",
       0,
       {"1|1|1|2|0", "3|4|5|6|0"},
       {"Warning: 1 line of 'in.txt' skipped (line 2): itemsets, not rules (format 1 "
        "loads those)"}},
      {"1",
       "TCP.port:1 (1%)\nTCP.port:2 <- TCP.port:3 (4%, 5%)\n",
       0,
       {"1|1|1"},
       {"Warning: 1 line of 'in.txt' skipped (line 2): rules, not itemsets (format 0 "
        "loads those)"}},
      {"0",
       "TCP.port:1 <-  (1%, 2%)\nTCP.port:6 <- TCP.port:64  (50.0%, 9",
       0,
       {"1|1|1|2|0"},
       {"Warning: 1 line of 'in.txt' skipped (line 2): figures cut short (a '(' without "
        "its ')', a ',' at the end, or no ')' on a last line without its line end)"}},
      {"0",
       "TCP.port:1 <-  (1%, 2%)\nTCP.port:6 <- TCP.port:64 50.0%, 9",
       0,
       {"1|1|1|2|0"},
       {"Warning: 1 line of 'in.txt' skipped (line 2): figures cut short (a '(' without "
        "its ')', a ',' at the end, or no ')' on a last line without its line end)"}},
      {"1",
       "TCP.port:1 (1%)\nTCP.port:2 (5",
       0,
       {"1|1|1"},
       {"Warning: 1 line of 'in.txt' skipped (line 2): figures cut short (a '(' without "
        "its ')', a ',' at the end, or no ')' on a last line without its line end)"}},
      {"0",
       "<- TCP.port:1 TCP.port:2 (1%, 2%)\nTCP.port:1 <- TCP.port:2 <- (3%, 4%)\n"
       "TCP.port:5 <-  (5%, 6%)\n",
       0,
       {"3|5|5|6|0"},
       {"Warning: 2 lines of 'in.txt' skipped (lines 1, 2): '<-' out of place (a rule has "
        "it second, an itemset nowhere)"}},
  };
  for (const auto& c : cases) {
    std::remove(mining_.c_str());
    MakeMining(mining_);
    const std::string before = ReadFile(mining_);
    WriteFile(dir_.File("in.txt"), c.text);
    const RunResult run = Store("in.txt", "mining.db", {}, c.format);
    EXPECT_EQ(run.status, c.status) << c.text;
    std::vector<std::string> messages;
    size_t start = 0;
    for (size_t end; (end = run.err.find('\n', start)) != std::string::npos; start = end + 1)
      messages.push_back(WithoutClock(run.err.substr(start, end - start)));
    EXPECT_EQ(messages, c.messages) << c.text;
    if (c.status == 0)
      EXPECT_EQ(Rows(mining_, *c.format == '1' ? sets : rules), c.rows) << c.text;
    else
      EXPECT_EQ(ReadFile(mining_), before) << c.text;
    EXPECT_TRUE(ListDir(tmp_).empty());
  }
}

TEST_F(ImportFaultTest, ThreeMegabyteLineLoadsEveryItem) {
  std::string line = "TCP.port:head <-";
  int items = 0;
  while (line.size() < 3 * 1024 * 1024) {
    line += " TCP.port:v" + std::to_string(items++);
  }
  WriteFile(dir_.File("long.txt"), line + " (1%, 2%)");
  const RunResult run = Store("long.txt", "mining.db");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(mining_, "SELECT Elements FROM Rules WHERE Value = 'head'"),
            Rowset{std::to_string(items)});
  EXPECT_EQ(Rows(mining_, "SELECT count(*) FROM Elements"), Rowset{std::to_string(items)});
}

}  // namespace

}  // namespace vexmor
