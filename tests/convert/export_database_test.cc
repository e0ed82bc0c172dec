// Command x end to end: the SQLite 3 file and the CSV folder read back
// through Python's sqlite3 and csv modules (and pandas) equal to the SQLite
// 2 rows, which this test reads itself through the SQLite 2 library; the
// types the values get; and what an existing output becomes on success,
// refusal, failure and interrupt.
#include <gtest/gtest.h>
#include <sqlite.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "test_util.h"

namespace vexmor {

namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Every table and view of the SQLite 2 file, read through the SQLite 2
// library, written as tests/data/read_back.py reads it.
void DumpRows(const std::string& database, const std::string& dump) {
  sqlite* db = sqlite_open(database.c_str(), 0, nullptr);
  ASSERT_NE(db, nullptr);
  const Rowset names = Rows(database,
                            "SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                            "ORDER BY rowid;");
  std::string text;
  for (const std::string& name : names) {
    text += "T " + Hex(name) + "\n";
    sqlite_vm* vm = nullptr;
    const std::string sql = "SELECT * FROM '" + name + "';";
    ASSERT_EQ(sqlite_compile(db, sql.c_str(), nullptr, &vm, nullptr), SQLITE_OK) << name;
    int n = 0;
    const char** values = nullptr;
    const char** columns = nullptr;
    for (bool first = true;; first = false) {
      const int rc = sqlite_step(vm, &n, &values, &columns);
      if (first) {
        text += "C";
        for (int i = 0; i < n; ++i) text += " " + Hex(columns[i]);
        text += "\n";
      }
      if (rc != SQLITE_ROW) break;
      text += "R";
      for (int i = 0; i < n; ++i) text += values[i] ? " =" + Hex(values[i]) : std::string(" -");
      text += "\n";
    }
    ASSERT_EQ(sqlite_finalize(vm, nullptr), SQLITE_OK);
  }
  sqlite_close(db);
  WriteFile(dump, text);
}

bool HavePython() { return std::system("python3 -c 'import sqlite3, csv' 2>/dev/null") == 0; }
bool HavePandas() { return std::system("python3 -c 'import pandas' 2>/dev/null") == 0; }

// Runs read_back.py on what x wrote from `database`; its output, and its
// exit status in *status.
std::string ReadBack(const TempDir& dir, const std::string& database, const std::string& sqlite3,
                     const std::string& csv, int* status) {
  DumpRows(database, dir.File("rows.txt"));
  const std::string command = "python3 " TEST_DATA_DIR "/read_back.py '" + dir.File("rows.txt") +
                              "' '" + sqlite3 + "' '" + csv + "' > '" + dir.File("python.txt") +
                              "' 2>&1";
  *status = std::system(command.c_str());
  return ReadFile(dir.File("python.txt"));
}

// The rows of `sql` on an SQLite 3 file, cells joined by '|', NULL as
// "<null>".
Rowset Rows3(const std::string& path, const std::string& sql) {
  Rowset rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  char* error = nullptr;
  auto add = [](void* out, int n, char** cells, char**) {
    std::string row;
    for (int i = 0; i < n; ++i)
      row += (i > 0 ? "|" : "") + std::string(cells[i] ? cells[i] : "<null>");
    static_cast<Rowset*>(out)->push_back(row);
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), add, &rows, &error), SQLITE_OK)
      << sql << ": " << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  return rows;
}

