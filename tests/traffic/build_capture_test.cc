#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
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

// The initiator is the SYN's sender even when the SYN-ACK comes first, the
// SYN-ACK's receiver when no SYN was seen, and the states follow how each
// connection went.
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
      {{{kStart, TcpFrame(s, 22, c, 1004, kSyn | kAck)},
        {kStart + 10, TcpFrame(c, 1004, s, 22, kAck)}},
       c,
       "OTH"},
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
  // A FIN one way only does not close: the other side goes on sending.
  const std::vector<TestPacket> half_closed = {
      {kStart, TcpFrame(c, 7001, s, 80, kSyn)},
      {kStart + 10, TcpFrame(c, 7001, s, 80, kFin | kAck)},
      {kStart + 10 * kSecond, TcpFrame(s, 80, c, 7001, kAck | kPsh, "late")},
  };
  struct Case {
    const std::vector<TestPacket>* packets;
    std::vector<std::string> options;
    std::string flows;
  } cases[] = {
      {&udp, {}, "2"},                   // 61 s idle: past UDP's 60
      {&udp, {"-u0"}, "1"},              // no idle timeout
      {&udp, {"-u0", "-a", "90"}, "2"},  // an active timeout of 90 s
      {&tcp, {}, "2"},                   // a SYN after the RST starts a flow of its own
      {&half_closed, {}, "1"},           // past the 5 s that a closed flow lingers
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

// A signal once the new capture's last write is committed (its journal
// removed), before the file is put in place, still stops p: no file is made.
TEST_F(BuildCaptureTest, ASignalBeforeTheNewCaptureIsInPlaceLeavesNoFile) {
  const std::string traffic = Write("a.pcap", PcapFile(HttpExchange(kStart)));
  const RunResult run =
      RunVexmor({"p", traffic, "new.db"}, dir_.path(), TermSignalAt("AFTER_UNLINK", ".new-"));
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_NE(run.err.find("interrupted; 'new.db' left as it was"), std::string::npos) << run.err;
  EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"a.pcap"});
}

// A frame of TcpFrame with 20 bytes of TCP options (MSS, SACK, timestamps)
// after its fixed header, as a SYN carries them.
std::string WithTcpOptions(std::string frame) {
  frame.insert(14 + 20 + 20, std::string("\x02\x04\x05\xb4\x04\x02\x08\x0a", 8) +
                                 std::string(8, '\0') + std::string("\x01\x03\x03\x07", 4));
  frame[14 + 20 + 12] = '\xa0';
  const size_t total = frame.size() - 14;
  frame[16] = static_cast<char>(total >> 8);
  frame[17] = static_cast<char>(total & 0xff);
  return frame;
}

// A TLS record holding a ClientHello with `names` server_name extensions,
// "h0.example", "h1.example", ...
std::string ClientHello(int names) {
  std::string extensions;
  for (int i = 0; i < names; ++i) {
    const std::string name = "h" + std::to_string(i) + ".example";
    const std::string list = std::string(1, '\0') + '\0' + static_cast<char>(name.size()) + name;
    const std::string data = std::string(1, '\0') + static_cast<char>(list.size()) + list;
    extensions += std::string(3, '\0') + static_cast<char>(data.size()) + data;
  }
  std::string body = std::string("\x03\x03", 2) + std::string(32, '\0') + '\0' +
                     std::string("\x00\x02\x13\x01\x01\x00", 6) +
                     static_cast<char>(extensions.size() >> 8) +
                     static_cast<char>(extensions.size() & 0xff) + extensions;
  const std::string handshake = std::string("\x01\x00", 2) + static_cast<char>(body.size() >> 8) +
                                static_cast<char>(body.size() & 0xff) + body;
  return std::string("\x16\x03\x01", 3) + static_cast<char>(handshake.size() >> 8) +
         static_cast<char>(handshake.size() & 0xff) + handshake;
}

