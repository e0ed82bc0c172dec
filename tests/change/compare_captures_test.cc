// Command d end to end, on transaction files and capture databases, its
// candidates and counts checked against a brute-force count of both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "change/fisher_test.h"
#include "test_util.h"

namespace vexmor {

namespace {

// A set of the items v0 .. v7, bit i for v<i>, two of each field:
// "S.f0:v0", "S.f0:v1", "S.f1:v2", ... "S.f3:v7".
using Mask = uint32_t;
constexpr int kItems = 8;
constexpr Mask kAll = (1u << kItems) - 1;

std::string Line(Mask items) {
  std::string line;
  for (int i = 0; i < kItems; ++i)
    if (items & (1u << i)) line += "S.f" + std::to_string(i / 2) + ":v" + std::to_string(i) + " ";
  return line + "\n";
}

// Where the items may appear, for -R: v2 nowhere (its field's line), v3 in
// bodies (its own line, before its field's), v6 and v7 in heads (their
// field's line), the rest anywhere (the first line).
constexpr char kAppearance[] =
    "# what may appear where\nboth\nS.f1:* none\nS.f1:v3 in\nS.f3:* out\n";
constexpr Mask kAppearanceSets = kAll & ~0x04u;  // items that may appear at all
constexpr Mask kAppearanceHeads = 0xF3;          // v0 v1 v4 v5 v6 v7
constexpr Mask kAppearanceBodies = 0x3B;         // v0 v1 v3 v4 v5

// The transactions as d sees them when only the items of `allowed` may
// appear: the others are as if no transaction held them.
std::vector<Mask> Only(const std::vector<Mask>& transactions, Mask allowed) {
  std::vector<Mask> kept;
  for (const Mask t : transactions) kept.push_back(t & allowed);
  return kept;
}

std::string File(const std::vector<Mask>& transactions) {
  std::string text;
  for (const Mask t : transactions) text += Line(t);
  return text;
}

struct Counts {
  int64_t baseline;
  int64_t incident;
  bool explained;  // a smaller candidate has these counts
  bool operator==(const Counts& other) const {
    return baseline == other.baseline && incident == other.incident && explained == other.explained;
  }
};

int64_t Count(const std::vector<Mask>& transactions, Mask set) {
  int64_t count = 0;
  for (const Mask t : transactions) count += (t & set) == set;
  return count;
}

// Whether `set` is kept on one side: frequent there (at least `least`)
// and, for -tc, held more often than each set of one more item, for -tm,
// no set of one more item frequent there.
bool KeptOn(const std::vector<Mask>& side, Mask set, int64_t least, char target) {
  const int64_t count = Count(side, set);
  if (count < least) return false;
  for (int i = 0; i < kItems; ++i) {
    if (set & (1u << i)) continue;
    const int64_t more = Count(side, set | 1u << i);
    if ((target == 'c' && more == count) || (target == 'm' && more >= least)) return false;
  }
  return true;
}

// Every non-empty set of the items, counted on both sides by brute force,
// kept when it is kept on the baseline (least count `least_b`) or on the
// incident (`least_i`).
std::map<Mask, Counts> Oracle(const std::vector<Mask>& baseline, const std::vector<Mask>& incident,
                              int64_t least_b, int64_t least_i, char target) {
  std::map<Mask, Counts> expected;
  for (Mask set = 1; set < (1u << kItems); ++set)
    if (KeptOn(baseline, set, least_b, target) || KeptOn(incident, set, least_i, target))
      expected[set] = Counts{Count(baseline, set), Count(incident, set), false};
  for (auto& [set, counts] : expected)
    for (Mask under = (set - 1) & set; under != 0; under = (under - 1) & set) {
      const auto other = expected.find(under);
      if (other != expected.end() && other->second.baseline == counts.baseline &&
          other->second.incident == counts.incident)
        counts.explained = true;
    }
  return expected;
}

// The stored sets, by their items, with their counts.
std::map<Mask, Counts> Stored(const std::string& mining) {
  std::map<int64_t, Mask> sets;
  for (const std::string& row : Rows(mining, "SELECT Set_ID, Value FROM Change_Items")) {
    const size_t bar = row.find('|');
    sets[std::stoll(row.substr(0, bar))] |= 1u << std::stoi(row.substr(bar + 2));
  }
  std::map<Mask, Counts> stored;
  for (const std::string& row :
       Rows(mining,
            "SELECT ID, Baseline_Count, Incident_Count, Explained_By IS NOT NULL FROM "
            "Change_Sets")) {
    std::istringstream cells(row);
    std::string id, b, i, explained;
    std::getline(cells, id, '|');
    std::getline(cells, b, '|');
    std::getline(cells, i, '|');
    std::getline(cells, explained, '|');
    stored[sets[std::stoll(id)]] = Counts{std::stoll(b), std::stoll(i), explained == "1"};
  }
  return stored;
}

std::vector<Mask> RandomTransactions(size_t count, unsigned seed, double density) {
  std::mt19937 random(seed);
  std::bernoulli_distribution holds(density);
  std::vector<Mask> transactions;
  for (size_t t = 0; t < count; ++t) {
    Mask items = 0;
    for (int i = 0; i < kItems; ++i)
      if (holds(random)) items |= 1u << i;
    transactions.push_back(items);
  }
  return transactions;
}

class CompareCapturesTest : public ::testing::Test {
 protected:
  RunResult D(const std::vector<Mask>& baseline, const std::vector<Mask>& incident,
              const std::vector<std::string>& options) {
    WriteFile(dir_.File("b.txt"), File(baseline));
    WriteFile(dir_.File("i.txt"), File(incident));
    WriteFile(dir_.File("app.txt"), kAppearance);
    WriteFile(dir_.File("none.txt"), "none\n");
    std::vector<std::string> args = {"d", "b.txt", "i.txt", "m.db"};
    args.insert(args.end(), options.begin(), options.end());
    return RunVexmor(args, dir_.path());
  }

  // `appearance`: -R and -X options, which let the heads `heads` and the
  // body items `bodies` appear.
  void ExpectRulesOfABruteForceCount(const std::vector<Mask>& baseline,
                                     const std::vector<Mask>& incident,
                                     const std::vector<std::string>& appearance = {},
                                     Mask heads = kAll, Mask bodies = kAll);

