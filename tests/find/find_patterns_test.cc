// Command f against a brute-force count: every subset of a small item
// universe counted in every transaction, the sets and rules that the
// thresholds keep derived from the counts by their definitions. Then the
// pipeline: f on a capture finds what f on its transaction file finds, s
// loads it and m agrees with every figure.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "test_util.h"

namespace vexmor {

namespace {

using Transactions = std::vector<std::vector<std::string>>;

// The figure f writes for part / whole: the shortest text of the double.
std::string Percent(int64_t part, int64_t whole) {
  char digits[32];
  const double value = 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  return std::string(digits, std::to_chars(digits, digits + 32, value).ptr) + "%";
}

// A record as a sortable text: items sorted, then the figures.
std::string SetRecord(std::vector<std::string> items, const std::string& figures) {
  std::sort(items.begin(), items.end());
  std::string record;
  for (const std::string& item : items) record += item + " ";
  return record + "(" + figures + ")";
}

std::string RuleRecord(const std::string& head, std::vector<std::string> body,
                       const std::string& figures) {
  return head + " <- " + SetRecord(std::move(body), figures);
}

// The records of f's output file, each normalized as above.
std::multiset<std::string> ReadRecords(const std::string& text, bool rules) {
  std::multiset<std::string> records;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.rfind(" (");
    std::istringstream words(line.substr(0, open));
    std::vector<std::string> items;
    for (std::string word; words >> word;) items.push_back(word);
    const std::string figures = line.substr(open + 2, line.size() - open - 3);
    if (!rules) {
      records.insert(SetRecord(items, figures));
    } else {
      EXPECT_EQ(items.at(1), "<-") << line;
      records.insert(RuleRecord(items[0], {items.begin() + 2, items.end()}, figures));
    }
  }
  return records;
}

struct Thresholds {
  int64_t support_percent;  // whole percents keep the oracle's arithmetic exact
  int64_t confidence_percent;
  size_t min_items = 1;
  size_t max_items = 99;
  const char* target = "";  // "", "-tc" or "-tm"
};

// Every subset of the items that occur, with the transactions that hold it.
class BruteForce {
 public:
  explicit BruteForce(const Transactions& transactions) : n_(transactions.size()) {
    for (const auto& t : transactions) universe_.insert(t.begin(), t.end());
    items_.assign(universe_.begin(), universe_.end());
    counts_.assign(size_t{1} << items_.size(), 0);
    for (const auto& t : transactions) {
      uint32_t held = 0;
      for (size_t i = 0; i < items_.size(); ++i)
        if (std::find(t.begin(), t.end(), items_[i]) != t.end()) held |= 1u << i;
      for (uint32_t mask = held;; mask = (mask - 1) & held) {  // every subset of held
        ++counts_[mask];
        if (mask == 0) break;
      }
    }
  }

  std::multiset<std::string> Sets(const Thresholds& limits) const {
    std::multiset<std::string> records;
    for (uint32_t mask = 1; mask < counts_.size(); ++mask) {
      if (!Frequent(mask, limits) || !Sized(mask, limits)) continue;
      if (*limits.target != '\0' && !Kept(mask, limits)) continue;
      records.insert(SetRecord(Items(mask), Percent(counts_[mask], n_)));
    }
    return records;
  }

  // Rules with the body's support (or, with `own`, the rule's); with
  // `non_redundant`, only those whose confidence beats every rule with the
  // same head and a proper subset of the body. `heads` and `bodies` hold
  // the items that may appear there (empty: every item).
  std::multiset<std::string> Rules(const Thresholds& limits, bool own, bool non_redundant,
                                   const std::set<std::string>& heads = {},
                                   const std::set<std::string>& bodies = {}) const {
    std::multiset<std::string> records;
    for (uint32_t mask = 1; mask < counts_.size(); ++mask) {
      if (!Sized(mask, limits) || counts_[mask] == 0) continue;
      for (size_t h = 0; h < items_.size(); ++h) {
        if ((mask & (1u << h)) == 0) continue;
        const uint32_t body = mask & ~(1u << h);
        if (!heads.empty() && (heads.count(items_[h]) == 0 || !Within(body, bodies))) continue;
        const int64_t rule_count = counts_[mask];
        if (!Frequent(own ? mask : body, limits) ||
            rule_count * 100 < limits.confidence_percent * counts_[body])
          continue;
        if (non_redundant && !Improves(mask, body)) continue;
        records.insert(RuleRecord(items_[h], Items(body),
                                  Percent(own ? rule_count : counts_[body], n_) + ", " +
                                      Percent(rule_count, counts_[body])));
      }
    }
    return records;
  }

