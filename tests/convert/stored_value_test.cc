// Which stored texts become numbers, which bytes are UTF-8, and which
// names need another file name: tables of cases against the rules.
#include "convert/stored_value.h"

#include <gtest/gtest.h>

#include "convert/csv_file_name.h"

namespace vexmor {

namespace {

// Runs literal cases through the classifier of single texts, the one for whole columns, the UTF-8
// check and the CSV file naming. Each test loops over its own table and shows the failing row, and
// the tests share no state. A text counts as a number when its value would be written back the
// same: "07" would come back as "7", so it stays text.
TEST(StoredValueTest, ANumberIsOneOnlyWhenItsTextReadsBackTheSame) {
  const struct {
    const char* text;
    ValueKind kind;
  } cases[] = {
      {"0", ValueKind::kInteger},
      {"-5", ValueKind::kInteger},
      {"9223372036854775807", ValueKind::kInteger},
      {"-9223372036854775808", ValueKind::kInteger},
      {"9223372036854775808", ValueKind::kText},
      {"07", ValueKind::kText},
      {"-0", ValueKind::kText},
      {"+1", ValueKind::kText},
      {" 1", ValueKind::kText},
      {"1 ", ValueKind::kText},
      {"", ValueKind::kText},
      {"-", ValueKind::kText},
      {"0.5", ValueKind::kReal},
      {"-0.5", ValueKind::kReal},
      {"91.66666666666667", ValueKind::kReal},
      {"1.0909090909090908", ValueKind::kReal},
      {"1e-05", ValueKind::kReal},
      {"1e+16", ValueKind::kReal},
      {"91.666666666666671", ValueKind::kText},  // the same double, not its shortest text
      {"1e5", ValueKind::kText},
      {"1e+05", ValueKind::kReal},  // shorter than "100000"
      {"1e+5", ValueKind::kText},
      {"1.0", ValueKind::kText},
      {"1.50", ValueKind::kText},
      {".5", ValueKind::kText},
      {"0.", ValueKind::kText},
      {"-0.0", ValueKind::kText},
      {"nan", ValueKind::kText},
      {"inf", ValueKind::kText},
      {"1e999", ValueKind::kText},
      {"0x10", ValueKind::kText},
  };
  for (const auto& c : cases) {
    int64_t integer = 0;
    double real = 0;
    EXPECT_EQ(KindOf(c.text, &integer, &real), c.kind) << "'" << c.text << "'";
  }
  // The table checks kinds only; these calls check that the parsed value reaches the output of its
  // type.
  int64_t integer = 0;
  double real = 0;
  KindOf("-42", &integer, &real);
  EXPECT_EQ(integer, -42);
  KindOf("0.25", &integer, &real);
  EXPECT_EQ(real, 0.25);
}

// Integers and reals mix to reals, and one text makes the column text wherever it stands.
// 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, so beside a real it
// turns the column to text, in either order.
TEST(StoredValueTest, AColumnIsOfTheKindOfAllItsValues) {
  const struct {
    std::vector<const char*> values;
    ColumnKind::Kind kind;
  } cases[] = {
      {{}, ColumnKind::kEmpty},
      {{"1", "2"}, ColumnKind::kInteger},
      {{"1", "0.5"}, ColumnKind::kReal},
      {{"0.5", "1"}, ColumnKind::kReal},
      {{"1", "07"}, ColumnKind::kText},
      {{"07", "1"}, ColumnKind::kText},
      {{"0.5", "x", "1"}, ColumnKind::kText},
      // An integer that a double cannot hold exactly keeps a column of
      // reals texts.
      {{"9007199254740992", "0.5"}, ColumnKind::kReal},
      {{"9007199254740993", "0.5"}, ColumnKind::kText},
      {{"0.5", "-9007199254740993"}, ColumnKind::kText},
      {{"9007199254740993"}, ColumnKind::kInteger},
  };
  for (const auto& c : cases) {
    // Add accumulates, so each case needs a fresh column.
    ColumnKind column;
    for (const char* value : c.values) column.Add(value);
    EXPECT_EQ(column.kind(), c.kind) << testing::PrintToString(c.values);
  }
}

// The upper limit is tested from both sides: f4 8f bf bf is U+10FFFF and passes, f4 90 80 80 is
// one past it and fails. The overlong rows c0 af and e0 80 af both spell '/', whose valid form is
// one byte.
TEST(StoredValueTest, Utf8IsStrict) {
  const struct {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain \x01\x1f", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x82\xac", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xf4\x8f\xbf\xbf", true},
      {"\xff", false},
      {"\xc3", false},              // cut short
      {"\xc3\x28", false},          // a second byte that does not continue
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\x80", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
  // A sequence cut short by the end of the bytes, whatever follows them.
  EXPECT_FALSE(IsValidUtf8(std::string_view("caf\xc3\xa9", 4)));
  // The third byte lies just past the view, so a check that ignored the length would accept this.
  EXPECT_FALSE(IsValidUtf8(std::string_view("\xe2\x82\xac", 2)));
}

// A byte that cannot stay becomes % and two upper-case hex digits, so a tab gives %09. A dot is
// replaced only at the start of a name, so "a.b" keeps its own. The percent sign is replaced too,
// or "a%2Fb" and "a/b" would share one file.
TEST(StoredValueTest, CsvFileNamesStayInTheFolderAndApart) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Rules", "Rules.csv"},
      {"Rule Items, v2", "Rule Items, v2.csv"},
      {"caf\xc3\xa9", "caf\xc3\xa9.csv"},
      {"a/b", "a%2Fb.csv"},
      {"..", "%2E..csv"},
      {".hidden", "%2Ehidden.csv"},
      {"a.b", "a.b.csv"},
      {"x\ty\x7f", "x%09y%7F.csv"},
      {"a%2Fb", "a%252Fb.csv"},  // apart from "a/b"
  };
  for (const auto& c : cases) EXPECT_EQ(CsvFileName(c.name), c.file) << c.name;
}

}  // namespace

}  // namespace vexmor
