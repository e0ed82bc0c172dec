#include "driver/commands.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "capture/create_skeleton.h"
#include "capture/extract_transactions.h"
#include "convert/export_database.h"
#include "import/store_results.h"
#include "measure/measure_records.h"
#include "test_util.h"

namespace vexmor {

namespace {

TEST(DispatchTest, FirstByteOfTheCommandWordChoosesTheRow) {
  const struct {
    char letter;
    CommandEngine engine;
  } cases[] = {
      {'c', CreateSkeleton},      {'C', CreateSkeleton}, {'e', ExtractTransactions},
      {'E', ExtractTransactions}, {'s', StoreResults},   {'S', StoreResults},
      {'m', MeasureRecords},      {'M', MeasureRecords}, {'x', ExportDatabase},
      {'X', ExportDatabase},      {'q', nullptr},        {'\0', nullptr},
      {'\xe9', nullptr},          {'-', nullptr},
  };
  for (const auto& c : cases) {
    const CommandRow* row = CommandFor(c.letter);
    EXPECT_EQ(row == nullptr ? nullptr : row->engine, c.engine) << c.letter;
  }
}

TEST(DispatchTest, TooFewArgumentsPrintTheUsageTextAndTouchNothing) {
  TempDir dir;
  const std::string expected = ReadFile(TEST_DATA_DIR "/usage.txt");
  // A command needs three words, so none, one and two are all too few, even when the letter is a
  // known one.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"c"}, {"c", "in.db"}}) {
    const RunResult run = RunVexmor(args, dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

// An argument after the last one a command takes is refused before the
// command touches anything: c and e take no format, s and m one.
TEST(DispatchTest, ArgumentsBeyondTheLastAreRefused) {
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"c", "in.db", "out.db", "0"},
        {"e", "in.db", "out.txt", "0"},
        {"s", "in.txt", "out.db", "0", "x"},
        {"m", "in.db", "out.db", "10", "x"}}) {
    const RunResult run = RunVexmor(args, dir.path());
    EXPECT_EQ(run.status, 255) << args[0];
    // The message quotes the surplus word, which is the last one in each case: "0" for c and e,
    // "x" for s and m.
    EXPECT_TRUE(HasErrorLine(run.err, "too many arguments: '" + args.back() +
                                          "' follows the last one that command " + args[0] +
                                          " takes"))
        << run.err;
    EXPECT_EQ(run.out, "") << args[0];
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

// Help and version are answers, not mistakes: standard output, status 0.
// Any other word in their place is an unknown command as before.
TEST(DispatchTest, HelpAndVersion) {
  TempDir dir;
  const std::string usage = ReadFile(TEST_DATA_DIR "/usage.txt");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--help"}, usage},
      {{"-h"}, usage},
      {{"--help", "in.db", "out.db"}, usage},
      {{"--version"}, std::string("vexmor ") + VEXMOR_VERSION + "\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunVexmor(c.args, dir.path());
    EXPECT_EQ(run.status, 0) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, "");
  }
  // The answer is the whole job: an output that does not take it fails.
  for (const char* word : {"--help", "--version"}) {
    const std::string err = dir.File("err.txt");
    // Writing to /dev/full fails as if the disk were full, so the answer can't be delivered and
    // the status must be 1.
    EXPECT_EQ(WaitForExit(StartVexmor({word}, dir.path(), {}, "/dev/full", err)), 1) << word;
    EXPECT_TRUE(HasErrorLine(ReadFile(err), "can't write to file descriptor 1")) << word;
    // The error file sits in the directory that is checked for being empty at the end, so it has
    // to go.
    std::remove(err.c_str());
  }
  // The whole word has to match: a longer word that starts with --help is refused.
  EXPECT_EQ(RunVexmor({"--help-me"}, dir.path()).status, 255);
  EXPECT_EQ(RunVexmor({"-v", "in.db", "out.db"}, dir.path()).status, 255);
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(DispatchTest, UnknownCommandNamesTheProgramPathAsTyped) {
  TempDir dir;
  for (const std::string word : {"q", "", "\xc3\xa9", "1"}) {
    const RunResult run = RunVexmor({word, "in.db", "out.db"}, dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, std::string("Operation not supported.\nType ") + VEXMOR_BINARY +
                           " for program options.\n");
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(DispatchTest, LongCommandWordsRunTheCommand) {
  TempDir dir;
  MakeCapture(dir.File("capture.db"));
  // Only the C counts here, as the E and s do below. This step must come first, since the store
  // step writes to mining.db.
  const RunResult merge = RunVexmor({"Create", "capture.db", "mining.db"}, dir.path());
  EXPECT_EQ(merge.status, 0) << merge.err;
  EXPECT_EQ(merge.out,
            "Merging Field-Type tables...\n"
            "Tables Field_Type merged in destination database\n");
  const RunResult exported = RunVexmor({"Export", "capture.db", "tx.txt"}, dir.path());
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "Exporting...\ntransactions: 0\n");
  // An itemset line with a support value but no items is still stored: it becomes row 1 with 3.0
  // and a zero.
  WriteFile(dir.File("sets.txt"), "(3.0%)\n");
  const RunResult store = RunVexmor({"store", "sets.txt", "mining.db", "1"}, dir.path());
  EXPECT_EQ(store.status, 0) << store.err;
  EXPECT_EQ(Rows(dir.File("mining.db"), "SELECT * FROM Itemsets"),
            std::vector<std::string>{"1|3.0|0"});
}

// Standard output appended to a file that the command reads (f's
// transaction file) gets none of its status lines: they go to standard error,
// as for its output, and the input stays as it was.
TEST(DispatchTest, StatusLinesStayOutOfAnInputOnStandardOutput) {
  TempDir dir;
  const std::string transactions = "a b c\na b\nb c\na c d\n";
  WriteFile(dir.File("tx.txt"), transactions);
  EXPECT_EQ(RunShell(dir.path(), "\"$V\" f tx.txt out.txt 1 -s50 >>tx.txt 2>err"), 0)
      << ReadFile(dir.File("err"));
  EXPECT_EQ(ReadFile(dir.File("tx.txt")), transactions);
  EXPECT_NE(ReadFile(dir.File("err")).find("Mining...\n"), std::string::npos);
}

}  // namespace

}  // namespace vexmor
