// Command m refusing its arguments, failing and interrupted: the mining
// database stays as it was, byte for byte.
#include <signal.h>

#include <gtest/gtest.h>

#include "base/interrupt.h"
#include "db/staging_file.h"
#include "measure/example_rows.h"
#include "test_util.h"

namespace vexmor {

namespace {

class MeasureFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeCapture(capture_);
    Sql(capture_,
        "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
        "INSERT INTO Elements VALUES(1, 1, '6');");
    ASSERT_EQ(RunVexmor({"c", "capture.db", "mining.db"}, dir_.path()).status, 0);
    ASSERT_EQ(RunVexmor({"c", "capture.db", "catalogue.db"}, dir_.path()).status, 0);
    WriteFile(dir_.File("rules.txt"), "IP.proto:6 <-  (100.0%, 100.0%)\n");
    ASSERT_EQ(RunVexmor({"s", "rules.txt", "mining.db", "0"}, dir_.path()).status, 0);
    ASSERT_EQ(RunVexmor({"m", "capture.db", "mining.db"}, dir_.path()).status, 0);
  }

  TempDir dir_;
  std::string capture_ = dir_.File("capture.db");
  std::string mining_ = dir_.File("mining.db");
};

TEST_F(MeasureFaultTest, RefusalsLeaveTheMiningDatabaseAsItWas) {
  Sql(dir_.File("no_catalogue.db"), "CREATE TABLE Rules (ID, Head, Value);");
  WriteFile(dir_.File("notes.txt"), "not a database\n");
  WriteFile(dir_.File("no_bodies.db"), ReadFile(mining_));
  Sql(dir_.File("no_bodies.db"), "DROP TABLE Elements;");
  // Statements of the write transaction that fail: each is reported naming
  // the step and the file.
  WriteFile(dir_.File("view_measures.db"), ReadFile(mining_));
  Sql(dir_.File("view_measures.db"),
      "DROP TABLE Rule_Measures; CREATE VIEW Rule_Measures AS SELECT 1;");
  WriteFile(dir_.File("index_taken.db"), ReadFile(mining_));
  Sql(dir_.File("index_taken.db"),
      "DROP INDEX Rule_Measures_ID; CREATE TABLE Rule_Measures_ID(x);");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"capture.db", "mining.db", "x"},
       "the number of examples must be a whole number from 0 to 1000000, not 'x'"},
      {{"capture.db", "mining.db", "-1"}, "not '-1'"},
      {{"capture.db", "mining.db", "1000001"}, "not '1000001'"},
      {{"missing.db", "mining.db"}, "can't open capture database 'missing.db'"},
      {{"mining.db", "mining.db"}, "can't read the transactions of 'mining.db'"},
      {{"capture.db", "catalogue.db"},
       "'catalogue.db' holds neither rules nor itemsets (run command s first)"},
      {{"capture.db", "no_catalogue.db"},
       "'no_catalogue.db' has no Field_Type table (run command c first)"},
      {{"capture.db", "no_bodies.db"}, "'no_bodies.db' has a Rules table but no Elements table"},
      {{"capture.db", "notes.txt"}, "mining database 'notes.txt' is not an SQLite 2 database"},
      {{"capture.db", "new.db"}, "can't open mining database 'new.db'"},
      {{"capture.db", "view_measures.db"},
       "dropping the earlier measures in 'view_measures.db' failed: use DROP VIEW to "
       "delete view Rule_Measures"},
      {{"capture.db", "index_taken.db"},
       "CREATE INDEX Rule_Measures_ID ON Rule_Measures (Rule_ID); in 'index_taken.db' "
       "failed: there is already a table named Rule_Measures_ID"},
  };
  for (const auto& c : cases) {
    const std::string target = dir_.File(c.args[1]);
    const bool existed = FileExists(target);
    const std::string before = existed ? ReadFile(target) : "";
    std::vector<std::string> args = {"m"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RunVexmor(args, dir_.path());
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_TRUE(HasErrorLine(run.err, c.message)) << run.err;
    EXPECT_EQ(FileExists(target), existed) << c.message;
    EXPECT_EQ(existed ? ReadFile(target) : "", before) << c.message;
  }
  // Both files are opened before any rule is read.
  const RunResult missing = RunVexmor({"m", "missing.db", "mining.db"}, dir_.path());
  EXPECT_EQ(missing.out.find("Reading rules"), std::string::npos) << missing.out;
}

// The examples found go to a spill file as the count finds them; a spill
// file that cannot grow fails the run cleanly: the failure, then the
// database left as it was, and no line about a bare descriptor.
TEST_F(MeasureFaultTest, FullSpillFileFailsTheRun) {
  std::string sql = "BEGIN;";
  for (int id = 2; id <= 3000; ++id)
    sql += "INSERT INTO transactions VALUES(" + std::to_string(id) +
           ", 0, 0, 0, 0, 10, 1);"
           "INSERT INTO Elements VALUES(" +
           std::to_string(id) + ", 1, '6');";
  Sql(capture_, sql + "COMMIT;");
  const std::string before = ReadFile(mining_);
  const RunResult run = RunVexmor({"m", "capture.db", "mining.db", "1000000"}, dir_.path(),
                                  {{"TMPDIR", dir_.path()}}, 20000);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      HasErrorLine(run.err, "writing the examples' spill file in '" + dir_.path() + "' failed"))
      << run.err;
  EXPECT_TRUE(HasErrorLine(run.err, "measuring failed; 'mining.db' left as it was")) << run.err;
  EXPECT_EQ(run.err.find("file descriptor"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(mining_), before);
}