 private:
  bool Frequent(uint32_t mask, const Thresholds& limits) const {
    return counts_[mask] > 0 && counts_[mask] * 100 >= limits.support_percent * n_;
  }
  bool Improves(uint32_t rule, uint32_t body) const {
    const double confidence = static_cast<double>(counts_[rule]) / counts_[body];
    const uint32_t head = rule & ~body;
    for (uint32_t smaller = (body - 1) & body;; smaller = (smaller - 1) & body) {
      if (body != 0 &&
          static_cast<double>(counts_[smaller | head]) / counts_[smaller] >= confidence)
        return false;
      if (smaller == 0) return true;
    }
  }
  bool Within(uint32_t mask, const std::set<std::string>& allowed) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if ((mask & (1u << i)) != 0 && allowed.count(items_[i]) == 0) return false;
    return true;
  }
  bool Sized(uint32_t mask, const Thresholds& limits) const {
    const size_t size = static_cast<size_t>(__builtin_popcount(mask));
    return size >= limits.min_items && size <= limits.max_items;
  }
  // Closed: no set with one more item held as often; maximal: none frequent.
  bool Kept(uint32_t mask, const Thresholds& limits) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      const uint32_t bigger = mask | (1u << i);
      if (bigger == mask || !Frequent(bigger, limits)) continue;
      if (std::string(limits.target) == "-tm" || counts_[bigger] == counts_[mask]) return false;
    }
    return true;
  }
  std::vector<std::string> Items(uint32_t mask) const {
    std::vector<std::string> items;
    for (size_t i = 0; i < items_.size(); ++i)
      if (mask & (1u << i)) items.push_back(items_[i]);
    return items;
  }

  int64_t n_;
  std::set<std::string> universe_;
  std::vector<std::string> items_;
  std::vector<int64_t> counts_;
};

Transactions Random(size_t count, size_t universe, double density, unsigned seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution holds(density);
  Transactions transactions(count);
  for (auto& t : transactions)
    for (size_t i = 0; i < universe; ++i)
      if (holds(random)) t.push_back("i" + std::to_string(i * 7 % universe));
  return transactions;
}

// The file's text: items separated as the classic miner allows, after a
// comment line; the last line has no line end unless it is empty.
std::string FileText(const Transactions& transactions) {
  std::string text = "#x y\n";
  const char* separators[] = {" ", "\t", ",", " \r"};
  size_t next = 0;
  for (const auto& t : transactions) {
    for (size_t i = 0; i < t.size(); ++i) {
      if (i > 0) text += separators[next++ % 4];
      text += t[i];
    }
    text += "\n";
  }
  if (!transactions.empty() && !transactions.back().empty()) text.pop_back();
  return text;
}

struct OracleCase {
  const char* name;
  Transactions transactions;
  Thresholds limits;
};

std::vector<OracleCase> OracleCases() {
  Transactions all_equal(7, {"a", "b", "c"});
  Transactions on_count(7, {"a", "b"});
  on_count.resize(10, {"b"});
  on_count.resize(100, {"c"});
  Transactions everywhere = Random(40, 6, 0.4, 5);
  for (auto& t : everywhere) t.push_back("x");
  return {
      {"sparse", Random(300, 10, 0.15, 1), {2, 30}},
      {"dense", Random(120, 9, 0.8, 2), {40, 70}},
      {"dense_sized", Random(120, 9, 0.8, 3), {30, 60, 2, 3}},
      // Items in some 300 transactions each: below them more than a few
      // hundred conditional transactions, merged into weighted ones
      // before they become masks.
      {"many_transactions_below_a_set", Random(600, 12, 0.5, 7), {3, 60}},
      {"closed", Random(200, 8, 0.5, 4), {5, 50, 1, 99, "-tc"}},
      {"maximal", Random(200, 8, 0.5, 4), {5, 50, 1, 99, "-tm"}},
      {"closed_up_to_3", Random(200, 8, 0.6, 6), {5, 50, 1, 3, "-tc"}},
      {"maximal_up_to_2", Random(200, 8, 0.6, 6), {5, 50, 1, 2, "-tm"}},
      // Bytes of e's marked encoding and of the figure group pass as item text.
      {"marked_values",
       {{"HTTP.ua:a%20b", "k:v%25", "\xff\xfe:\x80", "x:(1)"},
        {"HTTP.ua:a%20b", "k:v%25"},
        {"\xff\xfe:\x80", "x:(1)", "k:v%25"}},
       {1, 0}},
      {"one_transaction", {{"p", "q", "r", "s"}}, {100, 100}},
      {"all_equal", all_equal, {100, 100}},
      {"full_support_item", everywhere, {10, 50}},
      {"repeated_in_line", {{"a", "a", "b"}, {"b", "b"}, {"a", "c", "a", "c"}}, {1, 0}},
      // 7 % of 100 and 7 % of 100 computed in doubles both exceed 7: the
      // set and the rule that fall exactly on the thresholds are taken.
      {"threshold_on_count", on_count, {7, 7}},
      {"empty_lines", {{"a", "b"}, {}, {"a"}, {}}, {25, 50}},
      // Below t, c is held by every transaction of {t, x} but not of {t}:
      // set aside there, it must not come back below {t, x, y}, where it
      // is again in every transaction (a projection not cut to the kept
      // items writes "t x y c c").
      {"extension_set_aside_below_the_top",
       {{"t", "x", "y", "c"},
        {"t", "x", "y", "c"},
        {"t", "y"},
        {"c", "y", "x"},
        {"c", "y"},
        {"c"},
        {"c"},
        {"x"},
        {"t"},
        {"t", "x", "c"},
        {"y"},
        {"x"},
        {"y"},
        {"c"}},
       {1, 0}},
  };
}

