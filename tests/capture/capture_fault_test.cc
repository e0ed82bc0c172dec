// Commands c and e on inputs and outputs that fail: each run says what went
// wrong on standard error, exits with 1 and leaves no half-written data.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "test_util.h"

namespace vexmor {

namespace {

class CaptureFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeCapture(capture_);
    Sql(capture_,
        "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
        "INSERT INTO Elements VALUES(1, 1, 'v');");
  }
  RunResult Run(const std::string& command, const std::string& in, const std::string& out) {
    return RunVexmor({command, in, out}, dir_.path());
  }

  TempDir dir_;
  std::string capture_ = dir_.File("capture.db");
};

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Empty when `got` holds the bytes of `want`; else their sizes and the
// first byte where they part, never the bytes themselves, which for a file
// of many megabytes would flood the test's log.
std::string Mismatch(const std::string& got, const std::string& want) {
  if (got == want) return "";
  const auto parted = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  return std::to_string(got.size()) + " bytes where " + std::to_string(want.size()) +
         " were expected, parting at byte " + std::to_string(parted.first - got.begin());
}

// Broken capture databases: missing, empty, truncated, random bytes.
std::vector<std::pair<std::string, std::string>> BrokenCaptures(const std::string& good) {
  const std::string bytes = ReadFile(good);
  return {{"empty.db", ""},
          {"truncated.db", bytes.substr(0, 1500)},
          {"random.db", RandomBytes(4096, 12345)}};
}

TEST_F(CaptureFaultTest, MergeFromBrokenCapturesFailsAndAddsNothing) {
  for (const auto& [name, bytes] : BrokenCaptures(capture_)) WriteFile(dir_.File(name), bytes);
  Sql(dir_.File("nocat.db"), "CREATE TABLE other(a);");
  for (const char* name : {"missing.db", "empty.db", "truncated.db", "random.db", "nocat.db"}) {
    const RunResult run = Run("c", name, "mining.db");
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_TRUE(HasErrorLine(run.err, name)) << run.err;
    EXPECT_EQ(run.out, "Merging Field-Type tables...\n") << name;
    EXPECT_FALSE(FileExists(dir_.File("mining.db"))) << name;  // not even empty
  }
}

// A merge that fails part-way (a catalogue whose columns have other names)
// changes no byte of the mining database, and a new one is removed.
TEST_F(CaptureFaultTest, FailedMergeLeavesTheMiningDatabaseAsItWas) {
  Sql(dir_.File("odd.db"),
      "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Proto, Fld);"
      "INSERT INTO Field_Type VALUES(1, 'IP', 'proto');");
  Sql(dir_.File("other.db"), "CREATE TABLE other(a);");
  ASSERT_EQ(Run("c", "capture.db", "merged.db").status, 0);
  for (const char* mining : {"other.db", "merged.db", "new.db"}) {
    const bool existed = FileExists(dir_.File(mining));
    const std::string before = existed ? ReadFile(dir_.File(mining)) : "";
    const RunResult run = Run("c", "odd.db", mining);
    EXPECT_EQ(run.status, 1) << mining;
    EXPECT_TRUE(HasErrorLine(
        run.err, "merging the catalogue of 'odd.db' into '" + std::string(mining) + "' failed at"))
        << run.err;
    EXPECT_TRUE(HasErrorLine(run.err, std::string("; '") + mining + "' left as it was"));
    if (existed)
      EXPECT_EQ(ReadFile(dir_.File(mining)), before) << mining;
    else
      EXPECT_FALSE(FileExists(dir_.File(mining)));
    EXPECT_FALSE(FileExists(dir_.File(std::string(mining) + "-journal")));
  }
}

TEST_F(CaptureFaultTest, MergeIntoAnUnusableMiningDatabaseFails) {
  WriteFile(dir_.File("random.db"), std::string(3000, '\x5a'));
  for (const char* name : {"no/such/dir/mining.db", "random.db"}) {
    const RunResult run = Run("c", "capture.db", name);
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_TRUE(HasErrorLine(run.err, name)) << run.err;
  }
}

