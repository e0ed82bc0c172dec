// Command p on Zeek connection logs, run as a shell runs it: a file or
// standard input, either form of the log, into a new or existing capture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_util.h"

namespace vexmor {

namespace {

// Both logs hold the same two connections, so their captures can be compared. Here seven header
// lines, two rows and #close make the ten lines read. C2 has the unset mark for its duration and
// label, and C1's label writes its tab as \x09, since a bare one would split the column.
const char kTsv[] =
    "#separator \\x09\n"
    "#set_separator\t,\n"
    "#empty_field\t(empty)\n"
    "#unset_field\t-\n"
    "#path\tconn\n"
    "#fields\tts\tuid\tid.orig_h\tid.orig_p\tid.resp_h\tid.resp_p\tproto\tservice\tduration\t"
    "conn_state\thistory\torig_pkts\torig_ip_bytes\tresp_pkts\tresp_ip_bytes\tlabel\n"
    "#types\ttime\tstring\taddr\tport\taddr\tport\tenum\tstring\tinterval\tstring\tstring\t"
    "count\tcount\tcount\tcount\tstring\n"
    "1591367999.305988\tC1\t10.0.0.5\t49152\t10.0.0.1\t80\ttcp\thttp\t2.000001\tSF\tShADadFf\t6\t"
    "395\t4\t824\tbenign\\x09ok\n"
    "1591368000.000001\tC2\t10.0.0.5\t53211\t10.0.0.2\t53\tudp\tdns\t-\tS0\tD\t1\t63\t0\t0\t-\n"
    "#close\t2020-06-05-14-40-00\n";

// Unset fields are left out: C2 has no duration or label. The raw string keeps \t as a JSON
// escape, which must decode to the same tab as \x09 above.
const char kJson[] =
    R"({"ts":1591367999.305988,"uid":"C1","id.orig_h":"10.0.0.5","id.orig_p":49152,)"
    R"("id.resp_h":"10.0.0.1","id.resp_p":80,"proto":"tcp","service":"http",)"
    R"("duration":2.000001,"conn_state":"SF","history":"ShADadFf","orig_pkts":6,)"
    R"("orig_ip_bytes":395,"resp_pkts":4,"resp_ip_bytes":824,"label":"benign\tok"})"
    "\n"
    R"({"ts":1591368000.000001,"uid":"C2","id.orig_h":"10.0.0.5","id.orig_p":53211,)"
    R"("id.resp_h":"10.0.0.2","id.resp_p":53,"proto":"udp","service":"dns","conn_state":"S0",)"
    R"("history":"D","orig_pkts":1,"orig_ip_bytes":63,"resp_pkts":0,"resp_ip_bytes":0})"
    "\n";

// The capture's flows, each with its items in row order.
Rowset Flows(const std::string& capture) {
  // The join gives one row per item, with the flow's own columns repeated in front; a flow without
  // items gives no row. Ordering by e.ROWID makes the comparison cover the order in which items
  // were stored.
  return Rows(capture,
              "SELECT t.ID, First_Seen_s, First_Seen_us, Last_Seen_S, Last_Seen_uS, Bytes_Count,"
              " Packets_Count, f.Protocol || '.' || f.Field || '=' || e.Value"
              " FROM transactions t, Elements e, Field_Type f"
              " WHERE e.Trans_ID = t.ID AND f.ID = e.Type_ID ORDER BY t.ID, e.ROWID;");
}

TEST(BuildFromLogTest, EitherFormFromFileOrStandardInput) {
  TempDir dir;
  WriteFile(dir.File("conn.log"), kTsv);
  WriteFile(dir.File("conn.json"), kJson);
  const RunResult run = RunVexmor({"p", "conn.log", "tsv.db"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Reading connections...\n"
            "Lines read: 10, connections: 2, none bad\n"
            "Flows: 2, in a new capture\n");
  // A pipeline's status is that of its last command, so this checks p and not cat.
  ASSERT_EQ(RunShell(dir.path(), "cat conn.json | \"$V\" p - json.db >/dev/null"), 0);
  const Rowset flows = Flows(dir.File("tsv.db"));
  EXPECT_EQ(flows, Flows(dir.File("json.db")));
  // The end is start plus duration: 1591367999.305988 + 2.000001 = 1591368001.305989. Both
  // directions are added: 395 + 824 = 1219 bytes, 6 + 4 = 10 packets. The Flow items are
  // power-of-two ranges: 10 falls in 8-15, 1219 in 1024-2047, and the duration, as 2000
  // milliseconds, in 1024-2047.
  const std::string first = "1|1591367999|305988|1591368001|305989|1219|10|";
  // Without a duration the flow ends when it starts, and Flow.duration is 0. The unset label gives
  // no item.
  const std::string second = "2|1591368000|1|1591368000|1|63|1|";
  EXPECT_EQ(flows, (Rowset{
                       first + "IP.src=10.0.0.5",
                       first + "IP.dst=10.0.0.1",
                       first + "TCP.sport=49152",
                       first + "TCP.dport=80",
                       first + "IP.proto=6",
                       first + "TCP.state=SF",
                       first + "Zeek.service=http",
                       first + "Zeek.history=ShADadFf",
                       first + "Flow.packets=8-15",
                       first + "Flow.bytes=1024-2047",
                       first + "Flow.duration=1024-2047",
                       first + "Zeek.uid=C1",
                       first + "Zeek.label=benign\tok",
                       second + "IP.src=10.0.0.5",
                       second + "IP.dst=10.0.0.2",
                       second + "UDP.sport=53211",
                       second + "UDP.dport=53",
                       second + "IP.proto=17",
                       second + "Zeek.conn_state=S0",
                       second + "Zeek.service=dns",
                       second + "Zeek.history=D",
                       second + "Flow.packets=1",
                       second + "Flow.bytes=32-63",
                       second + "Flow.duration=0",
                       second + "Zeek.uid=C2",
                   }));
  // A second log goes after the first one's flows.
  const RunResult again = RunVexmor({"p", "conn.json", "tsv.db"}, dir.path());
  ASSERT_EQ(again.status, 0) << again.err;
  // The second log's two flows take IDs 3 and 4; a replaced capture would end at 2.
  EXPECT_EQ(Rows(dir.File("tsv.db"), "SELECT max(ID) FROM transactions;"), Rowset{"4"});
}

TEST(BuildFromLogTest, BadAndOverlongLinesCountedTheRestKept) {
  TempDir dir;
  const std::string good = R"({"ts":1,"id.orig_h":"10.0.0.5"})";
  // Six lines: good, cut-off JSON, spaces one byte over 64 MiB, #separator, x, and good again. No
  // #fields line has come before x, so its columns are unknown. The last line counts although no
  // newline ends it.
  WriteFile(dir.File("conn.json"), good + "\n{\"ts\":\n" + std::string((64 << 20) + 1, ' ') + "\n" +
                                       "#separator \\x09\nx\n" + good);
  const RunResult run = RunVexmor({"p", "conn.json", "cap.db"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Reading connections...\n"
            "Lines read: 6, connections: 2, 3 bad: 1 tab-separated lines before a #fields header "
            "(the first is line 5), 1 lines that are not one JSON object (the first is line 2), "
            "1 lines longer than 64 MiB (the first is line 3)\n"
            "Flows: 2, in a new capture\n");
}

TEST(BuildFromLogTest, TextWithoutAConnectionRefused) {
  TempDir dir;
  // Each line is judged alone: the first starts with a brace but is no whole object, and the other
  // two are taken for tab-separated rows.
  WriteFile(dir.File("doc.json"), "{\n  \"a\": 1\n}\n");
  MakeCapture(dir.File("cap.db"));
  const std::string before = ReadFile(dir.File("cap.db"));
  for (const char* capture : {"new.db", "cap.db"}) {
    const RunResult run = RunVexmor({"p", "doc.json", capture}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasErrorLine(run.err,
                             "'doc.json' holds no connection of a Zeek log: 3 bad: 2 "
                             "tab-separated lines before a #fields header (the first is line 2), "
                             "1 lines that are not one JSON object (the first is line 1)"))
        << run.err;
  }
  EXPECT_FALSE(FileExists(dir.File("new.db")));
  EXPECT_EQ(ReadFile(dir.File("cap.db")), before);
}

TEST(BuildFromLogTest, FilterRefusedForALog) {
  TempDir dir;
  WriteFile(dir.File("conn.log"), kTsv);
  const RunResult run = RunVexmor({"p", "conn.log", "cap.db", "-f", "tcp"}, dir.path());
  EXPECT_EQ(run.status, 255);  // the usage status, as a shell sees it
  EXPECT_TRUE(HasErrorLine(run.err, "'conn.log' is a connection log: -f selects packets only"))
      << run.err;
  EXPECT_FALSE(FileExists(dir.File("cap.db")));
}

// A log from a pipe whose writer stalls (a zcat that waits on its disk): a
// signal ends the wait, and the capture is not made.
TEST(BuildFromLogTest, SignalStopsTheReadingOfAStalledLog) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("conn.fifo").c_str(), 0600), 0);
  Pipe out;
  const int pid = StartVexmor({"p", "conn.fifo", "cap.db"}, dir.path(), {}, out.WritePath(),
                              dir.File("err.txt"));
  out.CloseWrite();
  // Read and write, so that the open does not wait for the reader.
  const int writer = open(dir.File("conn.fifo").c_str(), O_RDWR | O_CLOEXEC);
  // Past the bytes that p looks at first, and then no end.
  std::string lines = kTsv;
  while (lines.size() < 8192) lines += lines;
  // Doubling stops between 8192 and 16383 bytes, which fits a Linux pipe's default 64 KiB, so this
  // write need not wait for the reader.
  EXPECT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  std::string seen;
  // Waiting for this text puts the signal after the start of the reading. A failed EXPECT still
  // goes on to signal and await the child.
  EXPECT_TRUE(WaitForText(out.read_fd(), "Reading connections...\n", &seen)) << seen;
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExitWithin(pid, 60), 130);
  // Held open until the child is gone: an earlier close would give the reader an end of file,
  // which could end the wait in place of the signal.
  close(writer);
  const std::string err = ReadFile(dir.File("err.txt"));
  EXPECT_TRUE(HasErrorLine(err, "reading conn.fifo interrupted; 'cap.db' left as it was")) << err;
  std::vector<std::string> left = ListDir(dir.path());
  // Directory order is not fixed, hence the sort. The exact list also catches a temporary file
  // left behind.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"conn.fifo", "err.txt"}));
}

}  // namespace

}  // namespace vexmor