// The case's name, for the test's listing.
void PrintTo(const OracleCase& c, std::ostream* out) { *out << c.name; }

class FindOracleTest : public ::testing::TestWithParam<OracleCase> {};

TEST_P(FindOracleTest, SetsAndRulesEqualTheBruteForceCount) {
  const OracleCase& c = GetParam();
  TempDir dir;
  WriteFile(dir.File("tx.txt"), FileText(c.transactions));
  const BruteForce oracle(c.transactions);
  const std::string support = "-s" + std::to_string(c.limits.support_percent);
  const std::string sizes[] = {"-m" + std::to_string(c.limits.min_items),
                               "-n" + std::to_string(c.limits.max_items)};
  std::vector<std::string> sets = {"f", "tx.txt", "sets.txt", "1", support, sizes[0], sizes[1]};
  if (*c.limits.target != '\0') sets.push_back(c.limits.target);
  const RunResult found = RunVexmor(sets, dir.path());
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(ReadRecords(ReadFile(dir.File("sets.txt")), false), oracle.Sets(c.limits));
  if (*c.limits.target != '\0') return;
  for (const char* variant : {"", "-o", "-r"}) {
    std::vector<std::string> rules = {
        "f",     "tx.txt", "rules.txt", "0",
        support, sizes[0], sizes[1],    "-c" + std::to_string(c.limits.confidence_percent)};
    if (*variant != '\0') rules.push_back(variant);
    const RunResult drawn = RunVexmor(rules, dir.path());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(ReadRecords(ReadFile(dir.File("rules.txt")), true),
              oracle.Rules(c.limits, std::string_view(variant) == "-o",
                           std::string_view(variant) == "-r"))
        << variant;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FindOracleTest, ::testing::ValuesIn(OracleCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// More transactions than the miner samples before it stops merging equal
// ones, nearly all of them different, count as merged ones do. Made here,
// not in the table of cases, whose transactions every test process holds.
TEST(FindPatternsTest, ManyDifferentTransactionsCountAsMergedOnesDo) {
  TempDir dir;
  const Transactions transactions = Random(70000, 18, 0.5, 7);
  WriteFile(dir.File("tx.txt"), FileText(transactions));
  const Thresholds limits{2, 0, 1, 3};
  const RunResult run = RunVexmor({"f", "tx.txt", "sets.txt", "1", "-s2", "-n3"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadRecords(ReadFile(dir.File("sets.txt")), false),
            BruteForce(transactions).Sets(limits));
}

// Sets whose conditional transactions hold more frequent items than fit a
// machine word are grown on their own path (their items' counts taken from
// one count of every pair): up to three items of 100 (every pair
// frequent), against the subsets of each transaction counted; once more
// with a third of the transactions twice, merged into weighted ones.
TEST(FindPatternsTest, ManyFrequentItemsBelowASetCountAsFewDo) {
  Transactions twice = Random(300, 100, 0.3, 9);
  twice.insert(twice.end(), twice.begin(), twice.begin() + 100);
  for (const Transactions& transactions : {Random(300, 100, 0.3, 9), twice}) {
    TempDir dir;
    WriteFile(dir.File("tx.txt"), FileText(transactions));
    std::map<std::vector<std::string>, int64_t> counts;
    for (auto t : transactions) {
      std::sort(t.begin(), t.end());
      for (size_t a = 0; a < t.size(); ++a) {
        ++counts[{t[a]}];
        for (size_t b = a + 1; b < t.size(); ++b) {
          ++counts[{t[a], t[b]}];
          for (size_t c = b + 1; c < t.size(); ++c) ++counts[{t[a], t[b], t[c]}];
        }
      }
    }
    const int64_t n = static_cast<int64_t>(transactions.size());
    std::multiset<std::string> expected;
    for (const auto& [items, count] : counts)
      if (count * 100 >= 5 * n) expected.insert(SetRecord(items, Percent(count, n)));
    const RunResult run = RunVexmor({"f", "tx.txt", "sets.txt", "1", "-s5", "-n3"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadRecords(ReadFile(dir.File("sets.txt")), false), expected);
    EXPECT_GT(expected.size(), 4000u);
  }
}

// -R and -X: the items that may appear nowhere are as if the transactions
// did not hold them, and a rule's head and body items come from those that
// may appear there. The file says it in the classic miner's words (a
// beginning of one will do), names whole fields with "<key>:*" (an item
// named itself overrides its field), and -X leaves fields out over it.
TEST(FindPatternsTest, ItemAppearanceLimitsTheItemsOfSetsAndRules) {
  TempDir dir;
  const std::vector<std::string> universe = {"IP.src:1",    "IP.src:2",    "IP.dst:1",
                                             "TCP.port:80", "TCP.port:22", "x"};
  Transactions transactions = Random(150, universe.size(), 0.5, 8);
  for (auto& t : transactions)
    for (std::string& item : t) item = universe.at(std::stoul(item.substr(1)));
  WriteFile(dir.File("tx.txt"), FileText(transactions));
  WriteFile(dir.File("app.txt"),
            "# what may appear where\n\n bo \nIP.src:* out\nIP.src:2,both\nTCP.port:80\n"
            "x ign\nIP.dst:1 both\n");
  // Expected: IP.src:1 heads only, IP.src:2 both, TCP.port:22 bodies only
  // (the default), IP.dst:1 left out by -X, TCP.port:80 and x nowhere.
  const std::set<std::string> heads = {"IP.src:1", "IP.src:2"};
  const std::set<std::string> bodies = {"IP.src:2", "TCP.port:22"};
  Transactions kept = transactions;
  for (auto& t : kept)
    t.erase(std::remove_if(t.begin(), t.end(),
                           [&](const std::string& item) {
                             return heads.count(item) == 0 && bodies.count(item) == 0;
                           }),
            t.end());
  const BruteForce oracle(kept);
  const Thresholds limits{5, 30};
  for (const char* target : {"", "-tc"}) {
    Thresholds sized = limits;
    sized.target = target;
    std::vector<std::string> args = {"f",  "tx.txt",  "sets.txt", "1",         "-s5",
                                     "-R", "app.txt", "-XIP.dst", "-Xno.field"};
    if (*target != '\0') args.push_back(target);
    const RunResult found = RunVexmor(args, dir.path());
    ASSERT_EQ(found.status, 0) << found.err;
    // A field that no item has is named, lest a mistyped key leave its
    // items in unseen; a field that is there is not.
    EXPECT_NE(
        found.err.find("Warning: -X names the field 'no.field', which no item of 'tx.txt' has"),
        std::string::npos)
        << found.err;
    EXPECT_EQ(found.err.find("'IP.dst', which"), std::string::npos) << found.err;
    EXPECT_EQ(ReadRecords(ReadFile(dir.File("sets.txt")), false), oracle.Sets(sized)) << target;
  }
  for (const char* variant : {"-s5", "-r"}) {
    const RunResult drawn = RunVexmor(
        {"f", "tx.txt", "rules.txt", "0", "-s5", "-c30", "-Rapp.txt", "-X", "IP.dst", variant},
        dir.path());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const auto expected =
        oracle.Rules(limits, false, std::string_view(variant) == "-r", heads, bodies);
    EXPECT_EQ(ReadRecords(ReadFile(dir.File("rules.txt")), true), expected) << variant;
    EXPECT_GE(expected.size(), 3u) << variant;
  }
  // A file that lets every item appear anywhere changes no byte.
  WriteFile(dir.File("both.txt"), "both\n");
  ASSERT_EQ(RunVexmor({"f", "tx.txt", "plain.txt", "0", "-s5", "-c30"}, dir.path()).status, 0);
  ASSERT_EQ(
      RunVexmor({"f", "tx.txt", "both.out", "0", "-s5", "-c30", "-Rboth.txt"}, dir.path()).status,
      0);
  EXPECT_EQ(ReadFile(dir.File("both.out")), ReadFile(dir.File("plain.txt")));
}

// An appearance file saved with CRLF line ends reads as with LF, and -X
// alone (no -R) leaves its fields out as "<key>:* none" does.
TEST(FindPatternsTest, AppearanceFileWithCrlfAndLeavingOutWithoutOne) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), "IP.src:1 IP.dst:2 p:3\nIP.src:1 IP.dst:2\nIP.dst:2 p:3\n");
  WriteFile(dir.File("lf.txt"), "both\nIP.src:* none\np:3 head\n");
  WriteFile(dir.File("crlf.txt"), "both\r\nIP.src:* none\r\np:3 head\r\n");
  WriteFile(dir.File("src.txt"), "both\nIP.src:* none\n");
  const auto run = [&](const std::vector<std::string>& options) {
    std::vector<std::string> args = {"f", "tx.txt", "out.txt", "0", "-s1", "-c1"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult found = RunVexmor(args, dir.path());
    EXPECT_EQ(found.status, 0) << found.err;
    return ReadFile(dir.File("out.txt"));
  };
  const std::string lf = run({"-Rlf.txt"});
  EXPECT_EQ(lf.find("IP.src"), std::string::npos) << lf;
  EXPECT_EQ(lf.find("<- p:3"), std::string::npos) << lf;
  EXPECT_NE(lf.find("p:3 <- IP.dst:2"), std::string::npos) << lf;
  EXPECT_EQ(run({"-Rcrlf.txt"}), lf);
  const std::string left_out = run({"-XIP.src"});
  EXPECT_EQ(left_out.find("IP.src"), std::string::npos) << left_out;
  EXPECT_EQ(left_out, run({"-Rsrc.txt"}));
}

// A wrong appearance file or -X fails before anything is read, saying what
// is wrong, and leaves the result file as it was.
TEST(FindPatternsTest, AWrongAppearanceFileFails) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), "a b\na b\n");
  const struct {
    const char* file;  // null: no file at that name
    const char* option;
    int status;
    const char* message;
    const char* second = nullptr;  // another option after it
  } cases[] = {
      {"both head\n", "-Rapp.txt", 1, "line 1: the first record must be one appearance"},
      {"# only a comment\n\n", "-Rapp.txt", 1, "holds no appearance for the items"},
      {"both\na wherever\n", "-Rapp.txt", 1, "line 2: unknown appearance 'wherever'"},
      {"both\na in\nb out\na out\n", "-Rapp.txt", 1, "line 4: 'a' is named twice"},
      {"both\nk:* in\nk:* out\n", "-Rapp.txt", 1, "line 3: 'k:*' is named twice"},
      {"both\na in out\n", "-Rapp.txt", 1, "line 2: more than an item and its appearance"},
      {nullptr, "-Rapp.txt", 1, "can't open appearance file 'app.txt'"},
      {"both\n", "-X,", 255, "-X names no field"},
      {"both\n", "-R", 255, "wrong option '-R'"},
      // A second file would silently replace the first.
      {"both\n", "-Rapp.txt", 255,
       "-R given twice ('app.txt', then 'other.txt'): a run reads one appearance file",
       "-Rother.txt"},
      // A last -R without its file names no second file.
      {"both\n", "-Rapp.txt", 255, "wrong option '-R'", "-R"},
  };
  for (const auto& c : cases) {
    unlink(dir.File("app.txt").c_str());
    if (c.file != nullptr) WriteFile(dir.File("app.txt"), c.file);
    WriteFile(dir.File("out.txt"), "old\n");
    std::vector<std::string> args = {"f", "tx.txt", "out.txt", "0", c.option};
    if (c.second != nullptr) args.push_back(c.second);
    const RunResult run = RunVexmor(args, dir.path());
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "old\n");
  }
}