  TempDir dir_;
};

// The candidates are exactly the sets that reach the support on one side at
// least, whichever side it is and however unequal the sides' sizes, and
// both counts are exact: a set frequent on one side only is counted on the
// other too, down to 0. With -R and -X, as f has them, the items that may
// appear nowhere are as if neither side held them (so closed and maximal
// are judged without them); an appearance that lets no item appear leaves
// no candidate.
TEST_F(CompareCapturesTest, CandidatesAndCountsAreThoseOfABruteForceCount) {
  struct Case {
    size_t baseline, incident;
    double density_b, density_i;
    const char* support;
    int64_t least_b, least_i;                  // the least counts that support gives
    const char* target;                        // f's -t option
    int max_items = kItems;                    // -n
    std::vector<std::string> appearance = {};  // -R and -X
    Mask allowed = kAll;                       // the items that they let appear
  };
  const Case cases[] = {
      {60, 40, 0.5, 0.3, "-s20", 12, 8, "-ts"},
      {30, 90, 0.2, 0.6, "-s10", 3, 9, "-ts"},
      {50, 50, 0.4, 0.4, "-s35", 18, 18, "-ts"},
      {7, 200, 0.9, 0.1, "-s5", 1, 10, "-ts"},
      {60, 40, 0.5, 0.3, "-s10", 6, 4, "-tc"},
      {40, 60, 0.6, 0.4, "-s10", 4, 6, "-tm"},
      // Sets of at most two items, closed or maximal as their sets of
      // three say.
      {60, 40, 0.5, 0.3, "-s10", 6, 4, "-tc", 2},
      {40, 60, 0.6, 0.4, "-s10", 4, 6, "-tm", 2},
      {60, 40, 0.5, 0.3, "-s10", 6, 4, "-ts", kItems, {"-R", "app.txt"}, kAppearanceSets},
      {60, 40, 0.5, 0.3, "-s10", 6, 4, "-tc", kItems, {"-XS.f0,S.f3,S.nope"}, 0x3C},
      {40,
       60,
       0.6,
       0.4,
       "-s10",
       4,
       6,
       "-tm",
       kItems,
       {"-Rapp.txt", "-X", "S.f0"},
       kAppearanceSets & ~0x03u},
      {60, 40, 0.5, 0.3, "-s10", 6, 4, "-ts", kItems, {"-Rnone.txt"}, 0},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    const std::vector<Mask> baseline = RandomTransactions(c.baseline, seed++, c.density_b);
    const std::vector<Mask> incident = RandomTransactions(c.incident, seed++, c.density_i);
    std::vector<std::string> options = {c.support, c.target, "-j2",
                                        "-n" + std::to_string(c.max_items)};
    options.insert(options.end(), c.appearance.begin(), c.appearance.end());
    const RunResult run = D(baseline, incident, options);
    ASSERT_EQ(run.status, 0) << run.err;
    // A field of -X that no item of either side has is named, lest a
    // mistyped key leave its items in unseen; a field that is there is not.
    const bool mistyped =
        !c.appearance.empty() && c.appearance[0].find("S.nope") != std::string::npos;
    EXPECT_EQ(HasWarningLine(
                  run.err, "-X names the field 'S.nope', which no item of 'b.txt' or 'i.txt' has"),
              mistyped)
        << run.err;
    EXPECT_EQ(run.err.find("'S.f0', which"), std::string::npos) << run.err;
    std::map<Mask, Counts> expected = Oracle(Only(baseline, c.allowed), Only(incident, c.allowed),
                                             c.least_b, c.least_i, c.target[2]);
    EXPECT_EQ(expected.empty(), c.allowed == 0) << c.support << " " << c.target;
    for (auto set = expected.begin(); set != expected.end();)
      set = __builtin_popcount(set->first) > c.max_items ? expected.erase(set) : std::next(set);
    EXPECT_EQ(Stored(dir_.File("m.db")), expected) << c.support << " " << c.target;
    // Every transaction stays, though it hold no item that may appear.
    EXPECT_NE(run.out.find("(" + std::to_string(c.baseline) + " baseline, " +
                           std::to_string(c.incident) + " incident transactions)"),
              std::string::npos)
        << run.out;
    if (c.allowed != 0) {
      EXPECT_EQ(Rows(dir_.File("m.db"),
                     "SELECT DISTINCT Baseline_Transactions || ',' || "
                     "Incident_Transactions FROM Change_Sets"),
                Rowset{std::to_string(c.baseline) + "," + std::to_string(c.incident)});
    }
    // A set is tested on (holding it, not holding it) x (baseline, incident).
    for (const std::string& row : Rows(dir_.File("m.db"),
                                       "SELECT Baseline_Count, Incident_Count, P_Value FROM "
                                       "Change_Sets")) {
      std::istringstream cells(row);
      std::string b, i, p;
      std::getline(cells, b, '|');
      std::getline(cells, i, '|');
      std::getline(cells, p, '|');
      const int64_t n_b = std::stoll(b), n_i = std::stoll(i);
      const int64_t all_b = static_cast<int64_t>(c.baseline);
      const int64_t all_i = static_cast<int64_t>(c.incident);
      EXPECT_EQ(std::stod(p), FisherTwoSided(n_b, all_b - n_b, n_i, all_i - n_i)) << row;
    }
  }
}

// A rule by its head and its body.
struct RuleKey {
  int head;
  Mask body;
  bool operator<(const RuleKey& other) const {
    return head != other.head ? head < other.head : body < other.body;
  }
  bool operator==(const RuleKey& other) const { return head == other.head && body == other.body; }
};
struct RuleCounts {
  int64_t whole_b, body_b, whole_i, body_i;
  bool explained;  // a rule of the same head and a smaller body has these counts
  bool SameCounts(const RuleCounts& other) const {
    return whole_b == other.whole_b && body_b == other.body_b && whole_i == other.whole_i &&
           body_i == other.body_i;
  }
  bool operator==(const RuleCounts& other) const {
    return SameCounts(other) && explained == other.explained;
  }
};

// The rules are exactly those that reach the body's support and the
// confidence on one side at least, with exact counts of body and whole on
// both, and explained exactly where a rule of the same head and a smaller
// body has the same counts, as a brute force over every head and body
// finds them: on random sides, on a baseline whose one rule v1 <- v0 is
// exactly at both thresholds (a body of 10 of 50 transactions, 6 of them
// with the head), and on rules whose whole counts agree but bodies differ.
TEST_F(CompareCapturesTest, RulesAreThoseOfABruteForceCount) {
  std::vector<Mask> at_threshold(6, 0x3);
  at_threshold.insert(at_threshold.end(), 4, 0x1);
  at_threshold.insert(at_threshold.end(), 40, 0x4);
  // v2 <- v0 v1 and v2 <- v0: the same whole counts on both sides, but
  // not the same bodies, so neither explains the other.
  std::vector<Mask> bodies_differ(6, 0x7);
  bodies_differ.insert(bodies_differ.end(), 4, 0x1);
  bodies_differ.insert(bodies_differ.end(), 40, 0x0);
  const std::pair<std::vector<Mask>, std::vector<Mask>> cases[] = {
      {RandomTransactions(50, 21, 0.5), RandomTransactions(70, 22, 0.35)},
      {at_threshold, std::vector<Mask>(70, 0x8)},
      {bodies_differ, std::vector<Mask>(70, 0x7)},
  };
  for (const auto& [baseline, incident] : cases) ExpectRulesOfABruteForceCount(baseline, incident);
  // -R and -X, as f has them: heads of the items that may head, bodies of
  // those that may be in bodies; none where no item may appear.
  const std::vector<Mask> baseline = RandomTransactions(50, 23, 0.5);
  const std::vector<Mask> incident = RandomTransactions(70, 24, 0.4);
  ExpectRulesOfABruteForceCount(baseline, incident, {"-Rapp.txt"}, kAppearanceHeads,
                                kAppearanceBodies);
  ExpectRulesOfABruteForceCount(baseline, incident, {"-R", "app.txt", "-X", "S.f0,S.f3"},
                                kAppearanceHeads & 0x3C, kAppearanceBodies & 0x3C);
  ExpectRulesOfABruteForceCount(baseline, incident, {"-Rnone.txt"}, 0, 0);
}

void CompareCapturesTest::ExpectRulesOfABruteForceCount(const std::vector<Mask>& baseline,
                                                        const std::vector<Mask>& incident,
                                                        const std::vector<std::string>& appearance,
                                                        Mask heads, Mask bodies) {
  std::vector<std::string> options = {"0", "-s20", "-c60", "-n3"};
  options.insert(options.end(), appearance.begin(), appearance.end());
  const RunResult run = D(baseline, incident, options);
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<RuleKey, RuleCounts> expected;
  const auto reaches = [](int64_t whole, int64_t body, int64_t least) {
    return body >= least && whole * 100 >= body * 60;
  };
  for (Mask set = 1; set < (1u << kItems); ++set) {
    if (__builtin_popcount(set) > 3) continue;
    for (int head = 0; head < kItems; ++head) {
      if (!(set & (1u << head) & heads)) continue;
      const Mask body = set & ~(1u << head);
      if ((body & bodies) != body) continue;
      const RuleCounts counts{Count(baseline, set), Count(baseline, body), Count(incident, set),
                              Count(incident, body), false};
      if (reaches(counts.whole_b, counts.body_b, 10) || reaches(counts.whole_i, counts.body_i, 14))
        expected[RuleKey{head, body}] = counts;
    }
  }
  for (auto& [rule, counts] : expected)
    for (Mask under = (rule.body - 1) & rule.body; rule.body != 0;
         under = (under - 1) & rule.body) {
      const auto other = expected.find(RuleKey{rule.head, under});
      if (other != expected.end() && other->second.SameCounts(counts)) counts.explained = true;
      if (under == 0) break;
    }
  const std::string mining = dir_.File("m.db");
  std::map<int64_t, RuleKey> rules;
  for (const std::string& row :
       Rows(mining, "SELECT Rule_ID, Role, Value FROM Change_Rule_Items")) {
    std::istringstream cells(row);
    std::string id, role, value;
    std::getline(cells, id, '|');
    std::getline(cells, role, '|');
    std::getline(cells, value, '|');
    RuleKey& key = rules[std::stoll(id)];
    if (role == "head") key.head = std::stoi(value.substr(1));
    if (role == "body") key.body |= 1u << std::stoi(value.substr(1));
  }
  std::map<RuleKey, RuleCounts> stored;
  for (const std::string& row :
       Rows(mining,
            "SELECT ID, Baseline_Count, Baseline_Body_Count, Incident_Count, "
            "Incident_Body_Count, Explained_By IS NOT NULL, P_Value FROM Change_Rules")) {
    std::istringstream cells(row);
    std::string cell[7];
    for (std::string& c : cell) std::getline(cells, c, '|');
    // A rule is tested on its confidence: (body with head, body without
    // head) x (baseline, incident).
    const int64_t whole_b = std::stoll(cell[1]), body_b = std::stoll(cell[2]);
    const int64_t whole_i = std::stoll(cell[3]), body_i = std::stoll(cell[4]);
    EXPECT_EQ(std::stod(cell[6]),
              FisherTwoSided(whole_b, body_b - whole_b, whole_i, body_i - whole_i))
        << row;
    stored[rules[std::stoll(cell[0])]] =
        RuleCounts{std::stoll(cell[1]), std::stoll(cell[2]), std::stoll(cell[3]),
                   std::stoll(cell[4]), cell[5] == "1"};
  }
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(expected.empty(), heads == 0);
  EXPECT_EQ(Rows(mining, "SELECT count(*) FROM Change_Sets"), Rowset{"0"});
}

// Flows of ordinary traffic: web clients of a few servers.
std::string OrdinaryFlow(std::mt19937* random) {
  std::uniform_int_distribution<int> client(1, 60), server(1, 4), packets(1, 20);
  const int port = (*random)() % 3 == 0 ? 80 : 443;
  return "IP.proto:6 IP.src:10.1.0." + std::to_string(client(*random)) + " IP.dst:10.2.0." +
         std::to_string(server(*random)) + " TCP.dport:" + std::to_string(port) +
         " Packet.pkt:" + std::to_string(packets(*random)) + "\n";
}

// A scan planted in the incident (300 one-packet flows from one source to
// ever other ports) and a name service that stops (150 flows in the
// baseline only), and a small time service that starts (30 flows): the
// scan comes first, new, with its exact counts, the name service vanished;
// the scan's larger sets are explained by its source, and the ordinary
// traffic, a little diluted, is stable.
TEST_F(CompareCapturesTest, PlantedScanIsFoundFirstWithItsExactCounts) {
  std::mt19937 random(7);
  std::string baseline, incident;
  for (int i = 0; i < 2000; ++i) baseline += OrdinaryFlow(&random);
  for (int i = 0; i < 150; ++i) baseline += "IP.proto:17 IP.dst:10.0.0.53 UDP.dport:53\n";
  for (int i = 0; i < 2000; ++i) incident += OrdinaryFlow(&random);
  for (int i = 0; i < 300; ++i)
    incident +=
        "IP.proto:6 IP.src:10.6.6.6 TCP.dport:" + std::to_string(1000 + i) + " Packet.pkt:1\n";
  for (int i = 0; i < 30; ++i) incident += "IP.dst:10.0.0.123 UDP.dport:123\n";
  WriteFile(dir_.File("b.txt"), baseline);
  WriteFile(dir_.File("i.txt"), incident);
  const RunResult run = RunVexmor({"d", "b.txt", "i.txt", "m.db"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string mining = dir_.File("m.db");
  EXPECT_EQ(Rows(mining,
                 "SELECT Label, Baseline_Count, Incident_Count, Growth, Excess, "
                 "Explained_By FROM Change_Sets WHERE ID = 1"),
            Rowset{"new|0|300|inf|300|<null>"});
  EXPECT_EQ(Rows(mining, "SELECT Value FROM Change_Items WHERE Set_ID = 1"), Rowset{"10.6.6.6"});
  // The report: the scan first, then the other changes by the size of
  // their excess, the service that stopped (-163) before the new time
  // service (+30).
  const size_t scan =
      run.out.find("\nnew            +300 flows  baseline 0 (0%)  incident 300 (12.9%)");
  const size_t vanished = run.out.find("\nvanished       -163 flows  baseline 150 (6.98%)");
  const size_t time_service = run.out.find("\nnew             +30 flows");
  EXPECT_NE(run.out.find(
                "IP.src = 10.6.6.6\n    the same counts: IP.src = 10.6.6.6, IP.proto = 6\n", scan),
            std::string::npos)
      << run.out;
  EXPECT_LT(scan, vanished) << run.out;
  EXPECT_LT(vanished, time_service) << run.out;
  EXPECT_NE(time_service, std::string::npos) << run.out;
  // The scan's source with its packet count (and protocol): the same
  // counts, explained.
  EXPECT_EQ(Rows(mining,
                 "SELECT DISTINCT Label, Explained_By FROM Change_Sets WHERE ID IN (SELECT "
                 "Set_ID FROM Change_Items WHERE Value = '1' AND Set_ID IN (SELECT "
                 "Set_ID FROM Change_Items WHERE Value = '10.6.6.6'))"),
            Rowset{"new|1"});
  EXPECT_EQ(Rows(mining,
                 "SELECT Label, Baseline_Count, Incident_Count FROM Change_Sets, "
                 "Change_Items WHERE Set_ID = ID AND Value = '53' AND Explained_By IS "
                 "NULL"),
            Rowset{"vanished|150|0"});
  EXPECT_EQ(Rows(mining,
                 "SELECT count(*) FROM Change_Sets, Change_Items WHERE Set_ID = ID AND "
                 "Value = '443' AND Label != 'stable'"),
            Rowset{"0"});
  // TCP grew from 2000 of 2150 flows to 2300 of 2330: significant, but by a
  // growth of 1.06, far from 2, so stable. (IP.proto, of no catalogue row,
  // has field id 0.)
  EXPECT_EQ(Rows(mining,
                 "SELECT Label, Baseline_Count, Incident_Count, Q_Value < 1e-6 FROM "
                 "Change_Sets WHERE ID IN (SELECT Set_ID FROM Change_Items WHERE Field = "
                 "0 AND Value = '6') AND ID NOT IN (SELECT Set_ID FROM Change_Items WHERE "
                 "Field != 0 OR Value != '6')"),
            Rowset{"stable|2000|2300|1"});
  // Its examples: the first ten scan flows, by line number.
  EXPECT_EQ(
      Rows(mining, "SELECT Trans_ID FROM Change_Transactions WHERE Set_ID = 1"),
      (Rowset{"2001", "2002", "2003", "2004", "2005", "2006", "2007", "2008", "2009", "2010"}));
}

// One capture's flows split in two at random: nothing grew or shrank at the
// default level, though hundreds of sets are tested.
TEST_F(CompareCapturesTest, RandomSplitOfOneTrafficGivesNoGrowthOrShrinking) {
  std::mt19937 random(11);
  std::string halves[2];
  for (int i = 0; i < 6000; ++i) halves[random() % 2] += OrdinaryFlow(&random);
  WriteFile(dir_.File("b.txt"), halves[0]);
  WriteFile(dir_.File("i.txt"), halves[1]);
  const RunResult run = RunVexmor({"d", "b.txt", "i.txt", "m.db"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string mining = dir_.File("m.db");
  EXPECT_GT(std::stoi(Rows(mining, "SELECT count(*) FROM Change_Sets")[0]), 300);
  EXPECT_EQ(Rows(mining, "SELECT count(*) FROM Change_Sets WHERE Label IN ('grew', 'shrank')"),
            Rowset{"0"});
  EXPECT_NE(run.out.find("No set changed"), std::string::npos) << run.out;
}

// A capture whose flows begin one each at the times that mark the windows'
// ends; flow k holds the one element "IP.mark" = k. With `far`, 1000 more
// flows an hour later come after them, and the element rows of the first
// ones are stored after all of theirs: too far for the reading's one pass,
// which starts again.
void MakeTimedCapture(const std::string& path, const std::vector<std::pair<int64_t, int>>& times,
                      bool far = false) {
  std::string sql =
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'IP', 'mark');"
      "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, "
      "Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);";
  std::string elements;
  for (size_t k = 0; k < times.size(); ++k) {
    const std::string id = std::to_string(100 + k);
    const std::string s = std::to_string(times[k].first);
    const std::string us = std::to_string(times[k].second);
    sql += "INSERT INTO transactions VALUES(" + id + "," + s + "," + us + "," + s + "," + us +
           ",60,1);";
    const std::string element =
        "INSERT INTO Elements VALUES(" + id + ",1,'" + std::to_string(k) + "');";
    elements += element;
  }
  if (!far) {
    Sql(path, sql + elements);
    return;
  }
  for (int k = 0; k < 1000; ++k) {
    const std::string id = std::to_string(2000 + k);
    const std::string s = std::to_string(times[0].first + 3600);
    sql += "INSERT INTO transactions VALUES(" + id + "," + s + ",0," + s + ",0,60,1);" +
           "INSERT INTO Elements VALUES(" + id + ",1,'late');";
  }
  Sql(path, "BEGIN;" + sql + elements + "COMMIT;");
}

// Windows hold [from, to) to the microsecond, in seconds or as UTC dates,
// also when the reading takes a second pass; the items are named by the
// capture's catalogue, merged as c merges it, and the examples are the
// capture's transaction IDs. A mistyped field of -X is said of the one
// capture, named once.
TEST_F(CompareCapturesTest, WindowsHoldTheirStartAndNotTheirEnd) {
  const int64_t t = 1798971300;  // 2027-01-03T10:15:00
  struct Case {
    std::string baseline, incident;
    bool far;
  };
  const std::string s = std::to_string(t);
  for (const Case& c :
       {Case{"-b" + s + "," + std::to_string(t + 1),
             "-i" + std::to_string(t + 1) + "," + std::to_string(t + 2) + ".5", false},
        Case{"-b2027-01-03T10:15:00,2027-01-03T10:15:01",
             "-i2027-01-03T10:15:01,2027-01-03T10:15:02.5", false},
        Case{"-b2027-01-03T10:15:00,2027-01-03T10:15:01",
             "-i2027-01-03T10:15:01,2027-01-03T10:15:02.5", true}}) {
    std::remove(dir_.File("c.db").c_str());
    MakeTimedCapture(dir_.File("c.db"),
                     {{t - 1, 999999},
                      {t, 0},
                      {t, 999999},
                      {t + 1, 0},
                      {t + 1, 1},
                      {t + 2, 499999},
                      {t + 2, 500000}},
                     c.far);
    const RunResult run =
        RunVexmor({"d", "c.db", "c.db", "m.db", c.baseline, c.incident, "-s1", "-n1", "-XIP.markk"},
                  dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(
        HasWarningLine(run.err, "-X names the field 'IP.markk', which no item of 'c.db' has"))
        << run.err;
    const std::string mining = dir_.File("m.db");
    EXPECT_EQ(Rows(mining,
                   "SELECT Value || ' ' || Label || ' ' || Baseline_Count || '/' || "
                   "Baseline_Transactions || ' ' || Incident_Count || '/' || "
                   "Incident_Transactions FROM Change_Sets, Change_Set_Items WHERE "
                   "Set_ID = ID AND Protocol = 'IP' AND Field = 'mark' ORDER BY Value"),
              (Rowset{"1 vanished 1/2 0/3", "2 vanished 1/2 0/3", "3 new 0/2 1/3", "4 new 0/2 1/3",
                      "5 new 0/2 1/3"}))
        << c.baseline << " " << c.incident;
    EXPECT_EQ(Rows(mining,
                   "SELECT Trans_ID FROM Change_Transactions WHERE Set_ID IN "
                   "(SELECT Set_ID FROM Change_Items WHERE Value = '4')"),
              Rowset{"104"});
    EXPECT_EQ(Rows(mining, "SELECT count(*) FROM Field_Type WHERE Protocol = 'IP'"), Rowset{"1"});
  }
}

// -R and -X name a capture's items as the transaction file writes them: a
// field key holding a comma marked (%%A%2CB.k), a value holding a space
// marked, in a file of CRLF lines. Over windows of one capture, neither
// reaches a table or the report, for sets and for rules (a head-only field
// in no body; the flow's Packet items aside).
TEST_F(CompareCapturesTest, AppearanceNamesACapturesItemsInTheirMarkedForm) {
  const int64_t t = 1798971300;
  std::string sql =
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'A,B', 'k');"
      "INSERT INTO Field_Type VALUES(2, 'Q', 'v');"
      "INSERT INTO Field_Type VALUES(3, 'Q', 'w');"
      "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, "
      "Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);";
  for (int k = 0; k < 4; ++k) {
    const std::string id = std::to_string(100 + k), s = std::to_string(t + k);
    sql += "INSERT INTO transactions VALUES(" + id + "," + s + ",0," + s + ",0,60,1);" +
           "INSERT INTO Elements VALUES(" + id + ",1,'1');" + "INSERT INTO Elements VALUES(" + id +
           ",2,'has space');" + "INSERT INTO Elements VALUES(" + id + ",2,'plain');" +
           "INSERT INTO Elements VALUES(" + id + ",3,'x');";
  }
  Sql(dir_.File("c.db"), sql);
  WriteFile(dir_.File("app.txt"), "both\r\nQ.v:%%has%20space none\r\nQ.w:* head\r\n");
  const struct {
    const char* format;
    const char* query;
    Rowset items;
  } cases[] = {
      {"1",
       "SELECT DISTINCT Protocol || '.' || Field || '=' || Value FROM Change_Set_Items "
       "WHERE Protocol != 'Packet'",
       {"Q.v=plain", "Q.w=x"}},
      {"0",
       "SELECT DISTINCT Role || ' ' || Protocol || '.' || Field || '=' || Value "
       "FROM Change_Rule_Items WHERE Protocol != 'Packet'",
       {"body Q.v=plain", "head Q.v=plain", "head Q.w=x"}},
  };
  for (const auto& c : cases) {
    const RunResult run = RunVexmor({"d", "c.db", "c.db", "m.db", c.format, "-s1", "-c1",
                                     "-b" + std::to_string(t) + "," + std::to_string(t + 2),
                                     "-i" + std::to_string(t + 2) + "," + std::to_string(t + 4),
                                     "-R", "app.txt", "-X", "%%A%2CB.k"},
                                    dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("-X names"), std::string::npos) << run.err;
    Rowset items = Rows(dir_.File("m.db"), c.query);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, c.items) << c.format;
    EXPECT_EQ(run.out.find("A,B"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("has space"), std::string::npos) << run.out;
  }
}

// Inputs d cannot compare are refused with what is wrong, and no mining
// database is made.
TEST_F(CompareCapturesTest, InputsThatCannotBeComparedAreRefusedClearly) {
  MakeTimedCapture(dir_.File("c.db"), {{100, 0}, {200, 0}});
  WriteFile(dir_.File("t.txt"), "a b\nb c\n");
  WriteFile(dir_.File("empty.txt"), "");
  WriteFile(dir_.File("bad.txt"), "both\nS.f:v1 wherever\n");
  WriteFile(dir_.File("page.html"), "<!DOCTYPE html>\n<html><body>rules</body></html>\n");
  ASSERT_EQ(RunVexmor({"c", "c.db", "mining.db"}, dir_.path()).status, 0);
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"empty.txt", "t.txt"},
       "the baseline 'empty.txt' holds no transactions: nothing to compare"},
      {{"t.txt", "empty.txt"}, "the incident 'empty.txt' holds no transactions"},
      {{"c.db", "c.db", "-b100,150", "-i300,400"},
       "the incident 'c.db' holds no transactions in its window -i"},
      {{"c.db", "c.db"}, "the baseline and the incident are the same transactions ('c.db')"},
      {{"c.db", "c.db", "-b100,150", "-i100,150"},
       "the baseline and the incident are the same transactions ('c.db' in the same window)"},
      {{"t.txt", "c.db", "-b1,2"},
       "the baseline 't.txt' is a transaction file, which holds no "
       "times: -b needs a capture database"},
      {{"mining.db", "c.db"}, "can't read the transactions of 'mining.db'"},
      {{"c.db", "page.html"}, "the incident 'page.html' is a web page"},
      {{"c.db", "t.txt", "-b200,100"}, "wrong option '-b200,100': the window '200,100' ends"},
      {{"c.db", "t.txt", "-b2027-02-30T00:00:00,2027-03-01T00:00:00"},
       "'2027-02-30T00:00:00' is neither seconds since 1970 nor a UTC date"},
      // A leap day is a date: its window is read, and holds none of c.db.
      {{"c.db", "t.txt", "-b2028-02-29T00:00:00,2028-03-01T00:00:00"},
       "the baseline 'c.db' holds no transactions in its window -b"},
      {{"c.db", "t.txt", "0", "-tm"}, "closed and maximal sets (-tc, -tm) are itemsets"},
      {{"c.db", "t.txt", "-o"}, "wrong option '-o'"},
      {{"c.db", "t.txt", "-g0.5"}, "wrong option '-g0.5'"},
      // The appearance as f reads it, and before any input.
      {{"empty.txt", "t.txt", "-Rnothere.txt"}, "can't open appearance file 'nothere.txt'"},
      {{"c.db", "t.txt", "-R", "bad.txt"},
       "appearance file 'bad.txt', line 2: unknown appearance 'wherever'"},
      {{"c.db", "t.txt", "-X,"}, "-X names no field to leave out"},
      {{"c.db", "t.txt", "-Rbad.txt", "-R", "app.txt"},
       "-R given twice ('bad.txt', then 'app.txt'): a run reads one appearance file"},
      {{"c.db", "t.txt", "-b100,100"}, "the window '100,100' ends before it begins"},
      // Seconds since 1970 count no leap second: 23:59:60 names no time.
      {{"c.db", "t.txt", "-i2016-12-31T23:59:60,2017-01-01T00:00:00"},
       "'2016-12-31T23:59:60' is neither seconds since 1970 nor a UTC date"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"d", c.args[0], c.args[1], "m.db"};
    args.insert(args.end(), c.args.begin() + 2, c.args.end());
    const RunResult run = RunVexmor(args, dir_.path());
    EXPECT_NE(run.status, 0) << c.error;
    EXPECT_TRUE(HasErrorLine(run.err, c.error)) << run.err;
    EXPECT_FALSE(FileExists(dir_.File("m.db"))) << c.error;
  }
}

// A second run replaces the first's changes; a run stopped as it loads its
// rows leaves the mining database as it was, byte for byte.
TEST_F(CompareCapturesTest, SecondRunReplacesTheFirstAndAnInterruptedOneLeavesIt) {
  const std::vector<Mask> few = {1, 3, 3, 7}, more = {1, 1, 2, 6, 6, 6};
  ASSERT_EQ(D(few, more, {"-s25"}).status, 0);
  const std::string mining = dir_.File("m.db");
  const Rowset first = Rows(mining, "SELECT * FROM Change_Sets");
  ASSERT_EQ(D(more, few, {"-s25"}).status, 0);
  const Rowset second = Rows(mining, "SELECT * FROM Change_Sets");
  EXPECT_NE(second, first);
  EXPECT_EQ(Rows(mining,
                 "SELECT count(*) FROM Change_Items WHERE Set_ID NOT IN (SELECT ID FROM "
                 "Change_Sets)"),
            Rowset{"0"});
  const std::string before = ReadFile(mining);
  auto env = TermSignalAt("AT_FOPEN", dir_.File("ctra"));
  env["TMPDIR"] = dir_.path();
  const RunResult stopped = RunVexmor({"d", "i.txt", "b.txt", "m.db", "-s10"}, dir_.path(), env);
  EXPECT_EQ(stopped.status, 130);
  EXPECT_TRUE(HasErrorLine(stopped.err, "comparing interrupted; 'm.db' left as it was"))
      << stopped.err;
  EXPECT_TRUE(ReadFile(mining) == before) << "m.db changed";
}

// The same comparison gives the same tables and report for any number of
// threads. The sets under M (of middle frequency, held with most of twelve
// more frequent items) take far longer to find than those of the hundreds
// of rarer items after it, so workers end the rarer ones first.
TEST_F(CompareCapturesTest, SameResultsForAnyNumberOfThreads) {
  std::mt19937 random(7);
  std::bernoulli_distribution holds(0.9);
  std::string side[2];
  for (std::string& text : side) {
    for (int t = 0; t < 1200; ++t) {
      for (int a = 0; a < 12; ++a)
        if (holds(random)) text += "S.a:a" + std::to_string(a) + " ";
      text += t < 1000 ? "S.m:m\n" : "\n";
    }
    for (int copy = 0; copy < 3; ++copy)
      for (int r = 0; r < 400; ++r) text += "S.r:r" + std::to_string(r) + "\n";
  }
  WriteFile(dir_.File("b.txt"), side[0]);
  WriteFile(dir_.File("i.txt"), side[1]);
  const std::string sql =
      "SELECT s.ID, s.Baseline_Count, s.Incident_Count, s.Explained_By, i.Value FROM "
      "Change_Sets s, Change_Items i WHERE i.Set_ID = s.ID ORDER BY s.ID, i.Value";
  const RunResult one = RunVexmor({"d", "b.txt", "i.txt", "m.db", "-s0.1", "-j1"}, dir_.path());
  ASSERT_EQ(one.status, 0) << one.err;
  const Rowset expected = Rows(dir_.File("m.db"), sql);
  ASSERT_GT(expected.size(), 8000u);
  for (int run = 0; run < 3; ++run) {
    const RunResult many = RunVexmor({"d", "b.txt", "i.txt", "m.db", "-s0.1", "-j6"}, dir_.path());
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(many.out, one.out);
    EXPECT_TRUE(Rows(dir_.File("m.db"), sql) == expected) << "run " << run;
  }
}

// The same, when the pieces that workers end early are not empty: each of
// thousands of rare pairs (r, q) is a task with a set of two items, all of
// them with the same counts, so their order in the tables is their order in
// the tree. Grafted in the order the workers end them, they come out in
// another order on nearly every run at -j8; the whole tables are compared.
TEST_F(CompareCapturesTest, SameTablesForAnyNumberOfThreadsWithManySmallPieces) {
  std::mt19937 random(7);
  std::bernoulli_distribution holds(0.9);
  std::string side[2];
  for (std::string& text : side) {
    for (int t = 0; t < 1200; ++t) {
      for (int a = 0; a < 12; ++a)
        if (holds(random)) text += "S.a:a" + std::to_string(a) + " ";
      text += t < 1000 ? "S.m:m\n" : "\n";
    }
    for (int copy = 0; copy < 3; ++copy)
      for (int r = 0; r < 3000; ++r)
        text += "S.r:r" + std::to_string(r) + " S.q:q" + std::to_string(r) + "\n";
  }
  WriteFile(dir_.File("b.txt"), side[0]);
  WriteFile(dir_.File("i.txt"), side[1]);
  const char* const queries[] = {
      "SELECT * FROM Change_Sets ORDER BY ID",
      "SELECT * FROM Change_Items ORDER BY Set_ID, Field, Value",
      "SELECT * FROM Change_Transactions ORDER BY Set_ID, Trans_ID",
  };
  const RunResult one = RunVexmor({"d", "b.txt", "i.txt", "m.db", "-s-3", "-j1"}, dir_.path());
  ASSERT_EQ(one.status, 0) << one.err;
  std::vector<Rowset> expected;
  for (const char* sql : queries) expected.push_back(Rows(dir_.File("m.db"), sql));
  ASSERT_GT(expected[0].size(), 9000u);
  for (const char* threads : {"-j8", "-j8", "-j3", "-j8"}) {
    const RunResult many = RunVexmor({"d", "b.txt", "i.txt", "m.db", "-s-3", threads}, dir_.path());
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(many.out, one.out) << threads;
    for (size_t q = 0; q < expected.size(); ++q)
      EXPECT_TRUE(Rows(dir_.File("m.db"), queries[q]) == expected[q])
          << threads << " " << queries[q];
  }
}

// A signal that ends a write of a staging file stops the comparison: 130
// and "interrupted", not a write failure, and m.db as it was.
TEST_F(CompareCapturesTest, SignalThatEndsAStagingWriteIsAnInterrupt) {
  WriteFile(dir_.File("b.txt"), "S.a:x S.b:y\nS.a:x\n");
  WriteFile(dir_.File("i.txt"), "S.a:x S.b:y\nS.b:y\nS.b:y\n");
  ASSERT_EQ(RunVexmor({"d", "b.txt", "i.txt", "m.db", "-s1"}, dir_.path()).status, 0);
  const std::string before = ReadFile(dir_.File("m.db"));
  for (const char* staging : {"crec", "citm", "ctra"}) {
    auto env = TermSignalAt("IN_WRITE", dir_.File(staging));
    env["TMPDIR"] = dir_.path();
    const RunResult run = RunVexmor({"d", "b.txt", "i.txt", "m.db", "-s1"}, dir_.path(), env);
    EXPECT_EQ(run.status, 130) << staging << run.err;
    EXPECT_TRUE(HasErrorLine(run.err, "comparing interrupted; 'm.db' left as it was"))
        << staging << run.err;
    EXPECT_TRUE(ReadFile(dir_.File("m.db")) == before) << staging;
  }
}

// A capture whose lines run past the reading's chunk of 1 MiB, read
// directly, whole and in windows: every flow is its own transaction, counted
// exactly, as in the transaction file that e writes of it. (Flow k, at
// second k, holds IP.mark = a long value ending in k % 4.)
TEST_F(CompareCapturesTest, CaptureLargerThanAReadingChunkKeepsEveryTransaction) {
  constexpr int kFlows = 12000;
  const int64_t t = 1798971300;
  const std::string value(120, 'v');
  std::string sql =
      "BEGIN;CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'IP', 'mark');"
      "CREATE TABLE transactions(ID INTEGER PRIMARY KEY, First_Seen_s, First_Seen_us, "
      "Last_Seen_S, Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);";
  for (int k = 0; k < kFlows; ++k) {
    const std::string id = std::to_string(k + 1), s = std::to_string(t + k);
    sql += "INSERT INTO transactions VALUES(" + id + "," + s + ",0," + s + ",0,60,1);";
    sql += "INSERT INTO Elements VALUES(" + id + ",1,'" + value + std::to_string(k % 4) + "');";
  }
  Sql(dir_.File("c.db"), sql + "COMMIT;");
  const std::string mining = dir_.File("m.db");
  const std::string query =
      "SELECT Baseline_Count || '/' || Baseline_Transactions || ' ' || Incident_Count || '/' || "
      "Incident_Transactions FROM Change_Sets, Change_Set_Items WHERE Set_ID = ID AND "
      "Field = 'mark' AND Value = '" +
      value + "3'";
  ASSERT_EQ(RunVexmor({"c", "c.db", "m.db"}, dir_.path()).status, 0);
  const std::string half = std::to_string(t + kFlows / 2), end = std::to_string(t + kFlows);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"d", "c.db", "i.txt", "m.db", "-n1"},
        std::vector<std::string>{"d", "c.db", "c.db", "m.db", "-n1", "-j3",
                                 "-b" + std::to_string(t) + "," + half, "-i" + half + "," + end}}) {
    WriteFile(dir_.File("i.txt"), "IP.mark:" + value + "3\nIP.mark:x\n");
    const RunResult run = RunVexmor(args, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Rows(mining, query),
              Rowset{args[2] == "c.db" ? "1500/6000 1500/6000" : "3000/12000 1/2"})
        << args[2];
  }
}