TEST_F(CaptureFaultTest, MergeIntoALockedMiningDatabaseFails) {
  Sql(dir_.File("mining.db"), "CREATE TABLE placeholder(a);");
  const std::string before = ReadFile(dir_.File("mining.db"));
  {
    DatabaseLocker locker(dir_.File("mining.db"));
    const RunResult run = Run("c", "capture.db", "mining.db");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasErrorLine(run.err,
                             "can't read mining database 'mining.db': database is "
                             "locked"))
        << run.err;
  }
  EXPECT_EQ(ReadFile(dir_.File("mining.db")), before);
}

// Swapped arguments, a text file or an SQLite 3 file given as a database,
// a mistyped capture path: refused before anything is written or created.
TEST_F(CaptureFaultTest, MergeRefusesFilesThatAreNotItsDatabases) {
  const std::string notes = "notes: not a database\n";
  WriteFile(dir_.File("notes.txt"), notes);
  WriteFile(dir_.File("v3.db"), std::string("SQLite format 3\0", 16) + std::string(200, '\0'));
  const struct {
    const char* capture;
    const char* mining;
    std::string message;
  } cases[] = {
      {"capture.db", "notes.txt", "mining database 'notes.txt' is not an SQLite 2 database"},
      {"capture.db", "v3.db", "mining database 'v3.db' is an SQLite 3 database"},
      {"notes.txt", "new.db", "capture database 'notes.txt' is not an SQLite 2 database"},
      {"nothere.db", "new.db",
       "can't open capture database 'nothere.db' (error 2: no such file or directory)"},
  };
  for (const auto& c : cases) {
    const RunResult run = Run("c", c.capture, c.mining);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_TRUE(HasErrorLine(run.err, c.message)) << run.err;
  }
  EXPECT_EQ(ReadFile(dir_.File("notes.txt")), notes);
  EXPECT_EQ(ReadFile(dir_.File("v3.db")).size(), 216u);
  EXPECT_FALSE(FileExists(dir_.File("new.db")));
  EXPECT_FALSE(FileExists(dir_.File("nothere.db")));
}

TEST_F(CaptureFaultTest, ExportFromBrokenCapturesFailsAndWritesNothing) {
  for (const auto& [name, bytes] : BrokenCaptures(capture_)) WriteFile(dir_.File(name), bytes);
  Sql(dir_.File("notx.db"), "CREATE TABLE Elements(Trans_ID, Type_ID, Value);");
  for (const char* name : {"missing.db", "empty.db", "truncated.db", "random.db", "notx.db"}) {
    const RunResult run = Run("e", name, "tx.txt");
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_TRUE(HasErrorLine(run.err, name)) << run.err;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_FALSE(FileExists(dir_.File("tx.txt"))) << name;
  }
  EXPECT_FALSE(FileExists(dir_.File("missing.db")));
}

// A capture whose element pages are damaged past its schema opens, and the
// engine fails only while the export steps through the rows: the export
// reports how far it got, and the file it was creating is gone.
TEST_F(CaptureFaultTest, ExportFailingPartWayThroughTheCaptureWritesNothing) {
  std::string rows;
  std::string elements;
  for (int id = 1; id <= 20000; ++id) {
    rows += std::to_string(id) + ";0;0;1;0;100;2\n";
    elements += std::to_string(id) + ";1;value" + std::to_string(100000000 + id) + "\n";
  }
  WriteFile(dir_.File("rows.txt"), rows);
  WriteFile(dir_.File("elements.txt"), elements);
  MakeCapture(dir_.File("big.db"));
  Sql(dir_.File("big.db"), "COPY transactions FROM '" + dir_.File("rows.txt") +
                               "' USING DELIMITERS ';'; COPY Elements FROM '" +
                               dir_.File("elements.txt") + "' USING DELIMITERS ';';");
  std::string bytes = ReadFile(dir_.File("big.db"));
  bytes.replace(bytes.size() * 3 / 4, 1024, 1024, '\xff');  // among the element rows
  WriteFile(dir_.File("damaged.db"), bytes);
  const RunResult run = Run("e", "damaged.db", "tx.txt");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(HasErrorLine(run.err, "reading 'damaged.db' failed after")) << run.err;
  EXPECT_FALSE(FileExists(dir_.File("tx.txt")));
}