// The mining splits over the threads of -j, and the file is the same byte
// for byte on any number of them: many more sets than one thread's chunk
// of output holds, every target and the rules.
TEST(FindPatternsTest, EveryThreadCountWritesTheSameFile) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), FileText(Random(2000, 20, 0.5, 7)));
  const std::vector<std::vector<std::string>> runs = {{"1", "-s1"},
                                                      {"1", "-s2", "-tc"},
                                                      {"1", "-s2", "-tm"},
                                                      {"0", "-s2", "-c60"},
                                                      {"0", "-s2", "-c60", "-r"}};
  for (const auto& options : runs) {
    std::string label;
    for (const std::string& option : options) label += option + " ";
    std::string one_thread;
    for (const char* threads : {"-j1", "-j2", "-j7"}) {
      std::vector<std::string> args = {"f", "tx.txt", "out.txt"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(threads);
      const RunResult run = RunVexmor(args, dir.path());
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string written = ReadFile(dir.File("out.txt"));
      if (one_thread.empty()) {
        one_thread = written;
        EXPECT_GT(written.size(), options[1] == "-s1" ? 1000000u : 10000u) << label;
      } else {
        EXPECT_TRUE(written == one_thread) << label << threads;
      }
    }
  }
}

// A file of many blocks is read on every thread, each piece on its own, and
// the pieces joined in file order: items first met late in the file, and
// as frequent as earlier ones, keep their places in the result. Each piece
// meets thousands of rare items, so that the item table of a thread grows
// before it is cleared for the next block.
TEST(FindPatternsTest, ThreadsReadALargeFileAsOneThreadDoes) {
  TempDir dir;
  std::string text;
  for (int t = 0; t < 700000; ++t)
    text += "region" + std::to_string(t / 1000) + " common" + std::to_string(t % 7) + " other" +
            std::to_string(t % 11) + " rare" + std::to_string(t / 4) + " #\n";
  WriteFile(dir.File("tx.txt"), text);
  std::string one_thread;
  for (const char* threads : {"-j1", "-j2", "-j3"}) {
    const RunResult run =
        RunVexmor({"f", "tx.txt", "out.txt", "1", "-s-1000", "-n2", threads}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = ReadFile(dir.File("out.txt"));
    if (one_thread.empty()) {
      one_thread = written;
      EXPECT_NE(written.find("region699 (0.14"), std::string::npos);
    } else {
      EXPECT_TRUE(written == one_thread) << threads;
    }
  }
}

// Lines longer than a block, and lines around them, on one thread and on
// several: a 5 MiB line right before a 3 MiB one (the block that ends the
// first holds most of the second), and a file that ends in a line without
// its LF right after a block that the threads read (its items, met last,
// are numbered last). Each long line's long item is rare: the result is
// that of the same lines with short items in their place.
TEST(FindPatternsTest, LongLinesAndALastLineAfterTheThreadsBlockReadAsShortOnes) {
  TempDir dir;
  const std::string long_x(5 << 20, 'x'), long_y(3 << 20, 'y');
  const auto lines = [](const std::string& x, const std::string& y) {
    std::string text = "first a b\n";
    for (int t = 0; t < 150000; ++t) text += "a b c" + std::to_string(t % 5) + "\n";
    text += "a " + x + "\nb " + y + " a\n";
    for (int t = 0; t < 500000; ++t) text += "b c" + std::to_string(t % 3) + "\n";
    return text + "last a";
  };
  WriteFile(dir.File("long.txt"), lines(long_x, long_y));
  WriteFile(dir.File("short.txt"), lines("x", "y"));
  ASSERT_EQ(RunVexmor({"f", "short.txt", "one.out", "1", "-s-1", "-n1", "-j1"}, dir.path()).status,
            0);
  const std::string one_thread = ReadFile(dir.File("one.out"));
  // "first" and "last", each in one transaction, keep the order first met.
  EXPECT_LT(one_thread.find("\nfirst ("), one_thread.find("\nlast (")) << one_thread;
  std::string expected = one_thread;  // with the long items in the short ones' places
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\nx (", "\n" + long_x + " ("},
                                 {"\ny (", "\n" + long_y + " ("}}) {
    const size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << one_thread;
    expected.replace(at, from.size(), to);
  }
  for (const char* threads : {"-j1", "-j2", "-j3"}) {
    for (const char* name : {"short", "long"}) {
      const RunResult run = RunVexmor(
          {"f", std::string(name) + ".txt", "out.txt", "1", "-s-1", "-n1", threads}, dir.path());
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(ReadFile(dir.File("out.txt")) == (name[0] == 's' ? one_thread : expected))
          << name << threads;
    }
  }
}

// Two items of 20 bytes that differ in bytes 8 to 11 only, whose hashes
// share their high half and their first slot: the table tells them apart
// by the bytes its slot holds, all of them.
TEST(FindPatternsTest, ItemsOfOneHashTagAndSlotDifferingInTheirMiddleBytesStayTwo) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"),
            "IP.src:1iGua2.3.4.55\nIP.src:1uc6s2.3.4.55 x\nIP.src:1uc6s2.3.4.55 x\n");
  ASSERT_EQ(RunVexmor({"f", "tx.txt", "out.txt", "1", "-s-1"}, dir.path()).status, 0);
  EXPECT_EQ(ReadFile(dir.File("out.txt")),
            "IP.src:1uc6s2.3.4.55 (66.66666666666667%)\nx (66.66666666666667%)\n"
            "x IP.src:1uc6s2.3.4.55 (66.66666666666667%)\n"
            "IP.src:1iGua2.3.4.55 (33.333333333333336%)\n");
}