// A transaction file that comes through a pipe or a FIFO is read whole:
// nothing of it is taken to see whether it is a page. Items whose field key
// the mining database's catalogue does not hold are stored with field id 0,
// and d says so.
TEST_F(CompareCapturesTest, TransactionFileThroughAPipeIsReadWhole) {
  std::string baseline;
  for (int k = 0; k < 500; ++k) baseline += "S.f:v" + std::to_string(k % 5) + " S.g:w\n";
  WriteFile(dir_.File("b.txt"), baseline);
  WriteFile(dir_.File("i.txt"), "S.f:v1 S.g:w\nS.f:v2\n");
  ASSERT_EQ(RunShell(dir_.path(),
                     "cat b.txt | \"$V\" d /dev/stdin i.txt m.db -n1 >out.txt 2>err.txt && "
                     "mkfifo fifo && { cat b.txt >fifo & \"$V\" d i.txt fifo f.db -n1 "
                     ">/dev/null 2>&1; }"),
            0)
      << ReadFile(dir_.File("err.txt"));
  EXPECT_EQ(Rows(dir_.File("m.db"),
                 "SELECT Baseline_Count || '/' || Baseline_Transactions FROM Change_Sets, "
                 "Change_Items WHERE Set_ID = ID AND Value = 'w'"),
            Rowset{"500/500"});
  // Held by 1 of its 2 incident flows: half the growth, one flow short.
  EXPECT_EQ(Rows(dir_.File("m.db"),
                 "SELECT Growth || ' ' || Excess FROM Change_Sets, Change_Items WHERE Set_ID = ID "
                 "AND Value = 'w'"),
            Rowset{"0.5 -1"});
  EXPECT_EQ(Rows(dir_.File("f.db"),
                 "SELECT Incident_Count || '/' || Incident_Transactions FROM Change_Sets, "
                 "Change_Items WHERE Set_ID = ID AND Value = 'v4'"),
            Rowset{"100/500"});
  EXPECT_TRUE(HasWarningLine(ReadFile(dir_.File("err.txt")),
                             "6 stored items have a field key that is not in Field_Type of "
                             "'m.db'"))
      << ReadFile(dir_.File("err.txt"));
}