TEST_F(CaptureFaultTest, ExportFromALockedCaptureFails) {
  DatabaseLocker locker(capture_);
  const RunResult run = Run("e", "capture.db", "tx.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasErrorLine(run.err, "database is locked")) << run.err;
}

TEST_F(CaptureFaultTest, TransactionFileErrors) {
  ASSERT_EQ(mkdir(dir_.File("adir").c_str(), 0755), 0);
  MakeSocketFile(dir_.File("sock"));
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"adir", "can't create file 'adir' (error 17: file exists)"},
      {"no/such/dir/tx.txt", "can't create file 'no/such/dir/tx.txt' (error 2:"},
      {"sock", "can't open file 'sock' (error 6: no such device or address)"},
      {"/dev/full", "can't write to file descriptor"},
      {"/dev/full", "export failed; 0 whole lines delivered to '/dev/full'"},
  };
  for (const auto& c : cases) {
    const RunResult run = Run("e", "capture.db", c.path);
    EXPECT_EQ(run.status, 1) << c.path;
    EXPECT_TRUE(HasErrorLine(run.err, c.message)) << run.err;
    EXPECT_EQ(run.out.find("transactions:"), std::string::npos) << c.path;
  }
}

// A write, seek or close of the transaction file that fails part-way: the
// export says so, exits with 1 and takes back what it wrote, so that the
// file is as it was before the run (or gone, when the run created it).
TEST_F(CaptureFaultTest, TransactionFileFailuresTakeBackWhatWasWritten) {
  std::string rows = "BEGIN;";
  for (int id = 2; id <= 3000; ++id)
    rows += "INSERT INTO transactions VALUES(" + std::to_string(id) + ", 0, 0, 0, 0, 10, 1);";
  Sql(capture_, rows + "COMMIT;");
  const struct {
    std::map<std::string, std::string> env;
    long file_size_limit;
    bool existing_only;  // a new file is never sought
    std::string message;
  } cases[] = {
      {{}, 100000, false, "(error 27: file too large)"},
      {FailingCall("SEEK", "tx.txt"), -1, true, "can't seek on file descriptor"},
      {FailingCall("CLOSE", "tx.txt"), -1, false, "can't close file descriptor"},
  };
  for (const auto& c : cases) {
    for (const bool existing : {true, false}) {
      if (c.existing_only && !existing) continue;
      std::remove(dir_.File("tx.txt").c_str());
      if (existing) WriteFile(dir_.File("tx.txt"), "earlier\n");
      const RunResult run =
          RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), c.env, c.file_size_limit);
      EXPECT_EQ(run.status, 1) << c.message;
      EXPECT_TRUE(HasErrorLine(run.err, c.message)) << run.err;
      EXPECT_TRUE(EndsWith(run.err, "Error: writing the transaction file 'tx.txt' failed\n"))
          << run.err;
      EXPECT_EQ(run.out.find("transactions:"), std::string::npos) << run.out;
      if (existing)
        EXPECT_EQ(ReadFile(dir_.File("tx.txt")), "earlier\n") << c.message;
      else
        EXPECT_FALSE(FileExists(dir_.File("tx.txt"))) << c.message;
    }
  }
}

