/*
 * Runs connection logs, as separated columns and as JSON lines, through ZeekLogReader into a sink
 * that turns flows into text, so that results compare as plain strings. ReadLog splits a log into
 * lines and gives it a reader and sink of its own, because a header line governs the rows after
 * it. FlowsOf adds the counts of bad lines to the flows. The tests cover equal results from both
 * forms, unescaping, changing headers, refused lines and a failing sink.
 */
#include "traffic/zeek_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexmor {

namespace {

using namespace std::string_literals;

// Keeps every flow as one line of text: "first last bytes packets" and
// then "Protocol.Field=value" for each item.
class RecordingSink : public FlowSink {
 public:
  // The id is the index of the name just stored, which is how Add finds the name again. Asking
  // twice for one name gives two ids with the same text.
  FieldId Field(std::string_view protocol, std::string_view field) override {
    names.push_back(std::string(protocol) + "." + std::string(field));
    return static_cast<FieldId>(names.size() - 1);
  }
  // Microseconds are printed without leading zeros: a start of 1591368000.000001 reads
  // "1591368000.1". The flow is recorded even when `fail` makes the call return a failure.
  Status Add(const FlowRecord& flow) override {
    std::string text = std::to_string(flow.first_s) + "." + std::to_string(flow.first_us) + " " +
                       std::to_string(flow.last_s) + "." + std::to_string(flow.last_us) + " " +
                       std::to_string(flow.bytes) + " " + std::to_string(flow.packets);
    for (const FlowItem& item : flow.items)
      text += " " + names.at(item.field) + "=" + std::string(item.value);
    flows.push_back(text);
    return fail ? Status::Failure("the sink is full") : Status();
  }
  std::vector<std::string> names;
  std::vector<std::string> flows;
  bool fail = false;
};

struct Read {
  std::vector<std::string> flows;
  ZeekLogReader::Counts counts;
};

Read ReadLog(const std::string& log) {
  RecordingSink sink;
  ZeekLogReader reader(&sink);
  // With <=, a log that ends in a newline yields one more, empty line: "a\n" gives "a" and "". The
  // expected counts therefore also require that an empty line is neither a flow nor a bad line.
  for (size_t at = 0; at <= log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    // Holds for refused lines too: they are counted, and the status stays ok.
    EXPECT_TRUE(reader.AddLine(std::string_view(log).substr(at, end - at)).ok());
    at = end + 1;
  }
  return {sink.flows, reader.counts()};
}

// The header as Zeek writes it, with a dataset's label column at the end.
const std::string kTsvHeader =
    "#separator \\x09\n"
    "#set_separator\t,\n"
    "#empty_field\t(empty)\n"
    "#unset_field\t-\n"
    "#path\tconn\n"
    "#open\t2020-06-05-14-39-59\n"
    "#fields\tts\tuid\tid.orig_h\tid.orig_p\tid.resp_h\tid.resp_p\tproto\tservice\tduration\t"
    "orig_bytes\tresp_bytes\tconn_state\tlocal_orig\tmissed_bytes\thistory\torig_pkts\t"
    "orig_ip_bytes\tresp_pkts\tresp_ip_bytes\ttunnel_parents\tlabel\n"
    "#types\ttime\tstring\taddr\tport\taddr\tport\tenum\tstring\tinterval\tcount\tcount\t"
    "string\tbool\tcount\tstring\tcount\tcount\tcount\tcount\tset[string]\tstring\n";

// The same connections in both forms, and the flows they make.
const struct {
  // A column that is unset or empty here matches a JSON member that is absent, null or [], and
  // neither form yields an item for it.
  std::string tsv;
  // The second connection nests its addresses and ports under "id" and writes its duration as
  // 9.99e-4, which must equal the dotted names and 0.000999.
  std::string json;
  // For C1 the end is .305988 + .512034 = .818022, the bytes are 395 + 824 = 1219 from the IP byte
  // columns, and the packets are 6 + 4 = 10, hence bin 8-15. Without a duration (C3) the end
  // equals the start. For icmp the two ports become type and code, and IPv6 addresses (C4) make
  // the protocol 58 instead of 1.
  std::string flow;
} kConnections[] = {
    {"1591367999.305988\tC1\t192.168.1.5\t49152\t93.184.216.34\t80\ttcp\thttp\t0.512034\t75\t"
     "612\tSF\tT\t0\tShADadFf\t6\t395\t4\t824\t(empty)\tbenign",
     R"({"ts":1591367999.305988,"uid":"C1","id.orig_h":"192.168.1.5","id.orig_p":49152,)"
     R"("id.resp_h":"93.184.216.34","id.resp_p":80,"proto":"tcp","service":"http",)"
     R"("duration":0.512034,"orig_bytes":75,"resp_bytes":612,"conn_state":"SF",)"
     R"("local_orig":true,"missed_bytes":0,"history":"ShADadFf","orig_pkts":6,)"
     R"("orig_ip_bytes":395,"resp_pkts":4,"resp_ip_bytes":824,"tunnel_parents":[],)"
     R"("label":"benign"})",
     "1591367999.305988 1591367999.818022 1219 10 IP.src=192.168.1.5 IP.dst=93.184.216.34 "
     "TCP.sport=49152 TCP.dport=80 IP.proto=6 TCP.state=SF Zeek.service=http "
     "Zeek.history=ShADadFf Flow.packets=8-15 Flow.bytes=1024-2047 Flow.duration=512-1023 "
     "Zeek.uid=C1 Zeek.orig_bytes=75 Zeek.resp_bytes=612 Zeek.local_orig=T Zeek.missed_bytes=0 "
     "Zeek.label=benign"},
    {"1591368000.000001\tC2\t192.168.1.5\t53211\t192.168.1.1\t53\tudp\tdns\t0.000999\t35\t51\t"
     "SF\tF\t0\tDd\t1\t63\t1\t79\tCx,Cy\t-",
     R"({"ts":1591368000.000001,"uid":"C2","id":{"orig_h":"192.168.1.5","orig_p":53211,)"
     R"("resp_h":"192.168.1.1","resp_p":53},"proto":"udp","service":"dns","duration":9.99e-4,)"
     R"("orig_bytes":35,"resp_bytes":51,"conn_state":"SF","local_orig":false,)"
     R"("missed_bytes":0,"history":"Dd","orig_pkts":1,"orig_ip_bytes":63,"resp_pkts":1,)"
     R"("resp_ip_bytes":79,"tunnel_parents":["Cx","Cy"],"label":null})",
     "1591368000.1 1591368000.1000 142 2 IP.src=192.168.1.5 IP.dst=192.168.1.1 UDP.sport=53211 "
     "UDP.dport=53 IP.proto=17 Zeek.conn_state=SF Zeek.service=dns Zeek.history=Dd "
     "Flow.packets=2-3 Flow.bytes=128-255 Flow.duration=0 Zeek.uid=C2 Zeek.orig_bytes=35 "
     "Zeek.resp_bytes=51 Zeek.local_orig=F Zeek.missed_bytes=0 Zeek.tunnel_parents=Cx,Cy"},
    {"1591368001.5\tC3\t10.0.0.9\t8\t10.0.0.1\t0\ticmp\t-\t-\t-\t-\tOTH\t-\t0\t-\t1\t84\t0\t0\t"
     "-\tscan",
     R"({"ts":1591368001.5,"uid":"C3","id.orig_h":"10.0.0.9","id.orig_p":8,)"
     R"("id.resp_h":"10.0.0.1","id.resp_p":0,"proto":"icmp","conn_state":"OTH",)"
     R"("missed_bytes":0,"orig_pkts":1,"orig_ip_bytes":84,"resp_pkts":0,"resp_ip_bytes":0,)"
     R"("label":"scan"})",
     "1591368001.500000 1591368001.500000 84 1 IP.src=10.0.0.9 IP.dst=10.0.0.1 ICMP.type=8 "
     "ICMP.code=0 IP.proto=1 Zeek.conn_state=OTH Flow.packets=1 Flow.bytes=64-127 "
     "Flow.duration=0 Zeek.uid=C3 Zeek.missed_bytes=0 Zeek.label=scan"},
    {"2020-06-05T14:40:02.25Z\tC4\tfe80::1\t135\tfe80::2\t0\ticmp\t-\t2\t-\t-\tOTH\t-\t0\t-\t2\t"
     "144\t0\t0\t-\t-",
     R"({"ts":"2020-06-05T14:40:02.25Z","uid":"C4","id.orig_h":"fe80::1","id.orig_p":135,)"
     R"("id.resp_h":"fe80::2","id.resp_p":0,"proto":"icmp","duration":2,"conn_state":"OTH",)"
     R"("missed_bytes":0,"orig_pkts":2,"orig_ip_bytes":144,"resp_pkts":0,"resp_ip_bytes":0})",
     "1591368002.250000 1591368004.250000 144 2 IP.src=fe80::1 IP.dst=fe80::2 ICMP.type=135 "
     "ICMP.code=0 IP.proto=58 Zeek.conn_state=OTH Flow.packets=2-3 Flow.bytes=128-255 "
     "Flow.duration=1024-2047 Zeek.uid=C4 Zeek.missed_bytes=0"},
};

TEST(ZeekLogTest, TsvAndJsonGiveTheSameFlows) {
  std::string tsv = kTsvHeader;
  std::string json;
  std::vector<std::string> flows;
  for (const auto& c : kConnections) {
    tsv += c.tsv + "\n";
    json += c.json + "\n";
    flows.push_back(c.flow);
  }
  // A closing line must add neither a flow nor a bad line.
  tsv += "#close\t2020-06-05-14-40-00\n";
  const Read from_tsv = ReadLog(tsv);
  const Read from_json = ReadLog(json);
  EXPECT_EQ(from_tsv.flows, flows);
  EXPECT_EQ(from_json.flows, flows);
  for (const Read* read : {&from_tsv, &from_json}) {
    EXPECT_EQ(read->counts.connections, 4);
    for (int64_t bad : read->counts.bad) EXPECT_EQ(bad, 0);
  }
}

// The flows of one log, as text, with the kinds of bad lines it counted.
std::string FlowsOf(const std::string& log) {
  const Read read = ReadLog(log);
  std::string text;
  for (const std::string& flow : read.flows) text += flow + "\n";
  // Prints just the kinds that occurred, in numeric order, each with its count and the number of
  // its first line, counted from 1.
  for (int kind = 0; kind < ZeekLogReader::kBadLineKinds; ++kind)
    if (read.counts.bad[kind] > 0)
      text += std::to_string(read.counts.bad[kind]) + " bad " + std::to_string(kind) +
              " from line " + std::to_string(read.counts.first_bad[kind]) + "\n";
  return text;
}

const std::string kShortHeader =
    "#separator \\x09\n#fields\tts\tid.orig_h\tproto\thistory\torig_pkts\n";

TEST(ZeekLogTest, TsvValuesUnescapedByteForByte) {
  // Unescaping is a single pass: \x5c, x, \x2d become a backslash, x and "-", which are not read
  // again as an escape. The history \x2d is a real "-", so placeholders must be compared before
  // unescaping.
  EXPECT_EQ(FlowsOf(kShortHeader + "1\ta\\x09b\\x5cx\\x2d\ttcp\t\\x2d\t1\n"),
            "1.0 1.0 0 1 IP.src=a\tb\\x- IP.proto=6 Zeek.history=- Flow.packets=1 Flow.bytes=0 "
            "Flow.duration=0\n");
  // Control bytes, invalid UTF-8 and backslashes that start no escape pass as they came.
  EXPECT_EQ(FlowsOf(kShortHeader + "1\t\x01\xff\xfe\\\\x4\\xg1\tudp\t(empty)\t-\n"),
            "1.0 1.0 0 0 IP.src=\x01\xff\xfe\\\\x4\\xg1 IP.proto=17 Flow.packets=0 Flow.bytes=0 "
            "Flow.duration=0\n");
}

// Rows are split before they are unescaped: in the second log \x2c is a comma inside a name or
// value, so the column is "x,y" and its value "1,2". There "none" and "nil" drop the item, while
// the "-" in "b,-" is plain text.
TEST(ZeekLogTest, HeadersOfConcatenatedLogs) {
  // Another separator, other placeholders, other columns: each log by its own header.
  EXPECT_EQ(FlowsOf(kShortHeader + "1\ta\ttcp\tS\t1\n" +
                    "#separator \\x2c\n#unset_field,none\n#empty_field,nil\n"
                    "#fields,orig_pkts,ts,id.resp_h,x\\x2cy\n" +
                    "3,2.5,b\\x2c-,nil\n" + "4,3,none,1\\x2c2\n"),
            "1.0 1.0 0 1 IP.src=a IP.proto=6 Zeek.history=S Flow.packets=1 Flow.bytes=0 "
            "Flow.duration=0\n"
            "2.500000 2.500000 0 3 IP.dst=b,- Flow.packets=2-3 Flow.bytes=0 Flow.duration=0\n"
            "3.0 3.0 0 4 Flow.packets=4-7 Flow.bytes=0 Flow.duration=0 Zeek.x,y=1,2\n");
}

TEST(ZeekLogTest, BadLinesCountedAndSkipped) {
  const struct {
    std::string log;
    std::string flows;
  } cases[] = {
      {"1\ta\ttcp\tS\t1\n", "1 bad 0 from line 1\n"},
      {"#separator \\x09\n#fields\tts\tts\n1\t1\n", "1 bad 0 from line 3\n1 bad 1 from line 2\n"},
      {kShortHeader + "1\ta\ttcp\tS\n1\ta\ttcp\tS\t1\t1\n", "2 bad 2 from line 3\n"},
      {R"({"ts":1,)"
       "\n"
       R"({"ts":"\ud800"})"
       "\n",
       "2 bad 3 from line 1\n"},
      {R"({"ts":1,"ts":2})"
       "\n"
       R"({"id":{"orig_h":"a"},"id.orig_h":"b","ts":1})"
       "\n",
       "2 bad 4 from line 1\n"},
      {kShortHeader + "x\ta\ttcp\tS\t1\n-\ta\ttcp\tS\t1\n99999999999999999999\ta\ttcp\tS\t1\n" +
           R"({"ts":-1})"
           "\n"
           R"({"ts":true})"
           "\n"
           R"({"ts":1,"duration":"1s"})"
           "\n" +
           R"({"ts":9223372036854,"duration":1})"
           "\n",
       "7 bad 6 from line 3\n"},
      {kShortHeader + "1\ta\ttcp\tS\t18446744073709551616\n1\ta\ttcp\tS\t-5\n" +
           R"({"ts":1,"orig_pkts":1.5})"
           "\n" +
           R"({"ts":1,"orig_ip_bytes":9223372036854775807,"resp_ip_bytes":1})"
           "\n",
       "4 bad 7 from line 3\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FlowsOf(c.log), c.flows) << c.log;
}

TEST(ZeekLogTest, ColumnsBeyondTheLimitRefused) {
  std::string line = R"({"ts":1)";
  // The <= adds kMaxColumns + 1 members besides ts, which takes the line past the limit.
  for (size_t i = 0; i <= ZeekLogReader::kMaxColumns; ++i)
    line += ",\"c" + std::to_string(i) + "\":1";
  // The refusal covers one line: the next is still read, and c1, a name the refused line also
  // used, gives its item.
  const Read read = ReadLog(line + "}\n" + R"({"ts":2,"c1":"x"})");
  ASSERT_EQ(read.flows.size(), 1u);
  EXPECT_EQ(read.flows[0], "2.0 2.0 0 0 Flow.packets=0 Flow.bytes=0 Flow.duration=0 Zeek.c1=x");
  EXPECT_EQ(read.counts.bad[ZeekLogReader::kTooManyColumns], 1);
}

// Calls AddLine directly, since ReadLog expects an ok status for each line. The sink's own message
// must come back unchanged.
TEST(ZeekLogTest, SinkFailureStopsTheReading) {
  RecordingSink sink;
  sink.fail = true;
  ZeekLogReader reader(&sink);
  const Status status = reader.AddLine(R"({"ts":1})");
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "the sink is full");
}

}  // namespace

}  // namespace vexmor
