/*
 * Runs command s on small result files and reads the resulting tables back from the mining
 * database with SQL. Most tests go through the fixture: it catalogues three fields, Store() writes
 * a file and runs the program on it, and Table() queries what landed. Format 1 loads itemsets into
 * Itemsets and Items; format 0 or no format loads rules into Rules and Elements. The database
 * outlives each Store() call, so a second call in one test adds to the first one's records unless
 * the test deletes the file between them. Expected rows are written as columns joined by '|'.
 */
#include "import/store_results.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "test_util.h"

namespace vexmor {

namespace {

class StoreResultsTest : public ::testing::Test {
 protected:
  // The member initialisers only build paths, so the staging directory has to be made here, before
  // the first run is pointed at it. The ids 2, 3 and 5 differ from the row positions 1, 2 and 3,
  // so a position stored in place of a field id would show in the results.
  void SetUp() override {
    ASSERT_EQ(mkdir(tmp_.c_str(), 0700), 0);
    Sql(mining_,
        "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol, Field);"
        "INSERT INTO Field_Type VALUES(2, 'Packet', 'pkt');"
        "INSERT INTO Field_Type VALUES(3, 'Packet', 'byt');"
        "INSERT INTO Field_Type VALUES(5, 'TCP', 'port');");
  }

  // Each call overwrites results.txt but keeps mining.db. The file names are relative because the
  // program runs inside dir_.
  RunResult Store(const std::string& results, const std::string& format) {
    WriteFile(dir_.File("results.txt"), results);
    std::vector<std::string> args = {"s", "results.txt", "mining.db"};
    // An empty format leaves the argument out altogether; it does not pass an empty string.
    if (!format.empty()) args.push_back(format);
    RunResult run = RunVexmor(args, dir_.path(), {{"TMPDIR", tmp_}});
    // TMPDIR names a directory that nothing else writes to, so any entry left in it came from this
    // run. The check applies to every run made through Store(), whatever its exit status.
    EXPECT_TRUE(ListDir(tmp_).empty()) << "staging files left behind";
    return run;
  }
  Rowset Table(const std::string& sql) { return Rows(mining_, sql); }