// Transactions 2 to 3000, and rows of transaction 1 stored after them, so
// that e inserts them into its first written line: they make that line
// longer than the first merge's whole output.
std::string LateRowsSql() {
  std::string rows = "BEGIN;";
  for (int id = 2; id <= 3000; ++id)
    rows += "INSERT INTO transactions VALUES(" + std::to_string(id) + ", 0, 0, 0, 0, 10, 1);";
  rows += "INSERT INTO Elements VALUES(3000, 1, 'x');";
  for (int late = 0; late < 20; ++late)
    rows += "INSERT INTO Elements VALUES(1, 2, '" + std::string(50000, 'w') + "');";
  return rows + "COMMIT;";
}

// Inserting rows stored after their transaction's place into the written
// lines fails on the file's size limit: the file is still as it was.
TEST_F(CaptureFaultTest, AFailedInsertionTakesBackWhatTheExportWrote) {
  Sql(capture_, LateRowsSql());
  for (const bool existing : {true, false}) {
    std::remove(dir_.File("tx.txt").c_str());
    if (existing) WriteFile(dir_.File("tx.txt"), "earlier\n");
    const RunResult run = RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), {}, 500000);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("adding them"), std::string::npos) << run.out;
    EXPECT_TRUE(HasErrorLine(run.err, "can't write to file descriptor")) << run.err;
    if (existing)
      EXPECT_EQ(ReadFile(dir_.File("tx.txt")), "earlier\n");
    else
      EXPECT_FALSE(FileExists(dir_.File("tx.txt")));
  }
}

// Every read of the capture fails once the insertion of late rows has
// begun, as it reads the transactions' IDs again: the export fails and the
// file is as it was, not left without its late rows.
TEST_F(CaptureFaultTest, AFailedReadOfTheIdsFailsTheInsertion) {
  Sql(capture_, LateRowsSql());
  WriteFile(dir_.File("tx.txt"), "earlier\n");
  auto env = FailingCall("SEEK", "capture.db");
  env["VEXMOR_ARM_AT_OUTPUT"] = "adding them";
  const RunResult run = RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), env);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("adding them"), std::string::npos) << run.out;
  EXPECT_TRUE(HasErrorLine(run.err, "can't read the transactions of 'capture.db'")) << run.err;
  EXPECT_EQ(Mismatch(ReadFile(dir_.File("tx.txt")), "earlier\n"), "");
}

// A signal as the insertion reads the written lines (at its first read, so
// whatever the machine's speed) stops it: the file is as it was.
TEST_F(CaptureFaultTest, ASignalWhileTheLinesAreReadStopsTheInsertion) {
  Sql(capture_, LateRowsSql());
  WriteFile(dir_.File("tx.txt"), "earlier\n");
  const RunResult run =
      RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), TermSignalAt("AT_PREAD", "tx.txt"));
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_NE(run.out.find("adding them"), std::string::npos) << run.out;
  EXPECT_EQ(Mismatch(ReadFile(dir_.File("tx.txt")), "earlier\n"), "");
}

TEST_F(CaptureFaultTest, InterruptedExportLeavesTheFileAsItWas) {
  std::string rows;
  std::string elements;
  for (int id = 2; id <= 300000; ++id) {
    rows += std::to_string(id) + ";0;0;0;0;10;1\n";
    elements += std::to_string(id) + ";1;value\n";
  }
  WriteFile(dir_.File("rows.txt"), rows);
  WriteFile(dir_.File("elements.txt"), elements);
  Sql(capture_, "COPY transactions FROM '" + dir_.File("rows.txt") +
                    "' USING DELIMITERS ';'; COPY Elements FROM '" + dir_.File("elements.txt") +
                    "' USING DELIMITERS ';';");
  WriteFile(dir_.File("tx.txt"), "earlier\n");
  Pipe out;
  const int pid = StartVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), {}, out.WritePath());
  out.CloseWrite();
  // Signal once the export has written lines beyond what its buffer holds.
  std::string seen;
  EXPECT_TRUE(WaitForText(out.read_fd(), "50000...\n", &seen)) << seen;
  EXPECT_GT(ReadFile(dir_.File("tx.txt")).size(), 100000u);
  kill(pid, SIGINT);
  EXPECT_EQ(WaitForExit(pid), 130);
  EXPECT_EQ(Mismatch(ReadFile(dir_.File("tx.txt")), "earlier\n"), "");
}

