// Command v end to end: pages written from small mining databases made with
// the engine, then loaded in a headless Chromium, whose DOM (after the
// page's script and a small driver script ran) shows what a reader sees.
// Without a Chromium on the PATH the browser tests are skipped, saying so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

namespace vexmor {
namespace {

// The Chromium on the PATH, or empty.
std::string FindChromium() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/chromium";
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

struct BrowserRun {
  int status;
  std::string dom;
  std::string log;  // standard error, with the console lines
};

// Loads `page` in a fresh headless browser profile; `action` is
// "--dump-dom" or "--screenshot=<png>".
BrowserRun Browse(const std::string& chromium, const TempDir& dir, const std::string& page,
                  const std::string& action) {
  static int runs = 0;
  const std::string profile = dir.File("profile" + std::to_string(++runs));
  const std::string command =
      "timeout 120 '" + chromium +
      "' --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
      " --disable-background-networking --disable-component-update --disable-sync"
      " --enable-logging=stderr --window-size=1280,1000 --hide-scrollbars"
      " --user-data-dir='" +
      profile + "' --virtual-time-budget=10000 " + action + " 'file://" + page + "' >'" +
      dir.File("dom") + "' 2>'" + dir.File("log") + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir.File("dom")),
          ReadFile(dir.File("log"))};
}

