#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "test_util.h"
#include "traffic/capture_builder.h"

namespace vexmor {

namespace {

constexpr int64_t kStart = 1700000000LL * 1000000;
constexpr int64_t kSecond = 1000000;

// The items of flow `id` in stored order, as "<Protocol>.<Field>=<value>".
Rowset Items(const std::string& db, int id) {
  return Rows(db,
              "SELECT f.Protocol || '.' || f.Field || '=' || e.Value FROM Elements e, Field_Type f "
              "WHERE f.ID = e.Type_ID AND e.Trans_ID = " +
                  std::to_string(id) + " ORDER BY e.rowid");
}

// A whole HTTP exchange: handshake, request, response, FIN both ways.
std::vector<TestPacket> HttpExchange(int64_t start) {
  const std::string c = "10.0.0.1", s = "10.0.0.2";
  return {
      {start, TcpFrame(c, 40000, s, 80, kSyn, "", 61)},
      {start + 1000, TcpFrame(s, 80, c, 40000, kSyn | kAck)},
      {start + 2000, TcpFrame(c, 40000, s, 80, kAck)},
      {start + 3000,
       TcpFrame(c, 40000, s, 80, kAck | kPsh, "GET / HTTP/1.1\r\nHost:  example.org \r\n\r\n")},
      {start + 4000, TcpFrame(s, 80, c, 40000, kAck | kPsh, "HTTP/1.1 404 Not Found\r\n\r\n")},
      {start + 5000, TcpFrame(c, 40000, s, 80, kFin | kAck)},
      {start + 6000, TcpFrame(s, 80, c, 40000, kFin | kAck)},
      {start + 7000, TcpFrame(c, 40000, s, 80, kAck)},
  };
}

class BuildCaptureTest : public ::testing::Test {
 protected:
  RunResult P(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"p"};
    all.insert(all.end(), args.begin(), args.end());
    return RunVexmor(all, dir_.path());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFile(dir_.File(name), bytes);
    return name;
  }
  TempDir dir_;
  std::string db_ = dir_.File("cap.db");
};

TEST_F(BuildCaptureTest, ATcpConnectionIsOneFlowWithItsFieldsAndEReadsIt) {
  const RunResult run = P({Write("a.pcap", PcapFile(HttpExchange(kStart))), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Packets read: 8, decoded: 8, none undecodable"), std::string::npos)
      << run.out;
  EXPECT_EQ(Rows(db_, "SELECT * FROM transactions"),
            Rowset{"1|1700000000|0|1700000000|7000|" + std::to_string(8 * 40 + 39 + 26) + "|8"});
  EXPECT_EQ(Items(db_, 1),
            (Rowset{"IP.src=10.0.0.1", "IP.dst=10.0.0.2", "IP.proto=6", "IP.ttl=61",
                    "TCP.sport=40000", "TCP.dport=80", "TCP.flags=FSPA", "TCP.state=SF",
                    "HTTP.method=GET", "HTTP.host=example.org", "HTTP.status=404",
                    "Flow.packets=8-15", "Flow.bytes=256-511", "Flow.duration=4-7"}));
  const RunResult exported = RunVexmor({"e", "cap.db", "t.txt"}, dir_.path());
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(ReadFile(dir_.File("t.txt")).find("HTTP.host:example.org"), std::string::npos);
}

// The initiator is the SYN's sender even when the SYN-ACK comes first, and
// the states follow how each connection went.
TEST_F(BuildCaptureTest, TcpStatesAndTheInitiator) {
  const std::string c = "10.0.0.1", s = "10.0.0.9";
  struct Case {
    std::vector<TestPacket> packets;
    std::string src, state;
  } cases[] = {
      {{{kStart, TcpFrame(c, 1000, s, 22, kSyn)}}, c, "S0"},
      {{{kStart, TcpFrame(c, 1001, s, 22, kSyn)}, {kStart + 10, TcpFrame(s, 22, c, 1001, kRst)}},
       c,
       "REJ"},
      {{{kStart + 10, TcpFrame(s, 22, c, 1002, kSyn | kAck)},
        {kStart, TcpFrame(c, 1002, s, 22, kSyn)},
        {kStart + 20, TcpFrame(c, 1002, s, 22, kRst)}},
       c,
       "RSTO"},
      {{{kStart, TcpFrame(s, 22, c, 1003, kAck)}}, s, "OTH"},
  };
  for (const Case& test : cases) {
    ASSERT_EQ(P({Write("t.pcap", PcapFile(test.packets)), "t.db", "-t0"}).status, 0);
    const Rowset items = Items(dir_.File("t.db"), 1);
    EXPECT_EQ(items[0], "IP.src=" + test.src) << test.state;
    EXPECT_NE(std::find(items.begin(), items.end(), "TCP.state=" + test.state), items.end())
        << test.state << ": " << ::testing::PrintToString(items);
    std::remove(dir_.File("t.db").c_str());
  }
}

// Idle, active and TCP end: one flow or several, by the options.
TEST_F(BuildCaptureTest, TimeoutsSplitFlowsAndZeroTurnsThemOff) {
  const std::string c = "10.0.0.1", s = "10.0.0.2";
  const std::vector<TestPacket> udp = {
      {kStart, UdpFrame(c, 5000, s, 6000, "a")},
      {kStart + 61 * kSecond, UdpFrame(s, 6000, c, 5000, "b")},
      {kStart + 100 * kSecond, UdpFrame(c, 5000, s, 6000, "c")},
  };
  const std::vector<TestPacket> tcp = {
      {kStart, TcpFrame(c, 7000, s, 80, kSyn)},
      {kStart + 10, TcpFrame(s, 80, c, 7000, kRst | kAck)},
      {kStart + 20, TcpFrame(c, 7000, s, 80, kSyn)},
  };
  struct Case {
    const std::vector<TestPacket>* packets;
    std::vector<std::string> options;
    std::string flows;
  } cases[] = {
      {&udp, {}, "2"},
      {&udp, {"-u0"}, "1"},
      {&udp, {"-u0", "-a", "90"}, "2"},
      {&tcp, {}, "2"},  // a SYN after the RST starts a flow of its own
  };
  for (const Case& test : cases) {
    std::vector<std::string> args = {Write("t.pcap", PcapFile(*test.packets)), "t.db"};
    args.insert(args.end(), test.options.begin(), test.options.end());
    const RunResult run = P(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Rows(dir_.File("t.db"), "SELECT count(*) FROM transactions"), Rowset{test.flows})
        << ::testing::PrintToString(test.options);
    EXPECT_EQ(Rows(dir_.File("t.db"), "SELECT sum(Packets_Count) FROM transactions"), Rowset{"3"});
    std::remove(dir_.File("t.db").c_str());
  }
}

// Values go in byte for byte (';', '\', line ends); one with a NUL byte,
// which the engine cannot hold, is left out with a warning.
TEST_F(BuildCaptureTest, DnsNamesAreStoredByteForByte) {
  const std::string odd = "a;b\\c\r\nd.example";
  const std::vector<TestPacket> packets = {
      {kStart, UdpFrame("10.0.0.1", 3000, "10.0.0.53", 53, DnsMessage(odd))},
      {kStart + 5, UdpFrame("10.0.0.53", 53, "10.0.0.1", 3000, DnsMessage(odd, 3))},
      {kStart + 9, UdpFrame("10.0.0.1", 3001, "10.0.0.53", 53,
                            DnsMessage(std::string("nul\0byte", 8) + ".example"))},
  };
  const RunResult run = P({Write("d.pcap", PcapFile(packets)), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("1 values left out, holding a NUL byte"), std::string::npos) << run.err;
  EXPECT_EQ(Rows(db_,
                 "SELECT e.Value FROM Elements e, Field_Type f WHERE f.ID = e.Type_ID AND "
                 "f.Protocol = 'DNS' ORDER BY e.rowid"),
            (Rowset{odd, "A", "NXDOMAIN", "A"}));
}

TEST_F(BuildCaptureTest, AnExistingCaptureGetsTheNewFlowsAfterItsOwn) {
  ASSERT_EQ(P({Write("a.pcap", PcapFile(HttpExchange(kStart))), "cap.db"}).status, 0);
  const Rowset catalogue = Rows(db_, "SELECT * FROM Field_Type ORDER BY ID");
  const std::vector<TestPacket> dns = {
      {kStart, UdpFrame("10.0.0.1", 3000, "10.0.0.53", 53, DnsMessage("example.org"))}};
  const RunResult run = P({Write("b.pcap", PcapFile(dns)), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Flows: 1, added to the capture"), std::string::npos) << run.out;
  EXPECT_EQ(Rows(db_, "SELECT ID, Packets_Count FROM transactions"), (Rowset{"1|8", "2|1"}));
  EXPECT_EQ(Rows(db_, "SELECT * FROM Field_Type ORDER BY ID"), catalogue);  // all fields known
  EXPECT_EQ(Items(db_, 2).front(), "IP.src=10.0.0.1");
  EXPECT_EQ(Rows(db_, "SELECT DISTINCT Trans_ID FROM Elements"), (Rowset{"1", "2"}));
}

TEST_F(BuildCaptureTest, WhatIsNoCaptureDatabaseIsRefusedAndLeftAsItWas) {
  const std::string traffic = Write("a.pcap", PcapFile(HttpExchange(kStart)));
  MakeMining(dir_.File("mining.db"));
  Sql(dir_.File("other.db"), "CREATE TABLE t(a);");
  WriteFile(dir_.File("notes.txt"), "not a database\n");
  for (const char* target : {"mining.db", "other.db", "notes.txt"}) {
    const std::string before = ReadFile(dir_.File(target));
    const RunResult run = P({traffic, target});
    EXPECT_EQ(run.status, 1) << target;
    EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir_.File(target)), before) << target;
  }
  for (const char* target : {"", ":memory:"})
    EXPECT_NE(P({traffic, target}).err.find("names no file"), std::string::npos) << target;
  EXPECT_EQ(ListDir(dir_.path()).size(), 4u);  // nothing written beside them
}

TEST_F(BuildCaptureTest, TrafficThatIsNoCaptureIsRefusedNamingIt) {
  const RunResult run = P({Write("x.txt", "GET / HTTP/1.1\r\n"), "cap.db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("'x.txt' is neither a packet capture (pcap or pcapng) nor a Zeek "
                         "connection log"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(FileExists(db_));
}

TEST_F(BuildCaptureTest, AFileCutInAPacketKeepsTheWholePacketsWithAWarning) {
  std::string bytes = PcapFile(HttpExchange(kStart));
  bytes.resize(bytes.size() - 10);
  const RunResult run = P({Write("cut.pcap", bytes), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Warning"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the 7 packets before it are kept"), std::string::npos) << run.err;
  EXPECT_EQ(Rows(db_, "SELECT Packets_Count FROM transactions"), Rowset{"7"});
}

TEST_F(BuildCaptureTest, StandardInputAndTheFilter) {
  std::vector<TestPacket> packets = HttpExchange(kStart);
  packets.push_back(
      {kStart + 9000, UdpFrame("10.0.0.1", 3000, "10.0.0.53", 53, DnsMessage("example.org"))});
  Write("m.pcap", PcapFile(packets));
  ASSERT_EQ(RunShell(dir_.path(), "cat m.pcap | \"$V\" p - all.db >out.txt 2>&1"), 0)
      << ReadFile(dir_.File("out.txt"));
  EXPECT_EQ(Rows(dir_.File("all.db"), "SELECT Packets_Count FROM transactions"),
            (Rowset{"8", "1"}));
  const RunResult run = P({"m.pcap", "udp.db", "-f", "udp port 53"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("left out by the filter: 8"), std::string::npos) << run.out;
  EXPECT_EQ(Rows(dir_.File("udp.db"), "SELECT Packets_Count FROM transactions"), Rowset{"1"});
  EXPECT_NE(P({"m.pcap", "bad.db", "-f", "port port"}).err.find("filter"), std::string::npos);
  EXPECT_FALSE(FileExists(dir_.File("bad.db")));
}

// Interfaces of different link types and snapshot lengths in one file (which
// libpcap 1.10 refuses); the second cuts its packet, which still counts whole.
TEST_F(BuildCaptureTest, PcapngWithInterfacesOfDifferentSnapshotLengths) {
  std::vector<TestPacket> packets = HttpExchange(kStart);
  const std::string raw = TcpFrame("10.0.0.3", 9, "10.0.0.4", 10, kSyn).substr(14);
  packets.push_back({kStart + 8000, raw, 101});  // raw IP
  std::vector<uint32_t> snaps(packets.size(), 65535);
  snaps[3] = 60;  // the request is cut before its Host line
  const RunResult run = P({Write("n.pcapng", PcapngFile(packets, snaps)), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(db_, "SELECT Packets_Count, Bytes_Count FROM transactions"),
            (Rowset{"8|" + std::to_string(8 * 40 + 39 + 26), "1|40"}));
  const Rowset items = Items(db_, 1);
  EXPECT_NE(std::find(items.begin(), items.end(), "HTTP.method=GET"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "HTTP.host=example.org"), items.end());
}

// A signal as the load opens the staged element rows (a COPY too short for
// the engine to poll the flag) stops p: an existing capture stays as it was,
// a new one is not made, and no staging or new file is left.
TEST_F(BuildCaptureTest, ASignalDuringTheLoadLeavesWhatWasThere) {
  const std::string traffic = Write("a.pcap", PcapFile(HttpExchange(kStart)));
  ASSERT_EQ(P({traffic, "cap.db"}).status, 0);
  const std::string before = ReadFile(db_);
  const std::string tmp = dir_.File("tmp");
  ASSERT_EQ(RunShell(dir_.path(), "mkdir tmp"), 0);
  std::map<std::string, std::string> env = TermSignalAt("AT_FOPEN", tmp + "/vexmor-items-");
  env["TMPDIR"] = tmp;
  for (const char* target : {"cap.db", "new.db"}) {
    const RunResult run = RunVexmor({"p", traffic, target}, dir_.path(), env);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_NE(run.err.find("interrupted; '" + std::string(target) + "' left as it was"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(ListDir(tmp).empty());
  }
  EXPECT_EQ(ReadFile(db_), before);
  EXPECT_EQ(ListDir(dir_.path()).size(), 3u);  // a.pcap, cap.db, tmp
}

TEST_F(BuildCaptureTest, BadOptionsAreUsageErrors) {
  const std::string traffic = Write("a.pcap", PcapFile(HttpExchange(kStart)));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-x"}, {"-t"}, {"-u", "ten"}, {"-a-1"}}) {
    std::vector<std::string> args = {traffic, "cap.db"};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_NE(P(args).status, 0) << options[0];
  }
  EXPECT_FALSE(FileExists(db_));
}

}  // namespace

}  // namespace vexmor