// A merge stopped by a signal while it copies a large catalogue: exit 130,
// a new mining database removed, an existing one as it was, no journal.
TEST_F(CaptureFaultTest, InterruptedMergeLeavesTheMiningDatabaseAsItWas) {
  std::string fields;
  for (int id = 100; id < 250000; ++id)
    fields +=
        std::to_string(id) + ";P" + std::to_string(id % 100) + ";f" + std::to_string(id) + "\n";
  WriteFile(dir_.File("fields.txt"), fields);
  Sql(capture_, "COPY Field_Type FROM '" + dir_.File("fields.txt") + "' USING DELIMITERS ';';");
  ASSERT_EQ(Run("c", "capture.db", "merged.db").status, 0);
  Sql(dir_.File("merged.db"), "DELETE FROM Field_Type WHERE id > 3;");
  const std::string before = ReadFile(dir_.File("merged.db"));
  const std::pair<int, std::string> cases[] = {
      {SIGINT, "merged.db"}, {SIGTERM, "new.db"}, {SIGHUP, "merged.db"}};
  for (const auto& [signal, mining] : cases) {
    const std::string journal = dir_.File(mining + "-journal");
    const std::string err = dir_.File("err");
    const int pid = StartVexmor({"c", "capture.db", mining}, dir_.path(), {}, "/dev/null", err);
    // Signal once the merge writes the mining database.
    EXPECT_TRUE(WaitForFile(journal)) << mining;
    kill(pid, signal);
    EXPECT_EQ(WaitForExit(pid), 130) << mining << " " << signal;
    EXPECT_TRUE(HasErrorLine(ReadFile(err), "merging the catalogue of 'capture.db' into '" +
                                                mining + "' interrupted; '" + mining +
                                                "' left as it was"))
        << ReadFile(err);
    // The statement the signal cut short is not a failure of its own.
    EXPECT_EQ(ReadFile(err).find("failed"), std::string::npos) << ReadFile(err);
    if (mining == "merged.db")
      EXPECT_TRUE(ReadFile(dir_.File(mining)) == before);
    else
      EXPECT_FALSE(FileExists(dir_.File(mining)));
    EXPECT_FALSE(FileExists(journal));
  }
}

