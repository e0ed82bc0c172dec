// The whole pipeline on values that real traffic holds: c, then e, then a
// result file shaped like apriori's output (items split where apriori
// splits them), then s. Every name and value comes back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_util.h"

namespace vexmor {

namespace {

// The items of a transaction line as apriori reads them: separated by
// blanks and commas, a line ending at CR or LF.
std::vector<std::string> AprioriItems(const std::string& line) {
  std::vector<std::string> items;
  std::string item;
  for (char c : line + " ") {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  return items;
}

// One itemset line and one rule line per transaction line, holding all its
// element items (the four Packet items left out).
void WriteResults(const std::string& transactions, const std::string& sets_path,
                  const std::string& rules_path) {
  std::string sets;
  std::string rules;
  size_t start = 0;
  for (size_t end; (end = transactions.find('\n', start)) != std::string::npos; start = end + 1) {
    std::vector<std::string> items = AprioriItems(transactions.substr(start, end - start));
    items.erase(items.begin(), items.begin() + 4);
    std::string body;
    for (const std::string& item : items) body += item + " ";
    sets += body + " (50.0%)\n";
    rules += items.back() + " <- " + body + " (50.0%, 80.0%)\n";
  }
  WriteFile(sets_path, sets);
  WriteFile(rules_path, rules);
}

std::string Literal(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

TEST(PipelineTest, EveryValueAndNameComesBackByteForByte) {
  const std::string values[] = {
      "a b",
      " lead",
      "trail ",
      "a\tb",
      "a,b",
      "a\rb",
      "a\nb",
      "a\r\nb",
      "a\x04z",
      "%",
      "%20",
      "%%",
      "%%20",
      "%%x y",
      "end%",
      "\xff\xfe\x80",
      "Mozilla/5.0 (X11; Linux)",
      "plain",
      "k:v:w",
      "",
  };
  TempDir dir;
  const std::string capture = dir.File("capture.db");
  const std::string mining = dir.File("mining.db");
  std::string sql =
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'HTTP', 'user_agent');"
      "INSERT INTO Field_Type VALUES(2, 'a.b', 'c');"
      "INSERT INTO Field_Type VALUES(3, 'a', 'b.c');"
      "INSERT INTO Field_Type VALUES(4, 'SMB', 'share name:x');"
      "CREATE TABLE transactions(ID INTEGER PRIMARY KEY, First_Seen_s, First_Seen_us, "
      "Last_Seen_S, Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);";
  int id = 0;
  for (const std::string& value : values) {
    ++id;
    sql += "INSERT INTO transactions VALUES(" + std::to_string(id) + ", 0, 0, 0, 0, 10, 1);";
    for (int type = 1; type <= 4; ++type)
      sql += "INSERT INTO Elements VALUES(" + std::to_string(id) + ", " + std::to_string(type) +
             ", " + Literal(value) + ");";
  }
  Sql(capture, sql);

  ASSERT_EQ(RunVexmor({"c", "capture.db", "mining.db"}, dir.path()).status, 0);
  const RunResult exported = RunVexmor({"e", "capture.db", "tx.txt"}, dir.path());
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  WriteResults(ReadFile(dir.File("tx.txt")), dir.File("sets.txt"), dir.File("rules.txt"));
  for (const char* format : {"0", "1"}) {
    const RunResult stored = RunVexmor(
        {"s", format[0] == '1' ? "sets.txt" : "rules.txt", "mining.db", format}, dir.path());
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(stored.err, "") << format;
  }

  Rowset expected = Rows(capture,
                         "SELECT Trans_ID, Protocol, Field, Value FROM Elements, Field_Type "
                         "WHERE Type_ID = Field_Type.ID");
  std::sort(expected.begin(), expected.end());
  Rowset items = Rows(mining,
                      "SELECT Itemset_ID, f.Protocol, f.Field, Value FROM Items, Field_Type f "
                      "WHERE Items.Field = f.id");
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, expected);
  // Rules: the body holds every item, and the last one is the head too.
  Rowset rules = Rows(mining,
                      "SELECT Rule_ID, f.Protocol, f.Field, e.Value FROM Elements e, "
                      "Field_Type f WHERE e.Field = f.id UNION ALL "
                      "SELECT r.ID, f.Protocol, f.Field, r.Value FROM Rules r, Field_Type f "
                      "WHERE r.Head = f.id");
  std::sort(rules.begin(), rules.end());
  Rowset heads = Rows(mining,
                      "SELECT r.ID, f.Protocol, f.Field, r.Value FROM Rules r, Field_Type f "
                      "WHERE r.Head = f.id");
  Rowset doubled = expected;
  doubled.insert(doubled.end(), heads.begin(), heads.end());
  std::sort(doubled.begin(), doubled.end());
  EXPECT_EQ(rules, doubled);
}

// A long item: apriori cuts it, so the export says so.
TEST(PipelineTest, ItemsLongerThanAprioriKeepsAreCounted) {
  TempDir dir;
  const std::string capture = dir.File("capture.db");
  MakeCapture(capture);
  Sql(capture,
      "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO Elements VALUES(1, 1, '" +
          std::string(300, 'v') +
          "');"
          "INSERT INTO Elements VALUES(1, 2, '" +
          std::string(200, 'v') + "');");
  const RunResult run = RunVexmor({"e", "capture.db", "tx.txt"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(HasWarningLine(run.err, "1 items are longer than 256 bytes")) << run.err;
}

}  // namespace

}  // namespace vexmor