// A ClientHello may repeat its server_name extension: the names past the
// four values a packet holds are left out, and nothing else is written (it
// once wrote past them: rows of no field, then a crash).
TEST_F(BuildCaptureTest, AClientHelloRepeatingItsServerNameKeepsFourNames) {
  const std::string c = "10.0.0.1", s = "10.0.0.2";
  for (int names : {5, 40}) {
    const std::vector<TestPacket> packets = {
        {kStart, TcpFrame(c, 40000, s, 443, kSyn)},
        {kStart + 10, TcpFrame(c, 40000, s, 443, kAck | kPsh, ClientHello(names))},
    };
    const RunResult run = P({Write("t.pcap", PcapFile(packets)), "t.db"});
    ASSERT_EQ(run.status, 0) << names << ": " << run.err;
    const std::string db = dir_.File("t.db");
    EXPECT_EQ(Rows(db,
                   "SELECT e.Value FROM Elements e, Field_Type f WHERE f.ID = e.Type_ID AND "
                   "f.Protocol = 'TLS' ORDER BY e.rowid"),
              (Rowset{"h0.example", "h1.example", "h2.example", "h3.example"}))
        << names;
    EXPECT_EQ(Rows(db,
                   "SELECT count(*) FROM Elements WHERE Type_ID NOT IN (SELECT ID FROM "
                   "Field_Type)"),
              Rowset{"0"});
    std::remove(db.c_str());
  }
}