// The sorted way's spill files, on a capture whose element rows (stored
// backwards, 5 MB of them) outgrow a sort's buffer: a full temporary
// directory, or a file that goes bad once read from (the last sort's, as
// the lines are delivered), fails the export, naming the file and the
// directory, and a signal as they are read back stops it; either way the
// file is left as it was and no spill file stays behind.
TEST_F(CaptureFaultTest, TheSortedWaysSpillFilesFailOrStopCleanly) {
  std::string sql = "BEGIN;";
  const std::string value(1000, 'v');
  for (int id = 2; id <= 5001; ++id)
    sql += "INSERT INTO transactions VALUES(" + std::to_string(id) + ", 0, 0, 0, 0, 10, 1);";
  for (int id = 5001; id >= 2; --id)
    sql += "INSERT INTO Elements VALUES(" + std::to_string(id) + ", 1, '" + value + "');";
  Sql(capture_, sql + "COMMIT;");
  const std::string tmp = dir_.File("tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
    const char* error;  // null for the signal's stop
  } cases[] = {
      {"full", FailingCall("PWRITE", "e-owners"),
       "writing the element rows' spill file in '%s' failed (error 28: no space left on device)"},
      {"unreadable", FailingCall("PREAD", "e-lines"),
       "reading the lines' items' spill file in '%s' failed (error 5: input/output error)"},
      {"signal", TermSignalAt("AT_PREAD", "e-"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto env = c.env;
    env["TMPDIR"] = tmp;
    // The last sort's runs are each read once before the delivery begins.
    env["VEXMOR_FAIL_PREAD_AFTER"] = "8";
    WriteFile(dir_.File("tx.txt"), "OLD");
    const RunResult run = RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), env);
    EXPECT_NE(run.out.find("sorting them"), std::string::npos) << run.out;
    if (c.error != nullptr) {
      char error[256];
      std::snprintf(error, sizeof error, c.error, tmp.c_str());
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(HasErrorLine(run.err, error)) << run.err;
    } else {
      EXPECT_EQ(run.status, 130) << run.err;
      EXPECT_EQ(run.err.find("spill"), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadFile(dir_.File("tx.txt")), "OLD");
    EXPECT_TRUE(ListDir(tmp).empty());
  }
}

// Running out of memory part-way through an export (a large allocation
// refused, as under a tight `ulimit -v`) fails it like any other failure:
// exit 1 saying so, the lines already written taken back from the file, no
// spill file left. Thousands of lines are delivered before the huge
// transaction, whose items outgrow the window and then the sorts' buffers.
TEST_F(CaptureFaultTest, ExportRunningOutOfMemoryLeavesTheFileAsItWas) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's runtime owns malloc";
  std::string sql = "BEGIN;";
  for (int id = 2; id <= 4001; ++id)
    sql += "INSERT INTO transactions VALUES(" + std::to_string(id) +
           ", 0, 0, 0, 0, 10, 1);"
           "INSERT INTO Elements VALUES(" +
           std::to_string(id) + ", 1, 'v" + std::to_string(id) + "');";
  sql += "INSERT INTO transactions VALUES(4002, 0, 0, 0, 0, 10, 1);";
  const std::string value(60, 'h');
  for (int row = 0; row < 120000; ++row)
    sql += "INSERT INTO Elements VALUES(4002, 1, '" + value + std::to_string(row) + "');";
  Sql(capture_, sql + "COMMIT;");
  const std::string tmp = dir_.File("tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  const std::map<std::string, std::string> env = {
      {"LD_PRELOAD", FAILING_MALLOC_LIBRARY},
      {"VEXMOR_FAIL_MALLOC_FROM", std::to_string(4 << 20)},
      {"TMPDIR", tmp}};
  WriteFile(dir_.File("tx.txt"), "OLD");
  const RunResult run = RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), env);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(HasErrorLine(run.err, "the export ran out of memory; 'tx.txt' left as it was"))
      << run.err;
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")), "OLD");
  EXPECT_TRUE(ListDir(tmp).empty());
  // Without the refusal the same export succeeds.
  const RunResult whole = RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path(), {{"TMPDIR", tmp}});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_GT(ReadFile(dir_.File("tx.txt")).size(), size_t{8000000});
}