// Two sets of known tables and one held by every flow, whose value is
// marked in the files: the stored p and Holm's q (over three candidates,
// capped at 1), the report's line with q, not p, and the value stored
// decoded.
TEST_F(CompareCapturesTest, KnownTablesGiveTheirFiguresStoredAndReported) {
  std::string baseline, incident;
  for (int k = 0; k < 1000; ++k) {
    baseline += std::string(k < 10 ? "X.a:1" : "X.b:1") + " X.c:%%c%20d\n";
    incident += std::string(k < 30 ? "X.a:1" : "X.b:1") + " X.c:%%c%20d\n";
  }
  WriteFile(dir_.File("b.txt"), baseline);
  WriteFile(dir_.File("i.txt"), incident);
  const RunResult run = RunVexmor({"d", "b.txt", "i.txt", "m.db", "-n1"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // p of 10 in 1000 against 30 in 1000: 0.00200833356182 (exact sum).
  EXPECT_EQ(Rows(dir_.File("m.db"),
                 "SELECT Value || ' ' || Label || ' ' || round(P_Value * 1e9) || ' ' || "
                 "round(Q_Value * 1e9) FROM Change_Sets, Change_Items WHERE Set_ID = ID "
                 "ORDER BY Value, Label"),
            (Rowset{"1 grew 2008334 6025001", "1 stable 2008334 6025001",
                    "c d stable 1000000000 "
                    "1000000000"}));
  EXPECT_NE(run.out.find("incident 30 (3%)  q 0.00603  X.a = 1\n"), std::string::npos) << run.out;
  // At -g1 -q1 a growth of exactly 1 with q of exactly 1 grew: both
  // thresholds are reached, not passed.
  ASSERT_EQ(RunVexmor({"d", "b.txt", "i.txt", "m.db", "-n1", "-g1", "-q1"}, dir_.path()).status, 0);
  EXPECT_EQ(Rows(dir_.File("m.db"),
                 "SELECT Value || ' ' || Label FROM Change_Sets, Change_Items WHERE Set_ID = ID "
                 "ORDER BY Value, Label"),
            (Rowset{"1 grew", "1 shrank", "c d grew"}));
}

// A rule's confidences on both sides are stored beside its supports: the
// body (S.b) in 100 of 1000 baseline flows, 90 with the head (S.h); in 900
// incident flows, 180 with the head.
TEST_F(CompareCapturesTest, RuleConfidencesAreStoredBesideItsSupports) {
  std::string baseline, incident;
  for (int k = 0; k < 1000; ++k) {
    baseline += k < 90 ? "S.b:1 S.h:1\n" : k < 100 ? "S.b:1\n" : "S.x:1\n";
    incident += k < 180 ? "S.b:1 S.h:1\n" : k < 900 ? "S.b:1\n" : "S.x:1\n";
  }
  WriteFile(dir_.File("b.txt"), baseline);
  WriteFile(dir_.File("i.txt"), incident);
  ASSERT_EQ(RunVexmor({"d", "b.txt", "i.txt", "m.db", "0", "-s5", "-c50"}, dir_.path()).status, 0);
  EXPECT_EQ(Rows(dir_.File("m.db"),
                 "SELECT Baseline_Count || '/' || Baseline_Body_Count || ' ' || Incident_Count || "
                 "'/' || Incident_Body_Count || ' ' || Baseline_Support || ' ' || "
                 "Incident_Support || ' ' || Baseline_Confidence || ' ' || Incident_Confidence "
                 "FROM Change_Rules WHERE Baseline_Body_Count = 100"),
            Rowset{"90/100 180/900 9 18 90 20"});
  // The page carries them too.
  ASSERT_EQ(RunVexmor({"v", "m.db", "page.html"}, dir_.path()).status, 0);
  EXPECT_NE(ReadFile(dir_.File("page.html"))
                .find("\"counts\":[90,180],\"supports\":[9,18],\"confidences\":[90,20]"),
            std::string::npos);
}

// A first-packet time that is not a whole number (a fraction, a NULL)
// falls in no window.
TEST_F(CompareCapturesTest, TimeThatIsNoWholeNumberFallsInNoWindow) {
  std::string sql =
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'IP', 'mark');"
      "CREATE TABLE transactions(ID INTEGER PRIMARY KEY, First_Seen_s, First_Seen_us, "
      "Last_Seen_S, Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);";
  const char* const times[] = {"100,0", "'100.5',0", "NULL,0", "101,NULL", "'101 ',0", "300,0"};
  for (int k = 0; k < 6; ++k)
    sql += "INSERT INTO transactions VALUES(" + std::to_string(k + 1) + "," + times[k] +
           ",100,0,60,1);INSERT INTO Elements VALUES(" + std::to_string(k + 1) + ",1,'" +
           std::to_string(k) + "');";
  Sql(dir_.File("c.db"), sql);
  const RunResult run =
      RunVexmor({"d", "c.db", "c.db", "m.db", "-b0,200", "-i200,400", "-n1"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows(dir_.File("m.db"),
                 "SELECT Value || ' ' || Baseline_Count || '/' || Baseline_Transactions || ' ' || "
                 "Incident_Count || '/' || Incident_Transactions FROM Change_Sets, "
                 "Change_Set_Items WHERE Set_ID = ID AND Field = 'mark' ORDER BY Value"),
            (Rowset{"0 1/1 0/1", "5 0/1 1/1"}));
  // Windows that share their start but not their end are two windows.
  const RunResult overlapping =
      RunVexmor({"d", "c.db", "c.db", "m.db", "-b0,200", "-i0,400", "-n1"}, dir_.path());
  EXPECT_EQ(overlapping.status, 0) << overlapping.err;
}

// Twelve sets new in the incident, each of its own flow, and one that
// vanished: the report names ten, the largest first.
TEST_F(CompareCapturesTest, ReportNamesTheTopTenChanges) {
  std::string incident;
  for (int k = 0; k < 12; ++k) incident += "S.n:" + std::to_string(k) + "\n";
  WriteFile(dir_.File("b.txt"), "S.a:0\nS.a:0\nS.a:0\n");
  WriteFile(dir_.File("i.txt"), incident);
  const RunResult run = RunVexmor({"d", "b.txt", "i.txt", "m.db"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line, labels;
  while (std::getline(lines, line))
    if (line.rfind("new ", 0) == 0 || line.rfind("vanished ", 0) == 0) labels += line.substr(0, 3);
  EXPECT_EQ(labels, "vannewnewnewnewnewnewnewnewnew") << run.out;
}

}  // namespace

}  // namespace vexmor