// A browser run's failures of the page's own script: the errors it
// recorded in its DOM and the uncaught ones on the console.
void ExpectNoScriptError(const BrowserRun& run) {
  EXPECT_EQ(run.status, 0) << run.log;
  EXPECT_NE(run.dom.find("data-ready=\"1\""), std::string::npos) << run.dom;
  EXPECT_EQ(run.dom.find("data-errors=\""), std::string::npos) << run.dom;
  EXPECT_NE(run.dom.find("<pre id=\"errors\" hidden=\"\"></pre>"), std::string::npos);
  EXPECT_EQ(run.log.find("Uncaught"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("script error"), std::string::npos) << run.log;
}

// The text between `<pre id="result">` and `</pre>` of a DOM.
std::string ResultOf(const std::string& dom) {
  const std::string open = "<pre id=\"result\">";
  const size_t start = dom.find(open);
  if (start == std::string::npos) return "";
  const size_t end = dom.find("</pre>", start);
  return dom.substr(start + open.size(), end - start - open.size());
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { chromium_ = FindChromium(); }

  void SkipWithoutBrowser() {
    if (chromium_.empty())
      GTEST_SKIP() << "no chromium on the PATH (scripts/test.sh installs Debian's chromium): "
                      "the page is not checked in a browser";
  }

  // Six measured rules (rule 6 without confidence and lift), with hostile
  // names and values, example transactions for rule 3, and one itemset that
  // was never measured.
  void MakeFixture() {
    MakeMining(mining_);
    Sql(mining_,
        "DELETE FROM Field_Type;"
        "INSERT INTO Field_Type VALUES (1, 'IP', 'proto');"
        "INSERT INTO Field_Type VALUES (2, 'HTTP', 'uri');"
        "INSERT INTO Field_Type VALUES (3, 'TCP', 'dport');"
        "INSERT INTO Field_Type VALUES (4, 'X<b>', 'f&g');"
        "CREATE TABLE Rules (ID, Head, Value, Support, Confidence, Elements);"
        "CREATE TABLE Elements (Rule_ID, Field, Value);"
        "INSERT INTO Rules VALUES (1, 1, '6', 40, 80, 1);"
        "INSERT INTO Rules VALUES (2, 2, '<script>document.title=\"pwned\"</script>', 10, 50, 1);"
        "INSERT INTO Rules VALUES (3, 3, '443', 30, 90, 1);"
        "INSERT INTO Rules VALUES (4, 1, '17', 20, 60, 1);"
        "INSERT INTO Rules VALUES (5, 4, 'bytes \xFF\x01 end', 50, 100, 0);"
        "INSERT INTO Rules VALUES (6, 1, '1', 0, 0, 1);"
        "INSERT INTO Elements VALUES (1, 3, '80');"
        "INSERT INTO Elements VALUES (2, 1, '6');"
        "INSERT INTO Elements VALUES (3, 2, '<img src=x onerror=document.title=\"pwned\">');"
        "INSERT INTO Elements VALUES (4, 3, '53');"
        "INSERT INTO Elements VALUES (6, 3, '7');"
        "CREATE TABLE Rule_Measures (Rule_ID, Transactions, Body_Count, Head_Count, "
        "Rule_Count, Support, Body_Support, Confidence, Lift, Leverage, Conviction, Agrees);"
        "INSERT INTO Rule_Measures VALUES (1, 10, 5, 6, 4, 40, 50, 80, 1.2, 0.1, 2, 1);"
        "INSERT INTO Rule_Measures VALUES (2, 10, 2, 3, 1, 10, 20, 50, 3.5, 0.04, 1.4, 1);"
        "INSERT INTO Rule_Measures VALUES (3, 10, 3, 4, 3, 30, 33, 90, 2.0, 0.18, NULL, 0);"
        "INSERT INTO Rule_Measures VALUES (4, 10, 3, 5, 2, 20, 33, 60, 0.9, -0.01, 0.8, 1);"
        "INSERT INTO Rule_Measures VALUES (5, 10, 10, 5, 5, 50, 100, 100, 1.0, 0, NULL, 1);"
        "INSERT INTO Rule_Measures VALUES (6, 10, 0, 6, 0, 0, 0, NULL, NULL, 0, NULL, 1);"
        "CREATE TABLE Rule_Transactions (Rule_ID, Trans_ID);"
        "INSERT INTO Rule_Transactions VALUES (3, 'T-17');"
        "INSERT INTO Rule_Transactions VALUES (3, NULL);"
        "INSERT INTO Rule_Transactions VALUES (3, 'T<9>');"
        "CREATE TABLE Itemsets (ID, Support, Elements);"
        "CREATE TABLE Items (Itemset_ID, Field, Value);"
        "INSERT INTO Itemsets VALUES (1, 25.0, 1);"
        "INSERT INTO Items VALUES (1, 2, '/index.html');");
  }

  TempDir dir_;
  std::string mining_ = dir_.File("mining.db");
  std::string page_ = dir_.File("report.html");
  std::string chromium_;
};

// A figure that is not wholly a number ('1.5x') or beyond a double
// ('1e999') is no figure: the page holds null for it, never 1.5 nor a
// number JSON cannot hold.
TEST_F(ViewTest, AFigureThatIsNoNumberIsNull) {
  MakeFixture();
  Sql(mining_, "UPDATE Rule_Measures SET Lift = '1.5x', Conviction = '1e999' WHERE Rule_ID = 2;");
  ASSERT_EQ(RunVexmor({"v", "mining.db", "report.html"}, dir_.path()).status, 0);
  const std::string page = ReadFile(page_);
  // Rule 2's support, confidence, lift, leverage, conviction, agreement.
  EXPECT_NE(page.find("\"figures\":[10,50,null,0.04,null,1]"), std::string::npos) << page;
  // Nor does it rank: by lift, rule 2 comes after every rule with one.
  Sql(mining_, "UPDATE Rule_Measures SET Lift = '1e999' WHERE Rule_ID = 2;");
  ASSERT_EQ(RunVexmor({"v", "mining.db", "report.html"}, dir_.path()).status, 0);
  const std::string ranked = ReadFile(page_);
  EXPECT_LT(ranked.find("{\"id\":\"4\""), ranked.find("{\"id\":\"2\"")) << ranked;
}

// A record shows its first 100 examples, and says whether there are more.
TEST_F(ViewTest, ARecordShowsAHundredExamplesAndTellsOfMore) {
  MakeFixture();
  for (const int stored : {100, 101}) {
    SCOPED_TRACE(stored);
    std::string sql = "DELETE FROM Rule_Transactions; BEGIN;";
    for (int i = 0; i < stored; ++i)
      sql += "INSERT INTO Rule_Transactions VALUES (1, 'e" + std::to_string(i) + "');";
    Sql(mining_, sql + "COMMIT;");
    ASSERT_EQ(RunVexmor({"v", "mining.db", "report.html"}, dir_.path()).status, 0);
    const std::string page = ReadFile(page_);
    EXPECT_NE(page.find(stored > 100 ? "\"e99\"],\"more\":true" : "\"e99\"],\"more\":false"),
              std::string::npos);
    EXPECT_EQ(page.find("\"e100\""), std::string::npos);
  }
}

// The page says "the first 100" of a record's examples only when more
// were kept, not when there are exactly 100.
TEST_F(ViewTest, TheExamplesSayTheFirstOnlyWhenThereAreMore) {
  SkipWithoutBrowser();
  MakeFixture();
  for (const int stored : {100, 101}) {
    SCOPED_TRACE(stored);
    std::string sql = "DELETE FROM Rule_Transactions; BEGIN;";
    for (int i = 0; i < stored; ++i)
      sql += "INSERT INTO Rule_Transactions VALUES (1, 'e" + std::to_string(i) + "');";
    Sql(mining_, sql + "COMMIT;");
    ASSERT_EQ(RunVexmor({"v", "mining.db", "report.html"}, dir_.path()).status, 0);
    WriteFile(dir_.File("driven.html"),
              ReadFile(page_) +
                  "<script>\n"
                  "window.vexmorPage.choose('rules', '1');\n"
                  "var list = document.querySelector('#rules .examples');\n"
                  "var result = document.createElement('pre'); result.id = 'result';\n"
                  "result.textContent = list.previousSibling.textContent + list.children.length;\n"
                  "document.body.appendChild(result);\n"
                  "</script>\n");
    const BrowserRun browser = Browse(chromium_, dir_, dir_.File("driven.html"), "--dump-dom");
    ExpectNoScriptError(browser);
    EXPECT_EQ(ResultOf(browser.dom), stored > 100 ? "Example transaction IDs (the first 100):100"
                                                  : "Example transaction IDs:100");
  }
}

// An item's names come from the catalogue as stored: a null name, a field
// the catalogue lacks and a null field id are null on the page, each name
// in its place (a catalogue row of id 0 names no null field id). A kind
// that was never measured has no examples, none more, and a plot coloured
// by how many records share a spot.
TEST_F(ViewTest, ItemsAreNamedAsTheCatalogueHasThem) {
  MakeFixture();
  Sql(mining_,
      "INSERT INTO Field_Type VALUES (0, 'Zero', 'zero');"
      "INSERT INTO Field_Type VALUES (5, NULL, 'f5');"
      "INSERT INTO Field_Type VALUES (6, 'P6', NULL);"
      "UPDATE Elements SET Field = 5 WHERE Rule_ID = 1;"
      "UPDATE Elements SET Field = 6 WHERE Rule_ID = 4;"
      "UPDATE Elements SET Field = NULL WHERE Rule_ID = 6;"
      "UPDATE Elements SET Field = 9 WHERE Rule_ID = 2;");
  ASSERT_EQ(RunVexmor({"v", "mining.db", "report.html"}, dir_.path()).status, 0);
  const std::string page = ReadFile(page_);
  for (const char* item : {"{\"protocol\":null,\"field\":\"f5\",\"value\":\"80\"}",
                           "{\"protocol\":\"P6\",\"field\":null,\"value\":\"53\"}",
                           "{\"protocol\":null,\"field\":null,\"value\":\"7\"}",
                           "{\"protocol\":null,\"field\":null,\"value\":\"6\"}"})
    EXPECT_NE(page.find(item), std::string::npos) << item << "\n" << page;
  EXPECT_EQ(page.find("Zero"), std::string::npos);
  const size_t itemsets = page.find("\"itemsets\":{");
  ASSERT_NE(itemsets, std::string::npos);
  EXPECT_NE(page.find("\"plot\":{\"x\":0,\"y\":1,\"colour\":-1}", itemsets), std::string::npos);
  EXPECT_NE(page.find("\"examples\":null,\"more\":false", itemsets), std::string::npos);
}

// The ids of the page's records, in the order written.
std::vector<std::string> RecordIds(const std::string& page) {
  std::vector<std::string> ids;
  const std::string key = "{\"id\":\"";
  for (size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1)) {
    const size_t start = at + key.size();
    ids.push_back(page.substr(start, page.find('"', start) - start));
  }
  return ids;
}