std::vector<std::string> SortedList(const std::string& path) {
  std::vector<std::string> names = ListDir(path);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Literal(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// The sample's capture database and the mining database that the sample
// pipeline (c, e, f, s, s, m) makes from it, as scripts/demo.sh runs it.
void MakeSampleDatabases(const TempDir& dir) {
  Sql(dir.File("capture.db"), ReadFile(SAMPLE_DIR "/capture.sql"));
  ASSERT_EQ(RunShell(dir.path(),
                     "\"$V\" c capture.db mining.db && "
                     "\"$V\" f capture.db rules.txt 0 -s20 -c80 -r && "
                     "\"$V\" f capture.db sets.txt 1 -s20 -tc && "
                     "\"$V\" s rules.txt mining.db 0 && "
                     "\"$V\" s sets.txt mining.db 1 && "
                     "\"$V\" m capture.db mining.db >/dev/null"),
            0);
}

TEST(ExportDatabaseTest, SampleDatabasesReadBackThroughPythonsReaders) {
  if (!HavePython()) GTEST_SKIP() << "python3 with its sqlite3 module is not installed";
  TempDir dir;
  MakeSampleDatabases(dir);
  for (const std::string name : {"capture", "mining"}) {
    SCOPED_TRACE(name);
    const std::string database = dir.File(name + ".db");
    const RunResult sqlite3 = RunVexmor({"x", database, dir.File(name + ".sqlite3")});
    ASSERT_EQ(sqlite3.status, 0) << sqlite3.err;
    EXPECT_EQ(sqlite3.err, "");
    const RunResult csv = RunVexmor({"x", database, dir.File(name), "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    int status = 0;
    const std::string python =
        ReadBack(dir, database, dir.File(name + ".sqlite3"), dir.File(name), &status);
    EXPECT_EQ(status, 0) << python;
    EXPECT_NE(python.find("sqlite3: "), std::string::npos) << python;
    EXPECT_NE(python.find("csv: "), std::string::npos) << python;
    if (HavePandas()) {
      EXPECT_NE(python.find("pandas: "), std::string::npos) << python;
    }
  }
  // Counts, IDs and figures are numbers; values, names and transaction
  // IDs are texts, however they look.
  const std::string mining = dir.File("mining.sqlite3");
  EXPECT_EQ(Rows3(mining,
                  "SELECT DISTINCT typeof(ID), typeof(Head), typeof(Value), "
                  "typeof(Support), typeof(Confidence) FROM Rules;"),
            (Rowset{"integer|integer|text|real|real"}));
  EXPECT_EQ(Rows3(mining, "SELECT count(*) FROM Rules WHERE Support * 2 > Support;"),
            Rows3(mining, "SELECT count(*) FROM Rules;"));
  EXPECT_EQ(Rows3(mining,
                  "SELECT DISTINCT typeof(Rule_ID), typeof(Trans_ID) "
                  "FROM Rule_Transactions;"),
            (Rowset{"integer|text"}));
  EXPECT_EQ(Rows3(mining,
                  "SELECT DISTINCT typeof(id), typeof(Protocol), typeof(Field) "
                  "FROM Field_Type;"),
            (Rowset{"integer|text|text"}));
  EXPECT_EQ(Rows3(dir.File("capture.sqlite3"),
                  "SELECT DISTINCT typeof(Trans_ID), typeof(Type_ID), typeof(Value) "
                  "FROM Elements;"),
            (Rowset{"text|integer|text"}));
  // The views join as they did: a text Trans_ID or Field still meets the
  // integer it names.
  EXPECT_EQ(Rows3(mining, "SELECT count(*) FROM Rule_Items WHERE Protocol IS NULL;"),
            (Rowset{"0"}));
}

// Values that break naive writers and readers: separators, quotes, line
// ends, control bytes, bytes that are not UTF-8, `%%`-marked values, and
// texts that look like numbers but would not read back as their text.
const char* const kHostileTexts[] = {
    "a,b",
    "say \"hi\"",
    "cr\rlf\n",
    "\r\n",
    "tab\tx",
    ("\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
     "\x1a\x1b\x1c\x1d\x1e\x1f"),
    "\xff\xfe not UTF-8",
    "\xc3\x28",
    "\xed\xa0\x80",
    "caf\xc3\xa9",
    "50%%",
    "%41%%",
    "",
    "07",
    "+1",
    " 1",
    "1 ",
    "-0",
    "1e5",
    "1.0",
    "1.50",
    "nan",
    "inf",
    "0x10",
    "9223372036854775808",
    "1e+05",
    "NULL"};

void MakeHostileDatabase(const std::string& path) {
  std::string sql =
      "CREATE TABLE Hostile (id INTEGER PRIMARY KEY, n, r, t, note VARCHAR(20), k);"
      "CREATE TABLE Rule_Transactions (Rule_ID, Trans_ID);"
      "CREATE TABLE \"a/b\" (v); CREATE TABLE \"..\" (v); CREATE TABLE \"x\ty\" (v);"
      "CREATE TABLE \"100%\" (v);"
      "CREATE TABLE Declared (c INTEGER, d REAL, u UNIQUE, b BLOB);"
      "INSERT INTO Declared VALUES ('5', '1.5', 'a', '0.5');"
      "INSERT INTO Declared VALUES ('07', 'x', 'b', '2');"
      "CREATE INDEX Hostile_t ON Hostile (t);"
      "CREATE VIEW Hostile_View AS SELECT id, t FROM Hostile WHERE id > 1;"
      "INSERT INTO Rule_Transactions VALUES (1, 7); INSERT INTO Rule_Transactions VALUES (2, 8);"
      "INSERT INTO \"a/b\" VALUES ('slash'); INSERT INTO \"..\" VALUES ('dots');"
      "INSERT INTO \"x\ty\" VALUES ('tab'); INSERT INTO \"100%\" VALUES ('percent');";
  const char* const numbers[] = {"1", "-5", "0", "9223372036854775807", nullptr};
  const char* const reals[] = {"0.5", "91.66666666666667", "2", "1e-05", "1e+16", nullptr};
  int row = 0;
  for (const char* text : kHostileTexts) {
    const char* n = numbers[row % 5];
    const char* r = reals[row % 6];
    sql += "INSERT INTO Hostile (n, r, t, note, k) VALUES (" +
           (n ? Literal(n) : std::string("NULL")) + ", " + (r ? Literal(r) : "NULL") + ", " +
           Literal(text) + ", '123', " + Literal(std::to_string(row)) + ");";
    ++row;
  }
  sql += "INSERT INTO Hostile (t) VALUES (NULL);";
  Sql(path, sql);
}

TEST(ExportDatabaseTest, HostileValuesReadBackThroughPythonsReaders) {
  if (!HavePython()) GTEST_SKIP() << "python3 with its sqlite3 module is not installed";
  TempDir dir;
  const std::string database = dir.File("hostile.db");
  MakeHostileDatabase(database);
  const RunResult sqlite3 = RunVexmor({"x", database, dir.File("out.sqlite3")});
  ASSERT_EQ(sqlite3.status, 0) << sqlite3.err;
  const RunResult csv = RunVexmor({"x", database, dir.File("out"), "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  int status = 0;
  const std::string python =
      ReadBack(dir, database, dir.File("out.sqlite3"), dir.File("out"), &status);
  EXPECT_EQ(status, 0) << python;
  if (HavePandas()) {
    EXPECT_NE(python.find("pandas: 8 tables and views equal"), std::string::npos) << python;
  }
  // The names that could not stay file names, each said.
  EXPECT_TRUE(HasWarningLine(csv.err, "table 'a/b' is written as 'a%2Fb.csv'")) << csv.err;
  EXPECT_TRUE(HasWarningLine(csv.err, "table '..' is written as '%2E..csv'")) << csv.err;
  EXPECT_TRUE(HasWarningLine(csv.err, "table 'x\ty' is written as 'x%09y.csv'")) << csv.err;
  EXPECT_TRUE(HasWarningLine(csv.err, "table '100%' is written as '100%25.csv'")) << csv.err;
  EXPECT_EQ(SortedList(dir.File("out")),
            (std::vector<std::string>{"%2E..csv", "100%25.csv", "Declared.csv", "Hostile.csv",
                                      "Hostile_View.csv", "Rule_Transactions.csv", "a%2Fb.csv",
                                      "x%09y.csv"}));
}

TEST(ExportDatabaseTest, OnlyNumbersThatReadBackAsTheirTextAreNumbers) {
  TempDir dir;
  const std::string database = dir.File("hostile.db");
  MakeHostileDatabase(database);
  const std::string out = dir.File("out.sqlite3");
  const RunResult run = RunVexmor({"x", database, out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasWarningLine(run.err,
                             "column 'c' of table 'Declared' is declared 'INTEGER' but "
                             "holds texts; written as TEXT"))
      << run.err;
  // n: integers and NULL; r: reals with integers among them; t: texts; note
  // is declared a text; Trans_ID is one of the tool's texts, where a column
  // of the same name in a table of another schema (k) is not.
  EXPECT_EQ(Rows3(out, "SELECT sql FROM sqlite_master WHERE name = 'Hostile';"),
            (Rowset{"CREATE TABLE \"Hostile\" (\"id\" INTEGER PRIMARY KEY, \"n\" INTEGER, "
                    "\"r\" REAL, \"t\" TEXT, \"note\" VARCHAR(20), \"k\" INTEGER)"}));
  EXPECT_EQ(Rows3(out,
                  "SELECT DISTINCT typeof(n), typeof(r), typeof(note), typeof(k) "
                  "FROM Hostile WHERE n IS NOT NULL AND r IS NOT NULL;"),
            (Rowset{"integer|real|text|integer"}));
  EXPECT_EQ(Rows3(out, "SELECT n * 2, r * 2 FROM Hostile WHERE id <= 5;"),
            (Rowset{"2|1.0", "-10|183.333333333333", "0|4.0", "1.84467440737096e+19|2.0e-05",
                    "<null>|2.0e+16"}));
  EXPECT_EQ(Rows3(out, "SELECT DISTINCT typeof(Trans_ID) FROM Rule_Transactions;"),
            (Rowset{"text"}));
  // Texts that are not UTF-8 are blobs of their bytes; every other value of
  // t is the text stored.
  EXPECT_EQ(Rows3(out, "SELECT hex(t) FROM Hostile WHERE typeof(t) = 'blob' ORDER BY id;"),
            (Rowset{"FFFE206E6F74205554462D38", "C328", "EDA080"}));
  Rowset texts;
  for (const char* text : kHostileTexts)
    if (text[0] != '\xff' && text[0] != '\xc3' && text[0] != '\xed') texts.push_back(text);
  EXPECT_EQ(Rows3(out, "SELECT t FROM Hostile WHERE typeof(t) = 'text' ORDER BY id;"), texts);
  EXPECT_EQ(Rows3(out, "SELECT count(*) FROM Hostile WHERE t IS NULL;"), (Rowset{"1"}));
  EXPECT_EQ(Rows3(out,
                  "SELECT name FROM sqlite_master WHERE type IN ('index', 'view') "
                  "AND name LIKE 'Hostile%' ORDER BY name;"),
            (Rowset{"Hostile_View", "Hostile_t"}));
  EXPECT_EQ(Rows3(out, "PRAGMA integrity_check;"), (Rowset{"ok"}));
  // A declared numeric type would turn "07" into 7: such a column is
  // written as TEXT, and said; a UNIQUE constraint keeps its index.
  EXPECT_EQ(Rows3(out, "SELECT sql FROM sqlite_master WHERE tbl_name = 'Declared';"),
            (Rowset{"CREATE TABLE \"Declared\" (\"c\" TEXT, \"d\" TEXT, \"u\" TEXT, \"b\" BLOB)",
                    "CREATE UNIQUE INDEX \"(Declared autoindex 1)\" ON \"Declared\" (\"u\")"}));
  EXPECT_EQ(Rows3(out, "SELECT c, d FROM Declared;"), (Rowset{"5|1.5", "07|x"}));
  // A column without affinity keeps each value as it is bound: numbers.
  EXPECT_EQ(Rows3(out, "SELECT typeof(b), b * 2 FROM Declared;"), (Rowset{"real|1.0", "real|4.0"}));
}

TEST(ExportDatabaseTest, CsvFieldsAreQuotedAsRfc4180Says) {
  TempDir dir;
  const std::string database = dir.File("csv.db");
  Sql(database,
      "CREATE TABLE \"Odd,Name\" (a, \"b \"\"q\"\"\");"
      "INSERT INTO \"Odd,Name\" VALUES (NULL, '');"
      "INSERT INTO \"Odd,Name\" VALUES ('x,y', 'q\"q');"
      "INSERT INTO \"Odd,Name\" VALUES ('cr\rx', 'lf\ny');"
      "INSERT INTO \"Odd,Name\" VALUES ('plain', '\xff');");
  ASSERT_EQ(RunVexmor({"x", database, dir.File("out"), "csv"}).status, 0);
  EXPECT_EQ(ReadFile(dir.File("out/Odd,Name.csv")),
            "a,\"b \"\"q\"\"\"\r\n"
            ",\"\"\r\n"
            "\"x,y\",\"q\"\"q\"\r\n"
            "\"cr\rx\",\"lf\ny\"\r\n"
            "plain,\xff\r\n");
}

TEST(ExportDatabaseTest, AViewThatCannotBeReadIsNamedAndLeftOut) {
  TempDir dir;
  const std::string database = dir.File("views.db");
  Sql(database,
      "CREATE TABLE t (a); INSERT INTO t VALUES (1);"
      "CREATE VIEW good AS SELECT a FROM t; CREATE VIEW bad AS SELECT missing FROM t;");
  const RunResult sqlite3 = RunVexmor({"x", database, dir.File("out.sqlite3")});
  ASSERT_EQ(sqlite3.status, 0) << sqlite3.err;
  EXPECT_TRUE(HasWarningLine(sqlite3.err, "view 'bad' left out")) << sqlite3.err;
  EXPECT_EQ(Rows3(dir.File("out.sqlite3"), "SELECT name FROM sqlite_master ORDER BY name;"),
            (Rowset{"good", "t"}));
  const RunResult csv = RunVexmor({"x", database, dir.File("out"), "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(HasWarningLine(csv.err, "view 'bad' left out")) << csv.err;
  EXPECT_NE(csv.out.find("Wrote '" + dir.File("out") + "': 1 tables and 1 views, 2 rows\n"),
            std::string::npos)
      << csv.out;
  EXPECT_EQ(SortedList(dir.File("out")), (std::vector<std::string>{"good.csv", "t.csv"}));
}

// A REAL column turns every integer bound to it into a double: one beyond
// 2^53 would be rounded, so such a column is written as INTEGER, and said;
// one of exact integers keeps its type. Defaults are carried over.
TEST(ExportDatabaseTest, ARealColumnOfIntegersADoubleWouldRoundIsWrittenAsInteger) {
  TempDir dir;
  const std::string database = dir.File("reals.db");
  Sql(database,
      "CREATE TABLE t (big REAL, f FLOAT DEFAULT 5, small DOUBLE, d DEFAULT 'it''s');"
      "INSERT INTO t VALUES (9007199254740993, 9223372036854775807, 3, NULL);"
      "INSERT INTO t VALUES (-9223372036854775808, 1, 4, 'x');");
  const std::string out = dir.File("out.sqlite3");
  const RunResult run = RunVexmor({"x", database, out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasWarningLine(run.err,
                             "column 'big' of table 't' is declared 'REAL' but holds integers "
                             "that a real would round; written as INTEGER"))
      << run.err;
  EXPECT_EQ(Rows3(out, "SELECT sql FROM sqlite_master;"),
            (Rowset{"CREATE TABLE \"t\" (\"big\" INTEGER, \"f\" INTEGER DEFAULT '5', "
                    "\"small\" DOUBLE, \"d\" TEXT DEFAULT 'it''s')"}));
  EXPECT_EQ(Rows3(out, "SELECT big, typeof(big), f, small, typeof(small) FROM t;"),
            (Rowset{"9007199254740993|integer|9223372036854775807|3.0|real",
                    "-9223372036854775808|integer|1|4.0|real"}));
}

// Indexes and views are made after the rows, each rolled back whole when
// SQLite 3 refuses it: without a journal, a unique index that the typed
// values break ("100000" and "1e+05", distinct texts in SQLite 2's BLOB
// column, are one number) stayed in the catalogue with rows missing from
// it, a file that fails its integrity check (and counts no rows through the
// index). A failure of the machine as an index is built (no temporary file
// for its sort) fails the export instead of leaving the index out.
TEST(ExportDatabaseTest, AnIndexSqlite3RefusesIsLeftOutWholeAndAFailedOneFailsTheExport) {
  TempDir dir;
  const std::string database = dir.File("unique.db");
  Sql(database,
      "CREATE TABLE u (k BLOB UNIQUE, v); INSERT INTO u VALUES ('100000', 'a');"
      "INSERT INTO u VALUES ('1e+05', 'b'); CREATE INDEX uv ON u (v);"
      "CREATE VIEW bad AS SELECT missing FROM u;");
  const std::string out = dir.File("out.sqlite3");
  const RunResult run = RunVexmor({"x", database, out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasWarningLine(run.err, "index '(u autoindex 1)' left out: SQLite 3 can't read it"))
      << run.err;
  EXPECT_TRUE(HasWarningLine(run.err, "view 'bad' left out")) << run.err;
  EXPECT_EQ(Rows3(out, "PRAGMA integrity_check;"), (Rowset{"ok"}));
  EXPECT_EQ(Rows3(out, "SELECT name FROM sqlite_master ORDER BY name;"), (Rowset{"u", "uv"}));
  EXPECT_EQ(Rows3(out, "SELECT count(*) FROM u;"), (Rowset{"2"}));

  // Rows enough that the index's sort goes to a temporary file.
  const std::string big = dir.File("big.db");
  std::string sql = "BEGIN; CREATE TABLE t (a TEXT); CREATE INDEX ta ON t (a);";
  for (int i = 0; i < 20000; ++i)
    sql += "INSERT INTO t VALUES ('" + std::to_string(i) + std::string(200, 'x') + "');";
  Sql(big, sql + "COMMIT;");
  WriteFile(out, "");
  const RunResult failed = RunVexmor({"x", big, out}, "", FailingCall("OPEN", "etilqs_"));
  EXPECT_EQ(failed.status, 1) << failed.err;
  EXPECT_TRUE(HasErrorLine(
      failed.err, "can't write the SQLite 3 file '" + out + "': can't write the index 'ta': "))
      << failed.err;
  EXPECT_EQ(ReadFile(out), "");
  EXPECT_EQ(SortedList(dir.path()),
            (std::vector<std::string>{"big.db", "out.sqlite3", "unique.db"}));
}

// What is at the output path before each case, and what x must say.
struct Refusal {
  const char* what;
  const char* format;  // null for the default
  void (*make)(const std::string& out, const std::string& database);
  const char* error;
};

void MakeText(const std::string& out, const std::string&) { WriteFile(out, "notes\n"); }
void MakeSqlite2(const std::string& out, const std::string&) { MakeMining(out); }
void MakeFolderWithOther(const std::string& out, const std::string&) {
  mkdir(out.c_str(), 0777);
  WriteFile(out + "/Rules.csv", "ID\r\n");
  WriteFile(out + "/notes.txt", "keep me\n");
}
void MakeFolderWithFolder(const std::string& out, const std::string&) {
  mkdir(out.c_str(), 0777);
  mkdir((out + "/sub.csv").c_str(), 0777);
}
void MakeSqlite3(const std::string& out, const std::string&);
void MakeSqlite3WithJournal(const std::string& out, const std::string& database) {
  MakeSqlite3(out, database);
  WriteFile(out + "-wal", "");
}
void MakeSqlite3(const std::string& out, const std::string&) {
  ASSERT_EQ(std::system(("python3 -c \"import sqlite3; sqlite3.connect('" + out +
                         "').execute('create table k(a)')\"")
                            .c_str()),
            0);
}

TEST(ExportDatabaseTest, AnOutputOfAnotherKindIsRefusedAndLeftAsItWas) {
  const Refusal refusals[] = {
      {"a text file", nullptr, MakeText, "exists and is not an SQLite 3 database; left unchanged"},
      {"an SQLite 2 file", nullptr, MakeSqlite2,
       "exists and is not an SQLite 3 database; left unchanged"},
      {"a folder", nullptr, MakeFolderWithOther,
       "exists and is not an SQLite 3 database; left unchanged"},
      {"an SQLite 3 file in use", nullptr, MakeSqlite3WithJournal, "has the journal '"},
      {"a text file as csv", "csv", MakeText,
       "exists and is not a folder of CSV files; left unchanged"},
      {"a folder with other files", "csv", MakeFolderWithOther,
       "exists and is not a folder of CSV files; left unchanged"},
      {"a folder with a folder", "csv", MakeFolderWithFolder,
       "exists and is not a folder of CSV files; left unchanged"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    TempDir dir;
    const std::string database = dir.File("mining.db");
    MakeMining(database);
    const std::string out = dir.File("out");
    refusal.make(out, database);
    const std::string before = FileExists(out + "/notes.txt") ? ReadFile(out + "/notes.txt") : "";
    std::vector<std::string> args = {"x", database, out};
    if (refusal.format != nullptr) args.push_back(refusal.format);
    const RunResult run = RunVexmor(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasErrorLine(run.err, "'" + out + "' " + refusal.error)) << run.err;
    if (!before.empty()) {
      EXPECT_EQ(ReadFile(out + "/notes.txt"), before);
    }
    for (const std::string& name : ListDir(dir.path())) EXPECT_NE(name[0], '.') << name;
  }
  TempDir dir;
  const std::string database = dir.File("mining.db");
  MakeMining(database);
  const RunResult same = RunVexmor({"x", database, database});
  EXPECT_EQ(same.status, 1);
  EXPECT_TRUE(HasErrorLine(same.err, "SQLite 3 file '" + database + "' is the database '" +
                                         database + "' itself; left unchanged"))
      << same.err;
  // A database named like a CSV file, in the folder that would be replaced.
  mkdir(dir.File("exports").c_str(), 0777);
  const std::string inside = dir.File("exports/mining.csv");
  MakeMining(inside);
  const RunResult holds = RunVexmor({"x", inside, dir.File("exports"), "csv"});
  EXPECT_EQ(holds.status, 1);
  EXPECT_TRUE(HasErrorLine(holds.err, "the CSV folder '" + dir.File("exports") +
                                          "' holds the database '" + inside + "'; left unchanged"))
      << holds.err;
  EXPECT_EQ(Rows(inside, "SELECT count(*) FROM Field_Type;"), (Rowset{"1"}));
  const RunResult format = RunVexmor({"x", database, dir.File("out"), "parquet"});
  EXPECT_EQ(format.status, 255);
  EXPECT_TRUE(HasErrorLine(format.err, "the format must be sqlite3 or csv, not 'parquet'"));
  EXPECT_FALSE(FileExists(dir.File("out")));
}

TEST(ExportDatabaseTest, AnOutputOfTheAskedKindIsReplacedWhole) {
  TempDir dir;
  const std::string database = dir.File("mining.db");
  MakeMining(database);
  const std::string out = dir.File("out.sqlite3");
  MakeSqlite3(out, database);
  chmod(out.c_str(), 0640);
  ASSERT_EQ(RunVexmor({"x", database, out}).status, 0);
  EXPECT_EQ(Rows3(out, "SELECT name FROM sqlite_master WHERE type = 'table';"),
            (Rowset{"Field_Type"}));
  struct stat info;
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // A folder of an earlier export: its files that the new one does not
  // write go with it.
  const std::string folder = dir.File("out");
  mkdir(folder.c_str(), 0777);
  WriteFile(folder + "/Rules.csv", "ID\r\n1\r\n");
  ASSERT_EQ(RunVexmor({"x", database, folder, "csv"}).status, 0);
  EXPECT_EQ(ListDir(folder), (std::vector<std::string>{"Field_Type.csv"}));
  EXPECT_EQ(ReadFile(folder + "/Field_Type.csv"), "id,Protocol,Field\r\n1,TCP,port\r\n");
  EXPECT_EQ(ListDir(dir.path()).size(), 3u);  // no temporary left
  // A folder named with a slash at its end, as a shell completes it, new
  // or existing, or through a link to "out/": the temporary goes beside
  // the folder, not inside it (whose exchange with the folder failed).
  symlink("out/", dir.File("link").c_str());
  for (const std::string& name : {folder + "/", dir.File("new//"), dir.File("link")}) {
    SCOPED_TRACE(name);
    const RunResult run = RunVexmor({"x", database, name, "csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(name + "/Field_Type.csv"), "id,Protocol,Field\r\n1,TCP,port\r\n");
  }
  EXPECT_EQ(ListDir(folder), (std::vector<std::string>{"Field_Type.csv"}));
  EXPECT_EQ(ListDir(dir.path()).size(), 5u);
}

// A run stopped by a signal or a failure leaves the old output as it was
// and no temporary beside it.
TEST(ExportDatabaseTest, AStoppedOrFailedRunLeavesTheOldOutput) {
  struct Case {
    const char* what;
    const char* format;
    std::map<std::string, std::string> env;
    int status;
  };
  const Case cases[] = {
      {"SIGTERM as the file opens", "sqlite3", TermSignalAt("AT_OPEN", "/.out."), 130},
      {"a failed sync", "sqlite3", FailingCall("FSYNC", "/.out."), 1},
      {"SIGTERM as a CSV file opens", "csv", TermSignalAt("AT_OPEN", "Field_Type.csv"), 130},
      {"a failed CSV sync", "csv", FailingCall("FSYNC", "Field_Type.csv"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string database = dir.File("mining.db");
    MakeMining(database);
    const std::string out = dir.File("out");
    if (std::string(c.format) == "csv") {
      mkdir(out.c_str(), 0777);
      WriteFile(out + "/Old.csv", "old\r\n");
    } else {
      WriteFile(out, "");
    }
    const RunResult run = RunVexmor({"x", database, out, c.format}, "", c.env);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 130) {
      EXPECT_TRUE(HasErrorLine(run.err, "the export interrupted; '" + out + "' left as it was"))
          << run.err;
    }
    if (std::string(c.format) == "csv") {
      EXPECT_EQ(SortedList(out), (std::vector<std::string>{"Old.csv"}));
    } else {
      EXPECT_EQ(ReadFile(out), "");
    }
    EXPECT_EQ(SortedList(dir.path()), (std::vector<std::string>{"mining.db", "out"}));
  }
}

}  // namespace

}  // namespace vexmor