// Sets written on several threads, megabytes of them per task (18 items
// in every transaction: 2^18 sets), reach the file in the order one thread
// writes them: each task's chunks in their own order, the tasks in theirs.
TEST(FindPatternsTest, ThreadsWriteTheSetsAsOneThreadDoes) {
  TempDir dir;
  std::string items;
  for (int i = 0; i < 18; ++i) items += "item" + std::to_string(i) + " ";
  WriteFile(dir.File("tx.txt"), items + "\n" + items + "\n");
  ASSERT_EQ(RunVexmor({"f", "tx.txt", "one.txt", "1", "-s1", "-j1"}, dir.path()).status, 0);
  const std::string one_thread = ReadFile(dir.File("one.txt"));
  EXPECT_GT(one_thread.size(), 16u << 20);
  for (const char* threads : {"-j2", "-j3", "-j4"}) {
    ASSERT_EQ(RunVexmor({"f", "tx.txt", "out.txt", "1", "-s1", threads}, dir.path()).status, 0);
    EXPECT_TRUE(ReadFile(dir.File("out.txt")) == one_thread) << threads;
  }
}

// An absolute minimum (a negative -s) takes a set held exactly that often,
// as the percentage that names the same count does; one beyond any count a
// file can hold finds nothing.
TEST(FindPatternsTest, AbsoluteSupportFallsOnTheCount) {
  TempDir dir;
  Transactions on_count(7, {"a", "b"});
  on_count.resize(100, {"c"});
  WriteFile(dir.File("tx.txt"), FileText(on_count));
  const struct {
    const char* support;
    size_t sets;
  } cases[] = {{"-s-7", 4}, {"-s-8", 1}, {"-s-4294967296", 0}, {"-s-1e20", 0}};
  for (const auto& c : cases) {
    const RunResult run = RunVexmor({"f", "tx.txt", "sets.txt", "1", c.support}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadRecords(ReadFile(dir.File("sets.txt")), false).size(), c.sets) << c.support;
  }
}

