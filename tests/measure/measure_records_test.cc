// Command m end to end: c, e (for the round trip), s with result files
// shaped like apriori's, then m, read back from the mining database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "test_util.h"

namespace vexmor {

namespace {

// Four transactions whose counts can be worked out by hand. IDs are not in
// stored order; the 10's dport 80 is stored twice; the agent holds a space.
//   30: byt 100, pkt 1; IP.proto 6, TCP.dport 80, HTTP.agent "a b"
//   10: byt 100, pkt 2; IP.proto 6, TCP.dport 80 (twice)
//   20: byt 200, pkt 1; IP.proto 6, TCP.dport 443, HTTP.agent "a b"
//   40: byt 100, pkt 1; IP.proto 17, and "x" of an uncatalogued type
const char kHandCapture[] =
    "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
    "INSERT INTO Field_Type VALUES(1, 'IP', 'proto');"
    "INSERT INTO Field_Type VALUES(2, 'TCP', 'dport');"
    "INSERT INTO Field_Type VALUES(3, 'HTTP', 'agent');"
    "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, "
    "Last_Seen_uS, Bytes_Count, Packets_Count);"
    "INSERT INTO transactions VALUES(30, 0, 0, 0, 0, 100, 1);"
    "INSERT INTO transactions VALUES(10, 0, 0, 0, 0, 100, 2);"
    "INSERT INTO transactions VALUES(20, 0, 0, 0, 0, 200, 1);"
    "INSERT INTO transactions VALUES(40, 0, 0, 0, 0, 100, 1);"
    "CREATE TABLE Elements(Trans_ID, Type_ID, Value);"
    "INSERT INTO Elements VALUES(30, 1, '6');"
    "INSERT INTO Elements VALUES(30, 2, '80');"
    "INSERT INTO Elements VALUES(30, 3, 'a b');"
    "INSERT INTO Elements VALUES(10, 1, '6');"
    "INSERT INTO Elements VALUES(10, 2, '80');"
    "INSERT INTO Elements VALUES(10, 2, '80');"
    "INSERT INTO Elements VALUES(20, 1, '6');"
    "INSERT INTO Elements VALUES(20, 2, '443');"
    "INSERT INTO Elements VALUES(20, 3, 'a b');"
    "INSERT INTO Elements VALUES(40, 1, '17');"
    "INSERT INTO Elements VALUES(40, 9, 'x');";

// Rule 4, rule 6 and itemset 4 were mined elsewhere; rule 5's head is not
// catalogued (s stores it with field id 0); rule 7 is rule 2 with its body
// item stored twice.
const char kHandRules[] =
    "IP.proto:6 <-  (75.0%, 75.0%)\n"
    "TCP.dport:80 <- IP.proto:6  (75.0%, 66.7%)\n"
    "HTTP.agent:%%a%20b <- Packet.byt:100 IP.proto:6  (25.0%, 50.0%)\n"
    "TCP.dport:443 <- IP.proto:17  (25.0%, 100.0%)\n"
    "Other.field:x <- IP.proto:6  (0.0%, 0.0%)\n"
    "IP.proto:6 <- TCP.dport:8080  (10.0%, 10.0%)\n"
    "TCP.dport:80 <- IP.proto:6 IP.proto:6  (75.0%, 66.7%)\n";

const char kHandSets[] =
    "IP.proto:6  (75.0%)\n"
    "TCP.dport:80 IP.proto:6 Packet.pkt:2  (25.0%)\n"
    "HTTP.agent:%%a%20b  (50.0%)\n"
    "IP.proto:17  (50.0%)\n";

class MeasureRecordsTest : public ::testing::Test {
 protected:
  // c on `capture_sql`, then s of `rules` and `sets`.
  void Prepare(const std::string& capture_sql, const std::string& rules, const std::string& sets) {
    Sql(capture_, capture_sql);
    ASSERT_EQ(RunVexmor({"c", "capture.db", "mining.db"}, dir_.path()).status, 0);
    WriteFile(dir_.File("rules.txt"), rules);
    WriteFile(dir_.File("sets.txt"), sets);
    ASSERT_EQ(RunVexmor({"s", "rules.txt", "mining.db", "0"}, dir_.path()).status, 0);
    ASSERT_EQ(RunVexmor({"s", "sets.txt", "mining.db", "1"}, dir_.path()).status, 0);
  }

