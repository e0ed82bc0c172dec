// The project's sample traffic, as scripts/make_sample_traffic.py writes it:
// the same bytes on every run, a capture that tshark reads without a fault,
// and one whose flows, mined as the demo mines them, show the scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_util.h"

namespace vexmor {

namespace {

// The shell lines below run in a fresh TempDir, so the script is located from TEST_DATA_DIR; they
// put it in single quotes to keep blanks in the path intact.
const std::string kScript = std::string(TEST_DATA_DIR) + "/../../scripts/make_sample_traffic.py";

TEST(SampleTrafficTest, SameBytesOnEveryRun) {
  TempDir dir;
  ASSERT_EQ(RunShell(dir.path(), "python3 '" + kScript + "' a.pcap && python3 '" + kScript +
                                     "' b.pcap && cmp -s a.pcap b.pcap"),
            0);
  // Two empty files would compare equal too, so the size is checked as well.
  EXPECT_GT(ReadFile(dir.File("a.pcap")).size(), 500000u);
}

TEST(SampleTrafficTest, TsharkReadsItWhole) {
  TempDir dir;
  // tshark is an outside tool, so its absence skips the test instead of failing it.
  if (RunShell(dir.path(), "command -v tshark >/dev/null") != 0)
    GTEST_SKIP() << "no tshark on the PATH (scripts/test.sh installs Debian's tshark)";
  const std::string fields = "tshark -r traffic.pcap -T fields 2>/dev/null";
  // grep -v exits with 1 when it passes no line, which is the wanted result here, so ';' and not
  // '&&' follows it. The status checked is thus that of the last tshark; the contents of the files
  // show how the others went.
  ASSERT_EQ(RunShell(dir.path(),
                     "python3 '" + kScript +
                         "' traffic.pcap &&"
                         " tshark -r traffic.pcap -q 2>&1 | grep -v '^Running as user' > read.txt;"
                         " tshark -r traffic.pcap -q -z expert,error > errors.txt 2>/dev/null;"
                         " " +
                         fields +
                         " -e frame.protocols | sort -u > protocols.txt;"
                         " " +
                         fields +
                         " -Y 'dns.flags.response == 0' -e dns.qry.name | sort -u > names.txt;"
                         " " +
                         fields +
                         " -Y http.request -e http.host | sort -u > hosts.txt;"
                         " " +
                         fields +
                         " -Y 'tls.handshake.type == 1'"
                         " -e tls.handshake.extensions_server_name | sort -u > sni.txt;"
                         " " +
                         fields +
                         " -Y 'ip.src == 192.0.2.66 && tcp.flags.syn == 1'"
                         " -e frame.time_relative -e tcp.dstport > scan.txt"),
            0);
  EXPECT_EQ(ReadFile(dir.File("read.txt")), "");
  EXPECT_EQ(ReadFile(dir.File("errors.txt")), "");
  // sort -u leaves one line per protocol stack, so a packet dissected in any other way would add a
  // line.
  EXPECT_EQ(ReadFile(dir.File("protocols.txt")),
            "eth:ethertype:ip:icmp:data\n"
            "eth:ethertype:ip:tcp\n"
            "eth:ethertype:ip:tcp:http\n"
            "eth:ethertype:ip:tcp:http:data-text-lines\n"
            "eth:ethertype:ip:tcp:tls\n"
            "eth:ethertype:ip:udp:dns\n"
            "eth:ethertype:ip:udp:ntp\n");
  // The spellings 'exmaple' and 'wwww' are expected as they stand; they have to match what the
  // script writes.
  EXPECT_EQ(ReadFile(dir.File("names.txt")),
            "api.example.net\ncdn.example.net\nintranet.corp.example\nintranet.corp.exmaple\n"
            "mail.example.org\nupdates.example.com\nwww.example.com\nwwww.example.com\n");
  EXPECT_EQ(ReadFile(dir.File("hosts.txt")), "intranet.corp.example\nupdates.example.com\n");
  EXPECT_EQ(ReadFile(dir.File("sni.txt")),
            "api.example.net\ncdn.example.net\nmail.example.org\nwww.example.com\n");
  // The scan: 300 ports, one SYN each, all in the second half of the window.
  const std::string scan = ReadFile(dir.File("scan.txt"));
  // One line per SYN: 300 lines here and 300 distinct ports below together mean one SYN for each
  // port.
  EXPECT_EQ(std::count(scan.begin(), scan.end(), '\n'), 300);
  // grep -x matches the whole line, so a count of 1300 would not pass. awk fails at the first
  // packet sent less than 300 seconds after the capture began.
  EXPECT_EQ(RunShell(dir.path(),
                     "cut -f2 scan.txt | sort -u | wc -l | grep -qx 300 &&"
                     " awk '$1 < 300 { exit 1 }' scan.txt"),
            0);
}

TEST(SampleTrafficTest, TheDemoMiningFindsTheScan) {
  TempDir dir;
  ASSERT_EQ(RunShell(dir.path(), "python3 '" + kScript +
                                     "' traffic.pcap &&"
                                     " \"$V\" p traffic.pcap capture.db > p.txt &&"
                                     " \"$V\" f capture.db rules.txt 0 -s2 -c90 -r > /dev/null"),
            0);
  // Exact counts can be expected because the script writes the same bytes each time.
  EXPECT_EQ(ReadFile(dir.File("p.txt")),
            "Reading packets...\n"
            "Packets read: 4965, decoded: 4965, none undecodable\n"
            "Flows: 926, in a new capture\n");
  // The first percentage is a share of the 926 flows above: 297 / 926 = 32.07...%, 300 / 926 =
  // 32.39...% and 324 / 926 = 34.98...%. A change in the script's flows therefore changes these
  // texts as well.
  const std::string rules = ReadFile(dir.File("rules.txt"));
  for (const char* rule : {
           "IP.src:192.0.2.66 <- TCP.state:REJ (32.073434125269976%, 100%)\n",
           "IP.dst:10.1.1.20 <- IP.src:192.0.2.66 (32.39740820734341%, 100%)\n",
           "IP.dst:10.1.0.2 <- DNS.rcode:NOERROR (34.98920086393088%, 100%)\n",
       })
    EXPECT_NE(rules.find(rule), std::string::npos) << rule;
}

}  // namespace

}  // namespace vexmor