  // Must stay declared before mining_ and tmp_, whose initialisers call dir_.File().
  TempDir dir_;
  std::string mining_ = dir_.File("mining.db");
  std::string tmp_ = dir_.File("tmp");
};

TEST_F(StoreResultsTest, WorkedRule) {
  const RunResult run = Store(
      "a <- b (1%, 2%)\nc <- d (1%, 2%)\nd <- e (1%, 2%)\ne <- f (1%, 2%)\n"
      "f <- g (1%, 2%)\ng <- h (1%, 2%)\n"
      "Packet.pkt:3 <- TCP.port:80 Packet.byt:120 (12.5%, 80.0%)\n",
      "0");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Creating hash table...\nTransforming...\nCopying elements...\n"
            "Copying rules...\nCreating indexes...\n");
  // In order: ID 7, field id 2 for Packet.pkt, value 3, support and confidence without their
  // percent signs, and 2 body items.
  EXPECT_EQ(Table("SELECT * FROM Rules WHERE ID = 7"), Rowset{"7|2|3|12.5|80.0|2"});
  EXPECT_EQ(Table("SELECT * FROM Elements WHERE Rule_ID = 7 ORDER BY rowid"),
            (Rowset{"7|5|80", "7|3|120"}));
  // The whole list is compared, so an additional index would fail the test as surely as a lost
  // one.
  EXPECT_EQ(Table("SELECT name FROM sqlite_master WHERE type='index' ORDER BY 1"),
            (Rowset{"i1c", "i1r"}));
}

TEST_F(StoreResultsTest, WorkedItemset) {
  const RunResult run = Store("a (1%)\nb (1%)\nTCP.port:80 Packet.pkt:3 (12.5%)\n(3.0%)\n", "1");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Copying items...\nCopying itemsets...\nCreating indexes...\n");
  EXPECT_EQ(Table("SELECT * FROM Itemsets WHERE ID >= 3"), (Rowset{"3|12.5|2", "4|3.0|0"}));
  EXPECT_EQ(Table("SELECT * FROM Items WHERE Itemset_ID = 3 ORDER BY rowid"),
            (Rowset{"3|5|80", "3|2|3"}));
  EXPECT_EQ(Table("SELECT name FROM sqlite_master WHERE type='index' ORDER BY 1"),
            (Rowset{"i1i", "i1s"}));
}

TEST_F(StoreResultsTest, FormatArgument) {
  // Any spelling of the number one selects itemsets; "10" below shows that a leading 1 is not
  // enough.
  for (const char* format : {"1", "01", "+1", " 1"}) EXPECT_TRUE(SelectsItemsets(format));
  for (const char* format : {"0", "2", "-1", "10", "x", ""})
    EXPECT_FALSE(SelectsItemsets(format)) << format;
  EXPECT_FALSE(SelectsItemsets(nullptr));
  // With no format argument the line loads as a rule, in agreement with the nullptr case above.
  const RunResult run = Store("Packet.pkt:3 <- TCP.port:80 (1.0%, 2.0%)\n", "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Table("SELECT * FROM Rules"), Rowset{"1|2|3|1.0|2.0|1"});
}

TEST_F(StoreResultsTest, PlainFiguresKeepTheirLastDigit) {
  // Without a percent sign the last character is a digit of the figure. Cutting it off
  // unconditionally would turn 83.3 into "83." and 40 into "4".
  EXPECT_EQ(Store("TCP.port:80 <- Packet.pkt:3 (60.0, 83.3)\n", "0").status, 0);
  EXPECT_EQ(Table("SELECT Support, Confidence FROM Rules"), Rowset{"60.0|83.3"});
  EXPECT_EQ(Store("TCP.port:80 (40)\n", "1").status, 0);
  EXPECT_EQ(Table("SELECT Support FROM Itemsets"), Rowset{"40"});
}

TEST_F(StoreResultsTest, EmptyResultsCreateEmptyIndexedTables) {
  // The second round runs on the database that the first one left, so existing empty tables must
  // be accepted too. Its blank lines, one of them ending in \r\n, make no records.
  for (const std::string results : {"", "\n  \r\n"}) {
    const RunResult run = Store(results, "1");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Copying items...\nCopying itemsets...\nCreating indexes...\n");
    EXPECT_EQ(Table("SELECT count(*) FROM Itemsets"), Rowset{"0"});
    EXPECT_EQ(Table("SELECT count(*) FROM Items"), Rowset{"0"});
  }
}

TEST_F(StoreResultsTest, UnknownKeysGetFieldIdZeroAndOneWarning) {
  const RunResult run = Store("UDP.len:60 abc Packet.det:0:5 TCP.port: (1%)\n", "1");
  EXPECT_EQ(run.status, 0);
  // The key ends at the first colon, so Packet.det:0:5 keeps the value 0:5. A token without a
  // colon is all value, and a catalogued key with nothing after it keeps its field id 5 with an
  // empty value. That leaves three of the four items to warn about.
  EXPECT_EQ(Table("SELECT * FROM Items"), (Rowset{"1|0|60", "1|0|abc", "1|0|0:5", "1|5|"}));
  EXPECT_TRUE(HasWarningLine(run.err, "3 items have a field key that is not in Field_Type"))
      << run.err;
}

// Every figure shape that the classic and the newer release print: the
// support and confidence are read from the group at the end of the line by
// content, digit for digit, and never taken for items.
TEST_F(StoreResultsTest, FiguresOfEveryShapeLoadWhole) {
  // Where extra is set, the row shows which figures win: 21.8%/109, 93.6% stores 21.8 and 93.6 and
  // drops the 109, and a third figure, or an itemset's second one, is dropped likewise.
  const struct {
    const char* line;
    const char* row;  // Support|Confidence|Elements, or Support|Elements
    bool extra;       // figures without a column: warned about
  } rules[] =
      {
          {"H:1 <- B:2  (12.5%, 80.0%)", "12.5|80.0|1", false},
          {"H:1 <- B:2  (12.5, 80.0)", "12.5|80.0|1", false},
          {"H:1 <- B:2 12.5%, 80.0%", "12.5|80.0|1", false},
          {"H:1 <- B:2 (20.6, 91.2621)", "20.6|91.2621|1", false},
          {"H:1 <- B:2  (94, 91.2621)", "94|91.2621|1", false},
          {"H:1 <-  (100.0%, 91.4%)", "100.0|91.4|0", false},
          {"H:1 <- B:2  (21.8%/109, 93.6%)", "21.8|93.6|1", true},
          {"H:1 <- B:2  (21.8%, 93.6%, 102.4%)", "21.8|93.6|1", true},
      },
    itemsets[] = {
        {"A:1 B:2  (20.6%)", "20.6|2", false}, {"A:1 B:2  (20.6)", "20.6|2", false},
        {"A:1 B:2  20.6%", "20.6|2", false},   {"A:1 7%", "7|1", false},
        {"A:1 12.5%)", "12.5|1", false},       {"A:1  (23.2, 1.7)", "23.2|1", true},
        {"A:1  (20.6/103)", "20.6|1", true},
    };
  for (const auto& c : rules) {
    // Deleting the database makes each line the only record, so the queries need no ID. It also
    // removes Field_Type, and the load must still succeed.
    std::remove(mining_.c_str());
    const RunResult run = Store(std::string(c.line) + "\n", "0");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Table("SELECT Support, Confidence, Elements FROM Rules"), Rowset{c.row}) << c.line;
    // B:2 is the only body item in these lines, so an element with any other value is a figure
    // mistaken for an item.
    EXPECT_EQ(Table("SELECT count(*) FROM Elements WHERE Value NOT IN ('2')"), Rowset{"0"})
        << c.line;
    // Compared with c.extra in both directions: a warning about a line without surplus figures
    // fails as well.
    EXPECT_EQ(HasWarningLine(run.err, "1 line of 'results.txt' carried figures"), c.extra)
        << c.line << run.err;
  }
  for (const auto& c : itemsets) {
    std::remove(mining_.c_str());
    const RunResult run = Store(std::string(c.line) + "\n", "1");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Table("SELECT Support, Elements FROM Itemsets"), Rowset{c.row}) << c.line;
    EXPECT_EQ(Table("SELECT count(*) FROM Items WHERE Value NOT IN ('1', '2')"), Rowset{"0"})
        << c.line;
    EXPECT_EQ(HasWarningLine(run.err, "1 line of 'results.txt' carried figures"), c.extra)
        << c.line << run.err;
  }
}