// A transaction ID held by two transaction rows leaves its element rows
// without one line to go to: refused on either way of the export, near or
// far apart, with or without element rows, and the file left as it was.
TEST_F(CaptureFaultTest, ExportRefusesATransactionIdHeldTwice) {
  const struct {
    const char* name;
    int repeat_after;  // transactions between the two rows holding ID 5
    bool reversed;     // element rows stored backwards, too wide for the late
                       // rows' budget: the sorted way
  } cases[] = {
      {"next to each other", 0, false},
      {"far apart", 2000, false},
      {"next to each other, sorted", 0, true},
      {"far apart, sorted", 2000, true},
  };
  for (const auto& c : cases) {
    MakeCapture(dir_.File("twice.db"));
    std::string sql =
        "DROP TABLE transactions;"
        "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, "
        "Last_Seen_uS, Bytes_Count, Packets_Count); BEGIN;";
    std::vector<std::string> elements;
    const std::string value(c.reversed ? 1000 : 1, 'v');
    const auto add = [&](int id) {
      sql += "INSERT INTO transactions VALUES(" + std::to_string(id) + ", 0, 0, 0, 0, 10, 1);";
      elements.push_back("INSERT INTO Elements VALUES(" + std::to_string(id) + ", 1, '" + value +
                         "');");
    };
    for (int id = 1; id <= 5; ++id) add(id);
    for (int id = 6; id <= 5 + c.repeat_after; ++id) add(id);
    add(5);
    for (int id = 6 + c.repeat_after; id <= 3000; ++id) add(id);
    if (c.reversed) std::reverse(elements.begin(), elements.end());
    for (const std::string& element : elements) sql += element;
    Sql(dir_.File("twice.db"), sql + "COMMIT;");
    WriteFile(dir_.File("tx.txt"), "OLD");
    const RunResult run = Run("e", "twice.db", "tx.txt");
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out.find("sorting them") != std::string::npos, c.reversed) << run.out;
    EXPECT_TRUE(HasErrorLine(run.err,
                             "transaction ID '5' is held by more than one "
                             "transaction row of 'twice.db'"))
        << c.name << run.err;
    EXPECT_EQ(ReadFile(dir_.File("tx.txt")), "OLD") << c.name;
    std::remove(dir_.File("twice.db").c_str());
  }
}

// An interrupt while late rows are inserted into the written lines (once
// that step's status line is out): the file is as it was, or, when the
// insertion ended before the signal came, the whole export. Many narrow
// lines make the scan for the lines' places the longer part of that step,
// few wide ones the moving of the written bytes.
TEST_F(CaptureFaultTest, InterruptedInsertionLeavesTheFileAsItWas) {
  const struct {
    int transactions;
    size_t width;
  } cases[] = {{300000, 200}, {9000, 6000}};
  for (const auto& c : cases) {
    MakeCapture(dir_.File("late.db"));
    std::string rows;
    std::string elements;
    for (int id = 2; id <= c.transactions; ++id) {
      rows += std::to_string(id) + ";0;0;0;0;10;1\n";
      elements += std::to_string(id) + ";1;" + std::string(c.width, 'v') + "\n";
    }
    // The first line's: every written byte moves.
    elements += "1;2;late\n";
    WriteFile(dir_.File("rows.txt"), rows);
    WriteFile(dir_.File("elements.txt"), elements);
    Sql(dir_.File("late.db"), "COPY transactions FROM '" + dir_.File("rows.txt") +
                                  "' USING DELIMITERS ';'; COPY Elements FROM '" +
                                  dir_.File("elements.txt") + "' USING DELIMITERS ';';");
    WriteFile(dir_.File("tx.txt"), "earlier\n");
    Pipe out;
    const int pid = StartVexmor({"e", "late.db", "tx.txt"}, dir_.path(), {}, out.WritePath());
    out.CloseWrite();
    std::string seen;
    EXPECT_TRUE(WaitForText(out.read_fd(), "adding them to their lines...\n", &seen)) << seen;
    kill(pid, SIGINT);
    const int status = WaitForExit(pid);
    const std::string held = ReadFile(dir_.File("tx.txt"));
    if (status == 0) {
      // The insertion ended before the signal came: the file holds the
      // whole export, as an uninterrupted run writes it.
      ASSERT_EQ(RunVexmor({"e", "late.db", "whole.txt"}, dir_.path()).status, 0);
      EXPECT_EQ(Mismatch(held, "earlier\n" + ReadFile(dir_.File("whole.txt"))), "") << c.width;
      std::remove(dir_.File("whole.txt").c_str());
    } else {
      EXPECT_EQ(status, 130) << c.width;
      EXPECT_EQ(Mismatch(held, "earlier\n"), "") << c.width;
    }
    std::remove(dir_.File("late.db").c_str());
  }
}

}  // namespace

}  // namespace vexmor