  RunResult Measure(const std::vector<std::string>& extra = {},
                    const std::string& capture = "capture.db") {
    std::vector<std::string> args = {"m", capture, "mining.db"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunVexmor(args, dir_.path());
  }

  Rowset Table(const std::string& sql) { return Rows(mining_, sql); }

  TempDir dir_;
  std::string capture_ = dir_.File("capture.db");
  std::string mining_ = dir_.File("mining.db");
};

TEST_F(MeasureRecordsTest, HandCountedCapture) {
  Prepare(kHandCapture, kHandRules, kHandSets);
  const RunResult run = Measure({"2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Reading rules and itemsets...\nCounting...\nStoring measures...\n"
            "transactions: 4\nrules: 7\nitemsets: 4\n");
  EXPECT_TRUE(HasWarningLine(run.err, "1 items stored in 'mining.db' have field id 0")) << run.err;
  EXPECT_TRUE(
      HasWarningLine(run.err,
                     "3 records of 'mining.db' do not agree with the counts in 'capture.db' "
                     "(mined from another export?)"))
      << run.err;
  // ID, N, body, head, rule, support, body support, confidence, lift,
  // leverage, conviction, improvement, agrees. Improvement, counted over
  // every proper subset of the body: rule 2 (2 of 3) against the empty body
  // (2 of 4); rule 3 (1 of 2) against IP.proto:6 alone (2 of 3), better
  // than Packet.byt:100 (1 of 3) and the empty body (2 of 4); rule 4 (0)
  // against 1 of 4; rule 5 as confident as its empty body (0); NULL for an
  // empty body (rule 1) and a NULL confidence (rule 6).
  EXPECT_EQ(Table("SELECT * FROM Rule_Measures ORDER BY Rule_ID"),
            (Rowset{
                "1|4|4|3|3|75|100|75|1|0|1|<null>|1",
                "2|4|3|2|2|50|75|66.66666666666667|1.3333333333333333|0.125|1.5|"
                "16.66666666666667|1",
                "3|4|2|2|1|25|50|50|1|0|1|-16.66666666666667|1",
                "4|4|1|1|0|0|25|0|0|-0.0625|0.75|-25|0",
                "5|4|3|0|0|0|75|0|<null>|0|1|0|1",
                "6|4|0|3|0|0|0|<null>|<null>|0|<null>|<null>|0",
                "7|4|3|2|2|50|75|66.66666666666667|1.3333333333333333|0.125|1.5|"
                "16.66666666666667|1",
            }));
  EXPECT_EQ(Table("SELECT * FROM Rule_Transactions ORDER BY Rule_ID, rowid"),
            (Rowset{"1|30", "1|10", "2|30", "2|10", "3|30", "7|30", "7|10"}));
  EXPECT_EQ(Table("SELECT * FROM Itemset_Measures ORDER BY Itemset_ID"),
            (Rowset{"1|4|3|75|1", "2|4|1|25|1", "3|4|2|50|1", "4|4|1|25|0"}));
  EXPECT_EQ(Table("SELECT * FROM Itemset_Transactions ORDER BY Itemset_ID, rowid"),
            (Rowset{"1|30", "1|10", "2|10", "3|30", "3|20", "4|40"}));
  EXPECT_EQ(Table("SELECT Role, Protocol, Field, Value FROM Rule_Items WHERE Rule_ID = 3 "
                  "ORDER BY Role DESC, Field"),
            (Rowset{"head|HTTP|agent|a b", "body|Packet|byt|100", "body|IP|proto|6"}));
  EXPECT_EQ(Table("SELECT Protocol, Field, Value FROM Itemset_Items WHERE Itemset_ID = 3"),
            Rowset{"HTTP|agent|a b"});
  // The page shows the improvement with the other figures.
  ASSERT_EQ(RunVexmor({"v", "mining.db", "page.html"}, dir_.path()).status, 0);
  EXPECT_NE(ReadFile(dir_.File("page.html")).find("{\"key\":\"Improvement\""), std::string::npos);

  // Again, without examples and without the views: everything is replaced.
  Sql(mining_, "DROP VIEW Rule_Items; DROP VIEW Itemset_Items;");
  ASSERT_EQ(Measure({"0"}).status, 0);
  EXPECT_EQ(Table("SELECT count(*) FROM Rule_Measures"), Rowset{"7"});
  EXPECT_EQ(Table("SELECT count(*) FROM Itemset_Measures"), Rowset{"4"});
  EXPECT_EQ(Table("SELECT count(*) FROM Rule_Transactions"), Rowset{"0"});
  EXPECT_EQ(Table("SELECT count(*) FROM Itemset_Transactions"), Rowset{"0"});
  EXPECT_EQ(Table("SELECT count(*) FROM Rule_Items"), Rowset{"15"});
  EXPECT_EQ(Table("SELECT count(*) FROM Itemset_Items"), Rowset{"6"});

  // Once the itemsets are gone, their measures of the earlier run go too,
  // and their tables stay, empty, for the queries that read them.
  Sql(mining_, "DROP VIEW Itemset_Items; DROP TABLE Itemsets; DROP TABLE Items;");
  ASSERT_EQ(Measure().status, 0);
  EXPECT_EQ(Table("SELECT count(*) FROM Itemset_Measures"), Rowset{"0"});
  EXPECT_EQ(Table("SELECT count(*) FROM Itemset_Transactions"), Rowset{"0"});
  EXPECT_EQ(Table("SELECT count(*) FROM sqlite_master WHERE name = 'Itemset_Items'"), Rowset{"0"});
  EXPECT_EQ(Table("SELECT count(*) FROM Rule_Measures"), Rowset{"7"});
}

// An item held twice by one record counts once: an itemset that names it
// twice, and a rule whose head is in its body, are counted as the set of
// their distinct items (IP.proto:6 is in 3 of the 4 transactions).
TEST_F(MeasureRecordsTest, AnItemHeldTwiceByARecordCountsOnce) {
  Prepare(kHandCapture, "IP.proto:6 <- IP.proto:6  (75.0%, 100.0%)\n",
          "IP.proto:6 IP.proto:6  (75.0%)\n");
  const RunResult run = Measure();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Table("SELECT * FROM Itemset_Measures"), Rowset{"1|4|3|75|1"});
  EXPECT_EQ(Table("SELECT * FROM Rule_Measures"),
            Rowset{"1|4|3|3|3|75|75|100|1.3333333333333333|0.1875|<null>|25|1"});
}

// Records loaded after a run of m have no measures yet: s drops the
// measures of their kind, in its own transaction, and says so once it is
// committed; the other kind's measures stay.
TEST_F(MeasureRecordsTest, NewRecordsDropTheMeasuresOfTheirKind) {
  Prepare(kHandCapture, kHandRules, kHandSets);
  ASSERT_EQ(Measure().status, 0);
  // A load that fails (rules read as itemsets) drops nothing and says so.
  const RunResult refused = RunVexmor({"s", "rules.txt", "mining.db", "1"}, dir_.path());
  ASSERT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out.find("Dropped"), std::string::npos) << refused.out;
  EXPECT_EQ(Table("SELECT count(*) FROM Itemset_Measures"), Rowset{"4"});
  const RunResult run = RunVexmor({"s", "rules.txt", "mining.db", "0"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Dropped the measures of the earlier rules (command m measures "
                         "them all again)\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Table("SELECT count(*) FROM sqlite_master "
                  "WHERE name IN ('Rule_Measures', 'Rule_Transactions')"),
            Rowset{"0"});
  EXPECT_EQ(Table("SELECT count(*) FROM Itemset_Measures"), Rowset{"4"});
}

// The warnings say what the count could not see: the items that e writes
// for element rows of a Type_ID without catalogue row, which no stored
// field id matches, and a capture without transactions.
TEST_F(MeasureRecordsTest, WarningsNameWhatTheCountCannotSee) {
  Prepare(kHandCapture, ".:x <- IP.proto:17  (25.0%, 100.0%)\n", "IP.proto:17  (25.0%)\n");
  RunResult run = Measure();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(
      HasWarningLine(run.err,
                     "1 records of 'mining.db' do not agree with the counts in 'capture.db': they "
                     "hold items stored with field id 0, such as the '.:<value>' items written for "
                     "element rows whose Type_ID has no Field_Type row (1 such rows in "
                     "'capture.db'), and those never count as present"))
      << run.err;
  EXPECT_EQ(run.err.find("mined from another export?"), std::string::npos) << run.err;

  Sql(capture_, "DELETE FROM transactions; DELETE FROM Elements;");
  run = Measure();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasWarningLine(run.err, "'capture.db' holds no transactions; every count is 0"))
      << run.err;
}

// Examples name their transactions as the capture stores the IDs: NULL as
// NULL, the text \N, a ';' and the empty text as text. An examples
// argument beyond the capture keeps every transaction that holds the set,
// in stored order.
TEST_F(MeasureRecordsTest, ExamplesKeepTransactionIdsAsStored) {
  Prepare(
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, "
      "Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);"
      "INSERT INTO transactions VALUES(7, 0, 0, 0, 0, 100, 1);"
      "INSERT INTO transactions VALUES(NULL, 0, 0, 0, 0, 100, 1);"
      "INSERT INTO transactions VALUES('\\N', 0, 0, 0, 0, 100, 2);"
      "INSERT INTO transactions VALUES('a;b', 0, 0, 0, 0, 200, 1);"
      "INSERT INTO transactions VALUES('', 0, 0, 0, 0, 100, 1);",
      "Packet.byt:100 <-  (80.0%, 80.0%)\n", "Packet.pkt:1  (80.0%)\n");
  const RunResult run = Measure({"1000000"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Table("SELECT * FROM Rule_Transactions ORDER BY Rule_ID, rowid"),
            (Rowset{"1|7", "1|<null>", "1|\\N", "1|"}));
  EXPECT_EQ(Table("SELECT * FROM Itemset_Transactions ORDER BY Itemset_ID, rowid"),
            (Rowset{"1|7", "1|<null>", "1|a;b", "1|"}));
}

// Thousands of distinct values of one length, each in one transaction and
// each in an itemset with an item of every transaction: tokens that share a
// slot of the counter's table of token texts must still count as
// themselves, and the common item's node has thousands of children.
TEST_F(MeasureRecordsTest, ManyDistinctTokensEachCountAsThemselves) {
  constexpr int kValues = 3000;
  std::string capture =
      "BEGIN;"
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'DNS', 'qname');"
      "INSERT INTO Field_Type VALUES(2, 'IP', 'proto');"
      "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, "
      "Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);";
  std::string sets;
  for (int t = 0; t < kValues; ++t) {
    char value[16];
    std::snprintf(value, sizeof value, "h%05d", t);
    const std::string id = std::to_string(t);
    capture += "INSERT INTO transactions VALUES(" + id +
               ", 0, 0, 0, 0, 100, 1);"
               "INSERT INTO Elements VALUES(" +
               id + ", 1, '" + value +
               "');"
               "INSERT INTO Elements VALUES(" +
               id + ", 2, '6');";
    sets += std::string("IP.proto:6 DNS.qname:") + value + "  (0.0%)\n";
  }
  Prepare(capture + "COMMIT;", "", sets);
  const RunResult run = Measure({"1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Table("SELECT Set_Count, count(*) FROM Itemset_Measures GROUP BY Set_Count"),
            Rowset{"1|" + std::to_string(kValues)});
  EXPECT_EQ(Table("SELECT count(*) FROM Itemset_Transactions WHERE Trans_ID + 1 <> Itemset_ID"),
            Rowset{"0"});
}

// The items of a transaction line, as apriori reads this file.
std::set<std::string> LineItems(const std::string& line) {
  std::set<std::string> items;
  std::istringstream tokens(line);
  for (std::string token; tokens >> token;) items.insert(token);
  return items;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// A capture of 600 transactions over few values (some need the marked
// encoding), its element rows grouped, or stored in reverse order (beyond
// what the merge follows).
std::string RoundTripCapture(bool reversed) {
  const char* values[] = {"1", "2", "a b", "x,y", "%%z"};
  std::string sql =
      "BEGIN;"
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'IP', 'proto');"
      "INSERT INTO Field_Type VALUES(2, 'TCP', 'dport');"
      "INSERT INTO Field_Type VALUES(3, 'HTTP', 'host');"
      "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, "
      "Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);";
  std::vector<std::string> elements;
  for (int t = 0; t < 600; ++t) {
    const std::string id = std::to_string(5000 - 7 * static_cast<int>(t));
    sql += "INSERT INTO transactions VALUES(" + id + ", 0, 0, " + std::to_string(t % 3) + ", 0, " +
           std::to_string(100 * (t % 4)) + ", " + std::to_string(1 + t % 2) + ");";
    for (int type = 1; type <= 3; ++type) {
      if ((t + type) % 5 == 0) continue;
      elements.push_back("INSERT INTO Elements VALUES(" + id + ", " + std::to_string(type) + ", " +
                         Quoted(values[(t * type + t / 7) % 5]) + ");");
    }
  }
  if (reversed) std::reverse(elements.begin(), elements.end());
  for (const std::string& row : elements) sql += row;
  return sql + "COMMIT;";
}

TEST_F(MeasureRecordsTest, RoundTripMatchesCountsMadeFromTheTransactionFile) {
  Sql(capture_, RoundTripCapture(false));
  Sql(dir_.File("mixed.db"), RoundTripCapture(true));
  ASSERT_EQ(RunVexmor({"c", "capture.db", "mining.db"}, dir_.path()).status, 0);
  ASSERT_EQ(RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path()).status, 0);
  std::vector<std::set<std::string>> lines;
  std::istringstream file(ReadFile(dir_.File("tx.txt")));
  for (std::string line; std::getline(file, line);) lines.push_back(LineItems(line));
  ASSERT_EQ(lines.size(), 600u);

  // Rules from the items of some lines: the first item is the head, the
  // next one or two the body. Figures as apriori prints them, from counts
  // made here; supports are the body's.
  struct Expected {
    std::set<std::string> body;
    std::string head;
  };
  std::vector<Expected> rules;
  std::string text;
  const auto holds = [](const std::set<std::string>& line, const std::set<std::string>& set) {
    return std::includes(line.begin(), line.end(), set.begin(), set.end());
  };
  const auto count = [&](const std::set<std::string>& set) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::set<std::string>& line) { return holds(line, set); });
  };
  for (size_t l = 0; l < lines.size(); l += 40) {
    std::vector<std::string> items(lines[l].begin(), lines[l].end());
    for (size_t size = 1; size <= 2 && size < items.size(); ++size) {
      Expected rule{std::set<std::string>(items.begin() + 1, items.begin() + 1 + size), items[0]};
      std::set<std::string> whole = rule.body;
      whole.insert(rule.head);
      text += rule.head + " <-";
      for (const std::string& item : rule.body) text += " " + item;
      char figures[64];
      std::snprintf(figures, sizeof figures, "  (%.1f%%, %.1f%%)\n", 100.0 * count(rule.body) / 600,
                    100.0 * count(whole) / count(rule.body));
      text += figures;
      rules.push_back(rule);
    }
  }
  WriteFile(dir_.File("rules.txt"), text);
  ASSERT_EQ(RunVexmor({"s", "rules.txt", "mining.db", "0"}, dir_.path()).status, 0);
  const RunResult run = Measure({"3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  Rowset expected_measures;
  Rowset expected_examples;
  Rowset expected_default_examples;  // 10 of each
  for (size_t r = 0; r < rules.size(); ++r) {
    std::set<std::string> whole = rules[r].body;
    whole.insert(rules[r].head);
    const std::string id = std::to_string(r + 1);
    expected_measures.push_back(id + "|600|" + std::to_string(count(rules[r].body)) + "|" +
                                std::to_string(count({rules[r].head})) + "|" +
                                std::to_string(count(whole)) + "|1");
    int kept = 0;
    for (size_t t = 0; t < lines.size() && kept < 10; ++t) {
      if (!holds(lines[t], whole)) continue;
      const std::string row = id + "|" + std::to_string(5000 - 7 * static_cast<int>(t));
      if (kept < 3) expected_examples.push_back(row);
      expected_default_examples.push_back(row);
      ++kept;
    }
  }
  const std::string measures_sql =
      "SELECT Rule_ID, Transactions, Body_Count, Head_Count, Rule_Count, Agrees "
      "FROM Rule_Measures ORDER BY Rule_ID";
  const std::string examples_sql = "SELECT * FROM Rule_Transactions ORDER BY Rule_ID, rowid";
  EXPECT_EQ(Table(measures_sql), expected_measures);
  EXPECT_EQ(Table(examples_sql), expected_examples);

  // The same values stored in another layout take back the first merge's
  // lines (a second merge places the late rows, or the sorted way); without
  // the examples argument, 10 of each are kept.
  const RunResult mixed = Measure({}, "mixed.db");
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.out.find("Element rows"), std::string::npos) << mixed.out;
  EXPECT_EQ(Table(measures_sql), expected_measures);
  EXPECT_EQ(Table(examples_sql), expected_default_examples);
}

}  // namespace

}  // namespace vexmor