// Rules that were never measured rank by the support that s stored; those
// without one (NULL, no number, beyond a double) come last, in their order
// in the table, and a limit keeps the first of them.
TEST_F(ViewTest, UnmeasuredRulesRankByStoredSupportThenByPosition) {
  MakeMining(mining_);
  Sql(mining_,
      "CREATE TABLE Rules (ID, Head, Value, Support, Confidence, Elements);"
      "CREATE TABLE Elements (Rule_ID, Field, Value);"
      "INSERT INTO Rules VALUES (1, 1, 'a', 10, 90, 0);"
      "INSERT INTO Rules VALUES (2, 1, 'b', NULL, 95, 0);"
      "INSERT INTO Rules VALUES (3, 1, 'c', 30, 10, 0);"
      "INSERT INTO Rules VALUES (4, 1, 'd', 'x', 99, 0);"
      "INSERT INTO Rules VALUES (5, 1, 'e', 20, 50, 0);"
      "INSERT INTO Rules VALUES (6, 1, 'f', '1e999', 97, 0);"
      "INSERT INTO Rules VALUES (7, 1, 'g', '', 98, 0);"
      "INSERT INTO Rules VALUES (8, 1, 'h', '-inf', 96, 0);");
  for (const auto& [limit, ids] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"8", {"3", "5", "1", "2", "4", "6", "7", "8"}},
           {"6", {"3", "5", "1", "2", "4", "6"}},
           {"4", {"3", "5", "1", "2"}}}) {
    SCOPED_TRACE(limit);
    ASSERT_EQ(RunVexmor({"v", "mining.db", "report.html", limit}, dir_.path()).status, 0);
    EXPECT_EQ(RecordIds(ReadFile(page_)), ids);
  }
}