// The figures of counts met often are formatted once and kept, those of
// the largest counts of a large file made as they come: sets of counts on
// both sides, in turn, each with its own figure (every subset of four
// items, counted in each of 20 thousand transactions).
TEST(FindPatternsTest, FiguresOfLargeAndSmallCountsInTurn) {
  const std::vector<std::string> universe = {"a", "b", "c", "d"};
  Transactions transactions;
  std::map<std::vector<std::string>, int64_t> counts;
  for (int i = 0; i < 20000; ++i) {
    const bool holds[] = {i < 19000, i < 17000 || i % 2 == 0, i % 3 != 0, i % 7 == 0};
    std::vector<std::string> t;
    for (size_t k = 0; k < universe.size(); ++k)
      if (holds[k]) t.push_back(universe[k]);
    if (t.empty()) continue;
    for (unsigned subset = 1; subset < 16; ++subset) {
      std::vector<std::string> items;
      for (size_t k = 0; k < universe.size(); ++k)
        if ((subset >> k & 1) != 0) items.push_back(universe[k]);
      if (std::includes(t.begin(), t.end(), items.begin(), items.end())) ++counts[items];
    }
    transactions.push_back(std::move(t));
  }
  const int64_t n = static_cast<int64_t>(transactions.size());
  std::multiset<std::string> expected;
  for (const auto& [items, count] : counts) expected.insert(SetRecord(items, Percent(count, n)));
  TempDir dir;
  WriteFile(dir.File("tx.txt"), FileText(transactions));
  const RunResult run = RunVexmor({"f", "tx.txt", "sets.txt", "1", "-s1"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadRecords(ReadFile(dir.File("sets.txt")), false), expected);
  EXPECT_EQ(expected.size(), 15u);
}

// The kept figures end at count 16384: files of 16383 to 16385
// transactions, whose sets' counts fall on each side of it and on it
// (the whole file, all but one, all but two), among small ones. A count
// on the bound read as kept reads past the kept figures (seen by
// scripts/sanitize.sh); -j1 and -j4 write the same bytes.
TEST(FindPatternsTest, FiguresOfCountsAroundTheKeptBound) {
  const std::vector<std::string> universe = {"a", "b", "c", "x", "y"};
  for (const int n : {16383, 16384, 16385}) {
    Transactions transactions;
    std::map<std::vector<std::string>, int64_t> counts;
    for (int i = 0; i < n; ++i) {
      const bool holds[] = {true, i != 0, i >= 2, i % 97 == 0, i % 89 == 0};
      std::vector<std::string> t;
      for (size_t k = 0; k < universe.size(); ++k)
        if (holds[k]) t.push_back(universe[k]);
      for (unsigned subset = 1; subset < 32; ++subset) {
        std::vector<std::string> items;
        for (size_t k = 0; k < universe.size(); ++k)
          if ((subset >> k & 1) != 0) items.push_back(universe[k]);
        if (std::includes(t.begin(), t.end(), items.begin(), items.end())) ++counts[items];
      }
      transactions.push_back(std::move(t));
    }
    std::multiset<std::string> expected;
    for (const auto& [items, count] : counts) expected.insert(SetRecord(items, Percent(count, n)));
    TempDir dir;
    WriteFile(dir.File("tx.txt"), FileText(transactions));
    for (const char* threads : {"-j1", "-j4"}) {
      const RunResult run = RunVexmor(
          {"f", "tx.txt", std::string("sets") + threads, "1", "-s-1", threads}, dir.path());
      ASSERT_EQ(run.status, 0) << n << threads << run.err;
    }
    const std::string sets = ReadFile(dir.File("sets-j1"));
    EXPECT_EQ(ReadRecords(sets, false), expected) << n;
    EXPECT_EQ(ReadFile(dir.File("sets-j4")), sets) << n;
    EXPECT_EQ(expected.size(), 31u);
  }
}

// Nothing frequent: an empty file, a status line, success.
TEST(FindPatternsTest, NothingFoundLeavesAnEmptyFile) {
  TempDir dir;
  for (const char* input : {"", "a b\nc d\n"}) {
    WriteFile(dir.File("tx.txt"), input);
    WriteFile(dir.File("out.txt"), "old\n");
    const RunResult run = RunVexmor({"f", "tx.txt", "out.txt", "1", "-s60"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("No itemsets found"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "");
  }
}

// The result replaces a file with that file's mode, and a new result gets
// the mode a new file gets (0666 less the umask), not the temporary file's
// owner-only one.
TEST(FindPatternsTest, TheResultKeepsTheOldModeOrTakesANewFilesMode) {
  TempDir dir;
  WriteFile(dir.File("tx.txt"), "a b\na b\n");
  const mode_t mask = umask(0);
  umask(mask);
  for (const int old_mode : {-1, 0604, 0640}) {
    SCOPED_TRACE(old_mode);
    unlink(dir.File("out.txt").c_str());
    if (old_mode >= 0) {
      WriteFile(dir.File("out.txt"), "old\n");
      ASSERT_EQ(chmod(dir.File("out.txt").c_str(), old_mode), 0);
    }
    const RunResult run = RunVexmor({"f", "tx.txt", "out.txt", "1", "-s50"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFile(dir.File("out.txt")), "old\n");
    struct stat info;
    ASSERT_EQ(stat(dir.File("out.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, old_mode >= 0 ? old_mode : 0666 & ~mask);
  }
}

// A capture's transactions go to f as e would write them: f on the capture
// and f on e's file write the same records; s loads them and m finds every
// figure right.
TEST(FindPatternsTest, CaptureMinesAsItsExportAndMeasuresAgree) {
  TempDir dir;
  const std::string capture = dir.File("capture.db");
  MakeCapture(capture);
  std::string sql = "BEGIN;";
  std::mt19937 random(11);
  for (int id = 1; id <= 1200; ++id) {
    sql += "INSERT INTO transactions VALUES(" + std::to_string(id) + ", 0, 0, 0, 0, " +
           std::to_string(10 + random() % 3) + ", 1);";
    for (int type = 1; type <= 3; ++type)
      if (random() % 4 != 0)
        sql += "INSERT INTO Elements VALUES(" + std::to_string(id) + ", " + std::to_string(type) +
               ", 'v " + std::to_string(random() % (type + 1)) + "%');";
  }
  // Element rows stored long after their transactions: the reading meets
  // them late and reads the capture again, and f must forget the first
  // reading's transactions.
  for (int id = 1; id <= 100; ++id)
    sql += "INSERT INTO Elements VALUES(" + std::to_string(id) + ", 3, 'late');";
  Sql(capture, sql + "COMMIT;");
  ASSERT_EQ(RunVexmor({"c", "capture.db", "mining.db"}, dir.path()).status, 0);
  ASSERT_EQ(RunVexmor({"e", "capture.db", "tx.txt"}, dir.path()).status, 0);
  for (const char* format : {"0", "1"}) {
    const RunResult from_capture =
        RunVexmor({"f", "capture.db", "capture.out", format, "-s5", "-c40"}, dir.path());
    ASSERT_EQ(from_capture.status, 0) << from_capture.err;
    // The second reading places the late rows and stops before them: it
    // needs no index of the element rows.
    EXPECT_NE(from_capture.out.find("placing them...\n"), std::string::npos) << from_capture.out;
    EXPECT_EQ(from_capture.out.find("sorting them"), std::string::npos) << from_capture.out;
    ASSERT_EQ(RunVexmor({"f", "tx.txt", "file.out", format, "-s5", "-c40"}, dir.path()).status, 0);
    const std::string records = ReadFile(dir.File("capture.out"));
    EXPECT_EQ(records, ReadFile(dir.File("file.out"))) << format;
    EXPECT_GT(std::count(records.begin(), records.end(), '\n'), 20) << format;
    const RunResult stored = RunVexmor({"s", "capture.out", "mining.db", format}, dir.path());
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(stored.err, "");
  }
  const RunResult measured = RunVexmor({"m", "capture.db", "mining.db", "0"}, dir.path());
  ASSERT_EQ(measured.status, 0) << measured.err;
  EXPECT_EQ(measured.err, "");
  const std::string mining = dir.File("mining.db");
  EXPECT_EQ(Rows(mining, "SELECT COUNT(*) FROM Rule_Measures WHERE Agrees <> 1"), Rowset{"0"});
  EXPECT_EQ(Rows(mining, "SELECT COUNT(*) FROM Itemset_Measures WHERE Agrees <> 1"), Rowset{"0"});
  EXPECT_NE(Rows(mining, "SELECT COUNT(*) FROM Rule_Measures"), Rowset{"0"});

  // -r keeps exactly the rules that m finds improving on every rule with
  // the same head and a proper subset of the body, and those with an empty
  // body, whose improvement is NULL. s numbers the rules in file order.
  ASSERT_EQ(RunVexmor({"f", "capture.db", "all.out", "0", "-s5", "-c40"}, dir.path()).status, 0);
  ASSERT_EQ(RunVexmor({"f", "capture.db", "kept.out", "0", "-s5", "-c40", "-r"}, dir.path()).status,
            0);
  std::vector<std::string> all_rules;
  std::istringstream all(ReadFile(dir.File("all.out")));
  for (std::string line; std::getline(all, line);) all_rules.push_back(line);
  std::string improving;
  for (const std::string& id :
       Rows(mining,
            "SELECT Rule_ID FROM Rule_Measures WHERE Improvement > 0 OR "
            "(Improvement IS NULL AND Body_Count = Transactions) ORDER BY Rule_ID"))
    improving += all_rules.at(std::stoul(id) - 1) + "\n";
  EXPECT_EQ(ReadFile(dir.File("kept.out")), improving);
  EXPECT_LT(improving.size(), ReadFile(dir.File("all.out")).size());
  EXPECT_EQ(Rows(mining,
                 "SELECT COUNT(*) FROM Rule_Measures WHERE Improvement IS NULL AND "
                 "Body_Count < Transactions"),
            Rowset{"0"});
}

}  // namespace

}  // namespace vexmor