// tcpdump's old 68-byte snapshot cuts a SYN's options: its ports and flags
// are whole, so the handshake still counts (tshark counts it too).
TEST_F(BuildCaptureTest, ASynWhoseOptionsTheSnapshotCutKeepsItsFlow) {
  const std::string c = "10.0.0.1", s = "10.0.0.2";
  const std::vector<TestPacket> packets = {
      {kStart, WithTcpOptions(TcpFrame(c, 40000, s, 80, kSyn))},
      {kStart + 10, WithTcpOptions(TcpFrame(s, 80, c, 40000, kSyn | kAck))},
      {kStart + 20, TcpFrame(c, 40000, s, 80, kAck)},
  };
  const RunResult run = P({Write("t.pcap", PcapFile(packets, 68)), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Packets read: 3, decoded: 3, none undecodable"), std::string::npos)
      << run.out;
  EXPECT_EQ(Rows(db_, "SELECT Bytes_Count, Packets_Count FROM transactions"), Rowset{"160|3"});
  const Rowset items = Items(db_, 1);
  EXPECT_NE(std::find(items.begin(), items.end(), "TCP.state=S1"), items.end())
      << ::testing::PrintToString(items);
}

// Merged captures go back in time: a flow the expiry did not reach (its
// list led by a later one) still ends at its idle timeout, and a packet
// stamped before its flow's first moves the start back.
TEST_F(BuildCaptureTest, TimeGoingBackwardsKeepsTheIdleTimeout) {
  const std::string a = "10.0.0.1", b = "10.0.0.2", c = "10.0.0.3";
  const std::vector<TestPacket> packets = {
      {kStart + 100 * kSecond, UdpFrame(a, 1000, b, 2000, "x")},
      {kStart + 50 * kSecond, UdpFrame(a, 1001, c, 2001, "x")},
      {kStart + 105 * kSecond, UdpFrame(b, 1002, c, 2002, "x")},
      {kStart + 104 * kSecond, UdpFrame(b, 1002, c, 2002, "x")},
      {kStart + 109 * kSecond, UdpFrame(a, 1001, c, 2001, "x")},
  };
  const RunResult run = P({Write("t.pcap", PcapFile(packets)), "cap.db", "-u10"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(db_,
                 "SELECT First_Seen_s - 1700000000, Last_Seen_S - 1700000000, Packets_Count "
                 "FROM transactions ORDER BY First_Seen_s"),
            (Rowset{"50|50|1", "100|100|1", "104|105|2", "109|109|1"}));
}

// A flow that idles out is stored as it ends, before a flow that began
// earlier and is still going (which ends with the input).
TEST_F(BuildCaptureTest, AFlowThatIdlesOutComesBeforeOneStillGoing) {
  const std::string a = "10.0.0.1", b = "10.0.0.2";
  std::vector<TestPacket> packets = {{kStart + kSecond, UdpFrame(a, 1001, b, 2001, "x")}};
  for (int i = 0; i < 5; ++i)
    packets.push_back({kStart + i * 9 * kSecond, UdpFrame(a, 1000, b, 2000, "x")});
  std::sort(packets.begin(), packets.end(),
            [](const TestPacket& x, const TestPacket& y) { return x.time_us < y.time_us; });
  const RunResult run = P({Write("t.pcap", PcapFile(packets)), "cap.db", "-u10"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(db_, "SELECT ID, First_Seen_s - 1700000000, Packets_Count FROM transactions"),
            (Rowset{"1|1|1", "2|0|5"}));
}

// A later fragment whose first was not seen has no ports: none is stored
// (port 0 is not what it held).
TEST_F(BuildCaptureTest, AFragmentWithoutItsFirstStoresNoPorts) {
  std::string later = UdpFrame("10.0.0.1", 1000, "10.0.0.2", 2000, "payload");
  later[20] = 0;
  later[21] = 1;  // offset 8 bytes, no more fragments
  const RunResult run = P({Write("f.pcap", PcapFile({{kStart, later}})), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Items(db_, 1), (Rowset{"IP.src=10.0.0.1", "IP.dst=10.0.0.2", "IP.proto=17", "IP.ttl=64",
                                   "Flow.packets=1", "Flow.bytes=32-63", "Flow.duration=0"}));
}

// The filter compiles for pcapng's raw IP (LINKTYPE 101, which libpcap's
// compiler knows by its DLT number).
TEST_F(BuildCaptureTest, TheFilterCompilesForPcapngRawIp) {
  const std::string udp = UdpFrame("10.0.0.1", 3000, "10.0.0.53", 53, DnsMessage("a.example"));
  const std::string tcp = TcpFrame("10.0.0.1", 4000, "10.0.0.2", 80, kSyn);
  const std::vector<TestPacket> packets = {{kStart, udp.substr(14), 101},
                                           {kStart + 10, tcp.substr(14), 101}};
  const RunResult run =
      P({Write("r.pcapng", PcapngFile(packets, {65535, 65535})), "cap.db", "-f", "udp"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("left out by the filter: 1"), std::string::npos) << run.out;
  EXPECT_EQ(Rows(db_, "SELECT Packets_Count, Bytes_Count FROM transactions"),
            Rowset{"1|" + std::to_string(udp.size() - 14)});
}

// A new capture gets the mode the user's umask gives (not the temporary
// file's owner-only one), and a link naming no file yet gets the file at
// its end rather than being replaced.
TEST_F(BuildCaptureTest, ANewCaptureTakesTheUmaskAndFollowsALink) {
  Write("a.pcap", PcapFile(HttpExchange(kStart)));
  ASSERT_EQ(RunShell(dir_.path(),
                     "umask 022; ln -s target.db link.db && "
                     "\"$V\" p a.pcap link.db >out.txt 2>&1"),
            0)
      << ReadFile(dir_.File("out.txt"));
  struct stat link, target;
  ASSERT_EQ(lstat(dir_.File("link.db").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(stat(dir_.File("target.db").c_str(), &target), 0);
  EXPECT_EQ(target.st_mode & 0777, 0644u);
  EXPECT_EQ(Rows(dir_.File("target.db"), "SELECT Packets_Count FROM transactions"), Rowset{"8"});
}

// A nanosecond pcap is told by its magic, its stamps kept to the microsecond.
TEST_F(BuildCaptureTest, ANanosecondPcapIsRead) {
  std::string bytes = PcapFile({{kStart, UdpFrame("10.0.0.1", 1, "10.0.0.2", 2, "x")}});
  bytes[0] = '\x4d';
  bytes[1] = '\x3c';
  bytes[24 + 4] = '\x15';  // 123456789 ns: 0x075bcd15
  bytes[24 + 5] = '\xcd';
  bytes[24 + 6] = '\x5b';
  bytes[24 + 7] = '\x07';
  const RunResult run = P({Write("n.pcap", bytes), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(db_, "SELECT First_Seen_s, First_Seen_us FROM transactions"),
            Rowset{"1700000000|123456"});
}

// Two sections, each numbering its interfaces from 0 (the second raw IP),
// with blocks p does not read between them (statistics, an unknown type):
// every packet is read, each by its own section's interface.
TEST_F(BuildCaptureTest, PcapngSectionsAndBlocksItSkips) {
  const std::string udp = UdpFrame("10.0.0.1", 3000, "10.0.0.2", 4000, "x");
  std::string bytes = PcapngFile({{kStart, udp}}, {65535});
  for (const uint32_t type : {5u, 0x0badu}) {  // interface statistics, unknown
    const char block[16] = {static_cast<char>(type & 0xff),
                            static_cast<char>(type >> 8),
                            0,
                            0,
                            16,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            16,
                            0,
                            0,
                            0};
    bytes.append(block, sizeof block);
  }
  bytes += PcapngFile({{kStart + 10, udp.substr(14), 101}}, {65535});
  const RunResult run = P({Write("s.pcapng", bytes), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Packets read: 2, decoded: 2, none undecodable"), std::string::npos)
      << run.out;
  EXPECT_EQ(Rows(db_, "SELECT Packets_Count FROM transactions"), Rowset{"2"});
}

// Two ports of one address make one flow, whichever port is the higher:
// the first sender is the initiator.
TEST_F(BuildCaptureTest, AFlowBetweenTwoPortsOfOneAddress) {
  const std::string a = "127.0.0.1";
  for (const auto& [sport, dport] : {std::pair<int, int>{2000, 1000}, {1000, 2000}}) {
    const std::vector<TestPacket> packets = {
        {kStart, UdpFrame(a, static_cast<uint16_t>(sport), a, static_cast<uint16_t>(dport), "q")},
        {kStart + 10,
         UdpFrame(a, static_cast<uint16_t>(dport), a, static_cast<uint16_t>(sport), "r")},
    };
    ASSERT_EQ(P({Write("t.pcap", PcapFile(packets)), "t.db"}).status, 0);
    const std::string db = dir_.File("t.db");
    EXPECT_EQ(Rows(db, "SELECT Packets_Count FROM transactions"), Rowset{"2"}) << sport;
    const Rowset items = Items(db, 1);
    EXPECT_EQ(items[4], "UDP.sport=" + std::to_string(sport));
    EXPECT_EQ(items[5], "UDP.dport=" + std::to_string(dport));
    std::remove(db.c_str());
  }
}

// A flow keeps the first 256 distinct values of a field, counts the rest
// and warns of them.
TEST_F(BuildCaptureTest, AFieldKeepsItsFirstDistinctValues) {
  std::vector<TestPacket> packets;
  for (int i = 0; i < 300; ++i)
    packets.push_back({kStart + i, UdpFrame("10.0.0.1", 3000, "10.0.0.53", 53,
                                            DnsMessage("n" + std::to_string(i) + ".example"))});
  packets.push_back(packets.front());  // a value it holds already
  const RunResult run = P({Write("d.pcap", PcapFile(packets)), "cap.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("44 values left out, past 256 distinct values of one field in a flow"),
            std::string::npos)
      << run.err;
  const Rowset names = Rows(db_,
                            "SELECT e.Value FROM Elements e, Field_Type f WHERE f.ID = e.Type_ID "
                            "AND f.Field = 'qname' ORDER BY e.rowid");
  ASSERT_EQ(names.size(), 256u);
  EXPECT_EQ(names.front(), "n0.example");
  EXPECT_EQ(names.back(), "n255.example");
}

// Flows ending while new ones take their slots (about 1000 alive, half the
// table's slots, so that removals shift probes across the table's end),
// then a burst of 1100 more alive at once, which the table grows for:
// every reply finds its request's flow.
TEST_F(BuildCaptureTest, ManyFlowsAliveAndEnding) {
  constexpr int kEnding = 4000, kBurst = 1100;
  std::vector<TestPacket> packets;
  for (int i = 0; i < kEnding + kBurst; ++i) {
    const std::string client = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250);
    const int64_t at = kStart + std::min(i, kEnding) * 11500 + i;
    packets.push_back({at, UdpFrame(client, 5000, "10.0.0.2", 53, "q")});
    packets.push_back({at + 5 * kSecond, UdpFrame("10.0.0.2", 53, client, 5000, "r")});
  }
  std::stable_sort(packets.begin(), packets.end(),
                   [](const TestPacket& x, const TestPacket& y) { return x.time_us < y.time_us; });
  const RunResult run = P({Write("m.pcap", PcapFile(packets)), "cap.db", "-u6"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(db_, "SELECT count(*), min(Packets_Count), max(Packets_Count) FROM transactions"),
            Rowset{std::to_string(kEnding + kBurst) + "|2|2"});
}

// `bytes` little-endian bytes of `v`.
std::string Little(uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  return out;
}

// What pcapng's less common parts give: a packet naming an interface past
// the section's (refused, the packets before it kept), a big-endian section,
// an interface's time offset and binary resolution, and a simple packet
// block's length, cut to the original length and to the snapshot length
// (seen in an offloaded segment, whose length is what was captured).
TEST_F(BuildCaptureTest, PcapngInterfacesAndPacketBlocks) {
  const std::string udp = UdpFrame("10.0.0.1", 3000, "10.0.0.2", 4000, "x");  // 29 bytes of IP
  std::string offloaded = udp;
  offloaded[16] = offloaded[17] = 0;
  const std::string simple = PcapngBlock(3, Little(offloaded.size(), 4) + offloaded);
  std::string past = PcapngFile({{kStart, udp}, {kStart + 10, udp}}, {65535, 65535});
  past[28 + 20 + 12 + 20 + 44 + 8] = 1;  // the second packet's interface id
  PcapngLayout offset, binary;
  offset.interface_options = Little(14, 2) + Little(8, 2) + Little(1000, 8);
  binary.interface_options = Little(9, 2) + Little(1, 2) + std::string("\x94\0\0\0", 4);  // 2^-20 s
  PcapngLayout big;
  big.big_endian = true;
  const struct {
    const char* name;
    std::string bytes;
    std::string row;  // first second, microsecond, bytes, packets
    bool cut;
  } cases[] = {
      {"interface id past the interfaces", past, "1700000000|0|29|1", true},
      {"big-endian section", PcapngFile({{kStart, udp}}, {65535}, big), "1700000000|0|29|1", false},
      {"time offset", PcapngFile({{kStart, udp}}, {65535}, offset), "1700001000|0|29|1", false},
      {"binary resolution", PcapngFile({{(int64_t{7} << 19), udp}}, {65535}, binary),
       "3|500000|29|1", false},
      {"simple packet, padding", PcapngFile({{kStart, udp}}, {65535}) + simple, "0|0|58|2", false},
      {"simple packet, snapshot", PcapngFile({{kStart, udp}}, {42}) + simple, "0|0|57|2", false},
  };
  for (const auto& test : cases) {
    const RunResult run = P({Write("t.pcapng", test.bytes), "t.db"});
    ASSERT_EQ(run.status, 0) << test.name << ": " << run.err;
    EXPECT_EQ(run.err.find("has a malformed packet block") != std::string::npos, test.cut)
        << test.name << ": " << run.err;
    EXPECT_EQ(Rows(dir_.File("t.db"),
                   "SELECT First_Seen_s, First_Seen_us, Bytes_Count, Packets_Count FROM "
                   "transactions"),
              Rowset{test.row})
        << test.name;
    std::remove(dir_.File("t.db").c_str());
  }
}

// A later fragment joins its first fragment's flow; an ICMPv6 echo reply
// joins its request.
TEST_F(BuildCaptureTest, FragmentsAndEchoRepliesJoinTheirFlows) {
  std::string first = UdpFrame("10.0.0.1", 1000, "10.0.0.2", 2000, std::string(16, 'a'));
  first[20] = 0x20;  // more fragments, offset 0
  first[21] = 0;
  std::string later = UdpFrame("10.0.0.1", 1000, "10.0.0.2", 2000, "b");
  later[20] = 0;
  later[21] = 3;  // offset 24 bytes
  std::string ipv6 = {'\x60', 0, 0, 0, 0, 8, 58, 64};
  ipv6 += std::string(15, '\0') + '\x01' + std::string(15, '\0') + '\x02';
  const std::string request = ipv6 + std::string("\x80\0\0\0\0\x01\0\x01", 8);
  std::string reply = ipv6.substr(0, 8) + ipv6.substr(24, 16) + ipv6.substr(8, 16) +
                      std::string("\x81\0\0\0\0\x01\0\x01", 8);
  const RunResult run =
      P({Write("f.pcap", PcapFile({{kStart, first}, {kStart + 10, later}})), "frag.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(dir_.File("frag.db"), "SELECT Packets_Count FROM transactions"), Rowset{"2"});
  const RunResult echo =
      P({Write("e.pcap", PcapFile({{kStart, request, 229}, {kStart + 10, reply, 229}})), "cap.db"});
  ASSERT_EQ(echo.status, 0) << echo.err;
  EXPECT_EQ(Rows(db_, "SELECT Packets_Count FROM transactions"), Rowset{"2"});
  EXPECT_EQ(Items(db_, 1)[4], "ICMP.type=128");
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