// A limit of 0 keeps no record of either kind: the page holds none.
TEST_F(ViewTest, ALimitOfZeroKeepsNoRecords) {
  MakeFixture();
  const RunResult run = RunVexmor({"v", "mining.db", "report.html", "0"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFile(page_);
  size_t empty = 0;
  for (size_t at = page.find("\"records\":[]"); at != std::string::npos;
       at = page.find("\"records\":[]", at + 1))
    ++empty;
  EXPECT_EQ(empty, 2u);
}

TEST_F(ViewTest, PageShowsTheRecordsAndAnswersClicksAndFilters) {
  SkipWithoutBrowser();
  MakeFixture();
  const RunResult run = RunVexmor({"v", "mining.db", "report.html", "4"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Writing the page...\nrules: 6\nitemsets: 1\nWrote 'report.html'\n");
  const std::string page = ReadFile(page_);
  // The hostile values are data, never markup, in the file itself.
  EXPECT_EQ(page.find("<script>document.title"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos) << "the page must need no network";

  // The driver clicks the header of the first figure (support) twice, then
  // filters by an item, by a lift range and by a leverage range (a figure
  // the plot does not show, so that every point stays), clears them, and
  // chooses rule 3.
  WriteFile(dir_.File("driven.html"),
            page +
                "<script>\n"
                "var p = window.vexmorPage, out = [];\n"
                "function ids() { return p.visibleIds('rules').join(','); }\n"
                "out.push('points=' + p.pointCount('rules'), 'top=' + ids());\n"
                "var th = document.querySelector('#rules th[data-key=\"0\"]');\n"
                "th.click(); out.push('support-desc=' + ids());\n"
                "th.click(); out.push('support-asc=' + ids());\n"
                "p.filter('rules', 'HTTP.URI'); out.push('uri=' + ids());\n"
                "p.filter('rules', '\\\\xFF'); out.push('byte=' + ids());\n"
                "p.filter('rules', '');\n"
                "p.setRange('rules', 'Lift', 1.1, null);\n"
                "out.push('lift=' + ids(), 'lift-points=' + p.pointCount('rules'));\n"
                "p.setRange('rules', 'Lift', null, null);\n"
                "p.setRange('rules', 'Leverage', 0.05, null);\n"
                "out.push('leverage=' + ids(), 'leverage-points=' + p.pointCount('rules'));\n"
                "p.setRange('rules', 'Leverage', null, null);\n"
                "p.choose('rules', '3');\n"
                "var examples = document.querySelectorAll('#rules .examples li');\n"
                "out.push('examples=' + Array.prototype.map.call(examples, function (li) "
                "{ return li.textContent; }).join(','));\n"
                "var result = document.createElement('pre'); result.id = 'result';\n"
                "result.textContent = out.join(';'); document.body.appendChild(result);\n"
                "</script>\n");
  const BrowserRun browser = Browse(chromium_, dir_, dir_.File("driven.html"), "--dump-dom");
  ExpectNoScriptError(browser);
  EXPECT_EQ(
      ResultOf(browser.dom),
      "points=5;top=2,3,1,5;support-desc=5,1,3,2;support-asc=2,3,1,5;uri=2,3;byte=5;"
      "lift=2,3,1;lift-points=3;leverage=3,1;leverage-points=5;examples=T-17,NULL,T&lt;9&gt;");

  // Hostile texts appear as text; nothing of them ran.
  EXPECT_NE(browser.dom.find("<title>vexmor report</title>"), std::string::npos);
  EXPECT_EQ(browser.dom.find("<img"), std::string::npos);
  EXPECT_NE(browser.dom.find("HTTP.uri = &lt;script&gt;document.title=\"pwned\"&lt;/script&gt;"),
            std::string::npos);
  EXPECT_NE(browser.dom.find("X&lt;b&gt;.f&amp;g = bytes <span class=\"byte\">\\xFF</span>"
                             "<span class=\"byte\">\\x01</span> end"),
            std::string::npos)
      << browser.dom;
  // The header counts the records and names the database; the itemset was
  // never measured.
  EXPECT_NE(browser.dom.find("<dt>Database</dt><dd>mining.db</dd>"), std::string::npos);
  EXPECT_NE(browser.dom.find("<dt>Rules</dt><dd>6 (6 measured)</dd>"), std::string::npos);
  EXPECT_NE(browser.dom.find("<dt>Itemsets</dt><dd>1 (not measured)</dd>"), std::string::npos);
  EXPECT_NE(browser.dom.find("<dt>Transactions measured</dt><dd>10</dd>"), std::string::npos);
  EXPECT_NE(browser.dom.find("data-points=\"1\""), std::string::npos) << "the itemset's point";

  // A picture for a person to look at, kept beside the test binary
  // (build/tests/view_report.png).
  const BrowserRun shot =
      Browse(chromium_, dir_, page_, "--screenshot='" + dir_.File("report.png") + "'");
  EXPECT_EQ(shot.status, 0) << shot.log;
  const std::string png = ReadFile(dir_.File("report.png"));
  ASSERT_GT(png.size(), 10000u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const std::string binary = std::filesystem::read_symlink("/proc/self/exe").string();
  WriteFile(binary.substr(0, binary.rfind('/')) + "/view_report.png", png);
}

TEST_F(ViewTest, DatabaseWithoutRecordsGivesAPageThatSaysSo) {
  SkipWithoutBrowser();
  MakeMining(mining_);
  const RunResult run = RunVexmor({"v", "mining.db", "report.html"}, dir_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasWarningLine(run.err,
                             "'mining.db' holds neither rules nor itemsets; the page "
                             "'report.html' says so"))
      << run.err;
  const BrowserRun browser = Browse(chromium_, dir_, page_, "--dump-dom");
  ExpectNoScriptError(browser);
  EXPECT_NE(browser.dom.find("<p id=\"empty\">\xE2\x80\x98mining.db\xE2\x80\x99 holds neither "
                             "rules nor itemsets.</p>"),
            std::string::npos)
      << browser.dom;
}

// The database is only read, and a page that exists is replaced whole, by
// a file of the usual permissions, with no temporary file left.
TEST_F(ViewTest, ReplacesAnExistingPageAndLeavesTheDatabaseAlone) {
  MakeFixture();
  WriteFile(page_, "old page");
  const std::string before = ReadFile(mining_);
  const RunResult run = RunVexmor({"v", mining_, page_}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(mining_), before);
  EXPECT_EQ(ReadFile(page_).rfind("<!DOCTYPE html>", 0), 0u);
  std::vector<std::string> names = ListDir(dir_.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"mining.db", "report.html"}));
  struct stat status;
  ASSERT_EQ(stat(page_.c_str(), &status), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

// A column that later releases of m add to the measures is shown when the
// table has it, after the figures before it.
TEST_F(ViewTest, ShowsAnOptionalMeasureWhenTheTableHasIt) {
  MakeFixture();
  const std::string figures = "\"figures\":[{\"key\":\"Support\",";
  const std::string improvement =
      "{\"key\":\"Conviction\",\"label\":\"Conviction\"},"
      "{\"key\":\"Improvement\",\"label\":\"Improvement\"},{\"key\":\"Agrees\"";
  ASSERT_EQ(RunVexmor({"v", mining_, page_}).status, 0);
  EXPECT_NE(ReadFile(page_).find(figures), std::string::npos);
  EXPECT_EQ(ReadFile(page_).find("Improvement"), std::string::npos);
  Sql(mining_,
      "CREATE TABLE Measures_2 AS SELECT *, Lift - 1 AS Improvement FROM Rule_Measures;"
      "DROP TABLE Rule_Measures; CREATE TABLE Rule_Measures AS SELECT * FROM Measures_2;");
  ASSERT_EQ(RunVexmor({"v", mining_, page_}).status, 0);
  EXPECT_NE(ReadFile(page_).find(improvement), std::string::npos);
  EXPECT_NE(ReadFile(page_).find("\"figures\":[10,50,3.5,0.04,1.4,2.5,1],"), std::string::npos)
      << "rule 2's figures, each read back as stored";
}

// The section "What changed": d's changes in the order new, grew, shrank,
// vanished, each set that a smaller one explains under it, stable rows
// hidden until asked for, every candidate a point of the plot.
TEST_F(ViewTest, ChangesShowInLabelOrderWithTheExplainedUnderTheirSubset) {
  SkipWithoutBrowser();
  std::string baseline, incident;
  for (int i = 0; i < 40; ++i) {
    baseline += "Packet.pkt:1 Packet.byt:2\nPacket.pkt:1 Packet.byt:3\n";
    incident += "Packet.pkt:1 Packet.byt:2\nPacket.pkt:1 Packet.byt:4\n";
  }
  WriteFile(dir_.File("b.txt"), baseline);
  WriteFile(dir_.File("i.txt"), incident);
  ASSERT_EQ(RunVexmor({"d", "b.txt", "i.txt", "mining.db", "-s10"}, dir_.path()).status, 0);
  const RunResult run = RunVexmor({"v", "mining.db", "report.html"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Writing the page...\nrules: 0\nitemsets: 0\nchanges: 7\nWrote 'report.html'\n");
  EXPECT_EQ(run.err, "");
  WriteFile(dir_.File("driven.html"),
            ReadFile(page_) +
                "<script>\n"
                "var p = window.vexmorPage, out = [];\n"
                "function rows() { return Array.prototype.map.call(document.querySelectorAll("
                "'#changes tbody tr'), function (tr) { return tr.cells[0].textContent + '|' + "
                "tr.cells[tr.cells.length - 2].textContent; }).join(';'); }\n"
                "out.push('points=' + p.changePoints(), rows());\n"
                "p.showStable(true); out.push('all=' + p.changeIds().length);\n"
                "var result = document.createElement('pre'); result.id = 'result';\n"
                "result.textContent = out.join(';'); document.body.appendChild(result);\n"
                "</script>\n");
  const BrowserRun browser = Browse(chromium_, dir_, dir_.File("driven.html"), "--dump-dom");
  ExpectNoScriptError(browser);
  EXPECT_EQ(ResultOf(browser.dom),
            "points=7;new|Packet.byt = 4;\u21B3 same counts|Packet.byt = 4, Packet.pkt = 1;"
            "vanished|Packet.byt = 3;\u21B3 same counts|Packet.byt = 3, Packet.pkt = 1;all=7");
  // The plot's points carry their labels, which the section counts.
  EXPECT_NE(
      browser.dom.find("7 itemsets compared, 80 baseline and 80 incident transactions: 2 new, "
                       "0 grew, 0 shrank, 2 vanished, 3 stable."),
      std::string::npos)
      << browser.dom;

  // With a limit, the table holds the first records only; the plot all.
  ASSERT_EQ(RunVexmor({"v", "mining.db", "limited.html", "2"}, dir_.path()).status, 0);
  const BrowserRun limited = Browse(chromium_, dir_, dir_.File("limited.html"), "--dump-dom");
  ExpectNoScriptError(limited);
  EXPECT_NE(limited.dom.find("2 of 2 rows shown (0 stable hidden); the table holds the first 2 of "
                             "7 in the order of command d"),
            std::string::npos)
      << limited.dom;
  EXPECT_NE(limited.dom.find("data-points=\"7\""), std::string::npos);
}

}  // namespace
}  // namespace vexmor