TEST_F(StoreResultsTest, ValuesLandByteForByte) {
  // Several of these mean something in the text that SQLite 2's COPY reads: \N stands for NULL, \.
  // ends the data, and a backslash escapes what follows it. The tab must stay inside its value, so
  // only the spaces added below separate the items.
  const std::string values[] = {"text/html;charset=utf-8",
                                "\\\\server\\share\\new",
                                "\\N",
                                "a\tb",
                                "\xff\xfe\x80",
                                "end\\",
                                ";",
                                "\\.",
                                "x\\"};
  std::string line;
  for (const std::string& value : values) line += "TCP.port:" + value + " ";
  const RunResult run = Store("TCP.port:\\N <- " + line + "(1%, 2%)\n", "0");
  EXPECT_EQ(run.status, 0) << run.err;
  Rowset expected;
  for (const std::string& value : values) expected.push_back(value);
  EXPECT_EQ(Table("SELECT Value FROM Elements"), expected);
  EXPECT_EQ(Table("SELECT Value, Elements FROM Rules"), Rowset{"\\N|9"});
  EXPECT_EQ(Table("SELECT count(*) FROM Elements WHERE Value IS NULL"), Rowset{"0"});
}

// Marked values are decoded; a marked value that does not decode, and any
// unmarked value, is stored as it stands.
TEST_F(StoreResultsTest, MarkedValuesAreDecoded) {
  // After the %% mark, %20, %2C and %25 become a space, a comma and a percent sign. %20 alone has
  // no mark and stays. The three that fail to decode are a cut-off escape, one that is not
  // hexadecimal, and a zero byte; %0a decodes to a newline.
  const RunResult run = Store(
      "TCP.port:%%a%20b%2Cc%25 TCP.port:%20 TCP.port:%%a%2 TCP.port:%%a%zz "
      "TCP.port:%%%00 TCP.port:%%%0a (1%)\n",
      "1");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Table("SELECT Value FROM Items"),
            (Rowset{"a b,c%", "%20", "%%a%2", "%%a%zz", "%%%00", "\n"}));
  EXPECT_TRUE(HasWarningLine(run.err,
                             "3 values of 'results.txt' are marked as encoded "
                             "but do not decode"))
      << run.err;
}

TEST_F(StoreResultsTest, LongLinesLoadWhole) {
  std::string rule = "TCP.port:0 <-";
  for (int i = 1; i <= 41; ++i) rule += " TCP.port:" + std::to_string(i);
  std::string itemset;
  for (int i = 1; i <= 44; ++i) itemset += "TCP.port:" + std::to_string(i) + " ";
  EXPECT_EQ(Store(rule + " (1%, 2%)\n", "0").status, 0);
  EXPECT_EQ(Table("SELECT Elements FROM Rules"), Rowset{"41"});
  // Adding 0 makes max() compare numbers; as text, "9" would be greater than "41".
  EXPECT_EQ(Table("SELECT count(*), max(Value+0) FROM Elements"), Rowset{"41|41"});
  EXPECT_EQ(Store(itemset + "(1%)\n", "1").status, 0);
  EXPECT_EQ(Table("SELECT Elements FROM Itemsets"), Rowset{"44"});
  EXPECT_EQ(Table("SELECT count(*) FROM Items"), Rowset{"44"});
}

TEST_F(StoreResultsTest, SecondImportNumbersAfterTheFirst) {
  // The second rule has no body: it takes ID 2 but leaves no row in Elements, so the numbering
  // cannot be continued from the item table alone.
  EXPECT_EQ(Store("a <- b:1 (1%, 2%)\nc <- (1%, 2%)\n", "0").status, 0);
  const RunResult run = Store("d <- e:2 (1%, 2%)\n", "0");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Table("SELECT ID, Value FROM Rules"), (Rowset{"1|a", "2|c", "3|d"}));
  EXPECT_EQ(Table("SELECT * FROM Elements"), (Rowset{"1|0|1", "3|0|2"}));
}