// A signal while the capture is counted, and while many examples are
// staged (60 rules of one set, every transaction an example of each: a
// staging that lasts many seconds without a check of the signal): the run
// stops at once, and the mining database stays as it was.
TEST_F(MeasureFaultTest, InterruptedRunLeavesTheMiningDatabaseAsItWas) {
  std::string rows;
  std::string elements;
  for (int id = 2; id <= 300000; ++id) {
    rows += std::to_string(id) + ";0;0;0;0;10;1\n";
    elements += std::to_string(id) + ";1;6\n";
  }
  WriteFile(dir_.File("rows.txt"), rows);
  WriteFile(dir_.File("elements.txt"), elements);
  Sql(capture_, "COPY transactions FROM '" + dir_.File("rows.txt") +
                    "' USING DELIMITERS ';'; COPY Elements FROM '" + dir_.File("elements.txt") +
                    "' USING DELIMITERS ';';");
  std::string many_rules;
  for (int rule = 0; rule < 60; ++rule) many_rules += "IP.proto:6 <-  (100.0%, 100.0%)\n";
  WriteFile(dir_.File("many_rules.txt"), many_rules);
  WriteFile(dir_.File("staged.db"), ReadFile(dir_.File("catalogue.db")));
  ASSERT_EQ(RunVexmor({"s", "many_rules.txt", "staged.db", "0"}, dir_.path()).status, 0);
  const struct {
    std::vector<std::string> args;
    std::string signal_after;
  } cases[] = {
      {{"m", "capture.db", "mining.db"}, "50000...\n"},
      {{"m", "capture.db", "staged.db", "1000000"}, "Storing measures...\n"},
  };
  for (const auto& c : cases) {
    const std::string mining = dir_.File(c.args[2]);
    const std::string before = ReadFile(mining);
    Pipe out;
    const int pid = StartVexmor(c.args, dir_.path(), {{"TMPDIR", dir_.path()}}, out.WritePath());
    out.CloseWrite();
    std::string seen;
    EXPECT_TRUE(WaitForText(out.read_fd(), c.signal_after, &seen)) << seen;
    kill(pid, SIGINT);
    // Heard within a second; the deadline leaves room for a busy machine.
    EXPECT_EQ(WaitForExitWithin(pid, 5), 130) << c.signal_after << seen;
    EXPECT_EQ(ReadFile(mining), before) << c.signal_after;
  }
}

// A signal at the end of the write transaction. Heard before the commit, it
// stops the run with the database as it was, even during statements too
// short for the engine to poll the flag (the COPY of the empty itemset
// examples, the last statement before COMMIT). Once the commit is made the
// run is a success, stored as an uninterrupted run stores it, and prints
// its whole closing report.
TEST_F(MeasureFaultTest, SignalAtTheCommitStopsTheRunOrLetsItFinish) {
  const std::string fresh = dir_.File("fresh.db");
  WriteFile(fresh, ReadFile(dir_.File("catalogue.db")));
  ASSERT_EQ(RunVexmor({"s", "rules.txt", "fresh.db", "0"}, dir_.path()).status, 0);
  const std::string before = ReadFile(fresh);
  auto env = TermSignalAt("AT_FOPEN", dir_.File("itra"));
  env["TMPDIR"] = dir_.path();
  const RunResult stopped = RunVexmor({"m", "capture.db", "fresh.db"}, dir_.path(), env);
  EXPECT_EQ(stopped.status, 130);
  EXPECT_TRUE(HasErrorLine(stopped.err, "measuring interrupted; 'fresh.db' left as it was"))
      << stopped.err;
  EXPECT_TRUE(ReadFile(fresh) == before) << "fresh.db changed";

  const RunResult committed = RunVexmor({"m", "capture.db", "fresh.db"}, dir_.path(),
                                        TermSignalAt("AFTER_UNLINK", "fresh.db-journal"));
  EXPECT_EQ(committed.status, 0) << committed.err;
  EXPECT_EQ(committed.err, "");
  EXPECT_EQ(committed.out,
            "Reading rules and itemsets...\nCounting...\nStoring measures...\n"
            "transactions: 1\nrules: 1\nitemsets: 0\n");
  for (const char* table : {"Rule_Measures", "Rule_Transactions"}) {
    const std::string all = std::string("SELECT * FROM ") + table;
    EXPECT_EQ(Rows(fresh, all), Rows(mining_, all)) << table;
    EXPECT_FALSE(Rows(fresh, all).empty()) << table;
  }
}

// The staging of the examples hears a signal between examples: it stops
// with nothing more staged, however many examples are left.
TEST(ExampleStagingFaultTest, SignalStopsTheStaging) {
  TempDir dir;
  const std::string ids[] = {"1", "2"};
  ExampleRows examples(16);  // a run per record, so that the sort deals them out
  examples.Add(1, ExampleRows::kRule, &ids[0]);
  examples.Add(2, ExampleRows::kRule, &ids[1]);
  ASSERT_TRUE(examples.Start(dir.path()));
  for (int t = 0; t < 1000; ++t) examples.Take(1 + t % 2, "t");
  ASSERT_TRUE(examples.Finish());
  StagingFile rules;
  StagingFile itemsets;
  ASSERT_TRUE(rules.Create(dir.path(), "rules"));
  ASSERT_TRUE(itemsets.Create(dir.path(), "sets"));
  const InterruptWatch watch;
  raise(SIGINT);
  EXPECT_FALSE(examples.Write(&rules, &itemsets, watch));
  ASSERT_TRUE(rules.Close());
  for (const std::string& name : ListDir(dir.path())) {
    if (name.rfind("rules", 0) == 0) {
      EXPECT_EQ(ReadFile(dir.File(name)), "");
    }
  }
}

}  // namespace

}  // namespace vexmor