// Skipped lines leave gaps in the first import's IDs (each record keeps its
// line's number); the second numbers on from the largest ID, so no ID is
// held twice and each ID's item rows are those of one record. A count of
// the records in place of the largest ID would give the second file 4, 5
// and 6.
TEST_F(StoreResultsTest, SecondImportAfterSkippedLinesNumbersFromTheLargestId) {
  struct Case {
    const char* format;
    const char* first;
    const char* second;
    const char* records;
    const char* items;
  };
  const Case cases[] = {
      {"0",
       "h1 <- x:1 (1%, 2%)\n\nh3 <- x:3 y:3 (1%, 2%)\nx:4 (1%)\nh5 <- x:5 (1%, 2%)\n\n"
       "h7 <- x:7 (1%,\n",
       "h8 <- x:8 (1%, 2%)\nh9 <- x:9 z:9 (1%, 2%)\nh10 <- (1%, 2%)\n",
       "SELECT ID, Value, Elements FROM Rules ORDER BY rowid", "Elements"},
      {"1", "x:1 (1%)\n\nx:3 y:3 (1%)\nh4 <- x:4 (1%, 2%)\nx:5 (1%)\n\nx:7 (1%,\n",
       "x:8 (1%)\nx:9 z:9 (1%)\n(1%)\n",
       "SELECT ID, Support, Elements FROM Itemsets ORDER BY rowid", "Items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_EQ(Store(c.first, c.format).status, 0);
    const RunResult run = Store(c.second, c.format);
    ASSERT_EQ(run.status, 0) << run.err;
    const Rowset records = Table(c.records);
    ASSERT_EQ(records.size(), 6u);
    std::vector<std::string> ids;
    for (const std::string& row : records) ids.push_back(row.substr(0, row.find('|')));
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "3", "5", "6", "7", "8"}));
    // ID 3 appears twice because x:3 and y:3 both have unknown keys and the same value. ID 8 has
    // no items and so no row here.
    EXPECT_EQ(Table(std::string("SELECT * FROM ") + c.items + " ORDER BY rowid"),
              (Rowset{"1|0|1", "3|0|3", "3|0|3", "5|0|5", "6|0|8", "7|0|9", "7|0|9"}));
  }
}

TEST_F(StoreResultsTest, ProgressLines) {
  std::string lines;
  for (int i = 0; i < 49999; ++i) lines += "TCP.port:1 (1%)\n";
  // 49999 lines already reach the 50000 mark. The second run reads 2 * 49999 + 2 = 100000 lines
  // and prints both marks; together the runs give IDs 1 to 149999.
  RunResult run = Store(lines, "1");
  EXPECT_EQ(run.out, "50000...\nCopying items...\nCopying itemsets...\nCreating indexes...\n");
  run = Store(lines + lines + "TCP.port:1 (1%)\nTCP.port:1 (1%)\n", "1");
  EXPECT_EQ(run.out,
            "50000...\n100000...\nCopying items...\nCopying itemsets...\nCreating indexes...\n");
  EXPECT_EQ(Table("SELECT count(*), min(ID), max(ID) FROM Itemsets"), Rowset{"149999|1|149999"});
}

TEST_F(StoreResultsTest, StagingPathsAreQuotedLiterally) {
  // The single quote would end an SQL string literal unless doubled, and %s and %d would be taken
  // as conversions if the path were used as a printf format.
  const std::string odd_tmp = dir_.File("it's \"100%s\" %d");
  ASSERT_EQ(mkdir(odd_tmp.c_str(), 0700), 0);
  WriteFile(dir_.File("rules.txt"), "TCP.port:80 <- Packet.pkt:3 (1%, 2%)\n");
  WriteFile(dir_.File("sets.txt"), "TCP.port:80 (1%)\n");
  for (const auto& [file, format] : {std::pair{"rules.txt", "0"}, std::pair{"sets.txt", "1"}}) {
    // Store() would set TMPDIR to tmp_, so the program is run directly here and the check for
    // leftover files is repeated on odd_tmp.
    const RunResult run =
        RunVexmor({"s", file, "mining.db", format}, dir_.path(), {{"TMPDIR", odd_tmp}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ListDir(odd_tmp).empty());
  }
  EXPECT_EQ(Table("SELECT * FROM Rules"), Rowset{"1|5|80|1|2|1"});
  EXPECT_EQ(Table("SELECT * FROM Itemsets"), Rowset{"1|1|1"});
}

}  // namespace

}  // namespace vexmor
