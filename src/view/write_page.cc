/*
 * Writes a mining database's rules, itemsets and changes into one page, as a JSON object between
 * two fixed texts. Run sets the order: read the limit, check the paths, open the page, write,
 * commit, and then report. The writers stream straight to the page's file and leave their counts
 * in rules_, itemsets_ and changes_, from which the status lines and the final warning are made.
 * An early return skips the commit.
 */
#include "view/write_page.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/status_line.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/field_catalogue.h"
#include "file/output_file.h"
#include "file/replaced_file.h"
#include "view/change_records.h"
#include "view/json_writer.h"
#include "view/page_records.h"
#include "view/page_text.h"

namespace vexmor {

namespace {

constexpr int64_t kDefaultLimit = 1000;
constexpr int64_t kMaxLimit = 10000000;

// The local time as "YYYY-MM-DD HH:MM:SS +hhmm".
std::string WrittenAt() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // strftime returns the length without the closing NUL, here 25 characters as in "2020-06-05
  // 14:39:59 +0000", so the string is built from exactly those.
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return std::string(text, length);
}

class PageRun {
 public:
  explicit PageRun(CommandRun* run)
      : run_(run), mining_path_(run->args().InFile()), page_path_(run->args().OutFile()),
        limit_text_(run->args().Parameter()) {}

  Status Run() {
    VEXMOR_RETURN_IF_ERROR(ReadLimit());
    VEXMOR_RETURN_IF_ERROR(Open());
    // The page is opened after Open has checked its path, so a refused path stops the run before
    // this call.
    VEXMOR_RETURN_IF_ERROR(page_.Open());
    if (!WriteAll()) return Status::Reported();
    // Report comes after the commit, so "Wrote" is not printed for a page whose commit failed.
    VEXMOR_RETURN_IF_ERROR(run_->Commit());
    Report();
    return Status();
  }

 private:
  Status ReadLimit() {
    if (limit_text_ == nullptr) return Status();
    char* end = nullptr;
    limit_ = std::strtoll(limit_text_, &end, 10);
    // strtoll alone would take leading spaces, a sign or no digits at all, so the first character
    // must be a digit: " 5", "-1" and "" are refused. The test of *end refuses "10x". A number too
    // large for strtoll comes back as its maximum, which is above kMaxLimit and so refused too.
    if (limit_text_[0] >= '0' && limit_text_[0] <= '9' && *end == '\0' && limit_ <= kMaxLimit)
      return Status();
    return Status::Failure("the limit must be a whole number from 0 to %" PRId64 ", not '%s'",
                           kMaxLimit, limit_text_);
  }

  // The database is read only: it must exist, hold a mining catalogue and
  // not be the page itself; a page path that names a database is refused,
  // so that swapped arguments never overwrite one.
  Status Open() {
    VEXMOR_RETURN_IF_ERROR(OpenDatabaseFile(mining_path_, kStoredMiningDatabase, &mining_));
    // The catalogue reader reports its own failure, naming the file.
    if (!ReadFieldNames(&mining_, mining_path_, watch_, &catalogue_)) return Status::Reported();
    VEXMOR_RETURN_IF_ERROR(
        CheckDistinctFiles(page_path_, page_.role(), mining_path_, "mining database"));
    VEXMOR_RETURN_IF_ERROR(CheckNotADatabase(page_path_, page_.role()));
    mining_.StopOnInterrupt(true);
    return Status();
  }

  // The page's data, between the fixed parts: one object whose keys
  // page.js reads.
  bool WriteAll() {
    PrintStatus("Writing the page...\n");
    OutputFile* out = page_.file();
    out->Write(kPageStart);
    JsonWriter json(out);
    json.BeginObject();
    json.Key("database");
    json.Text(mining_path_);
    json.Key("written");
    json.Text(WrittenAt());
    json.Key("limit");
    json.Integer(limit_);
    PageRecords records(&mining_, mining_path_, &catalogue_, limit_, &watch_);
    json.Key("rules");
    // Each key must be followed by exactly one value, which the writer called next supplies; the
    // order of these calls is the order of the keys in the page.
    if (!records.WriteRules(&json, &rules_)) return false;
    PrintCount("rules", rules_.shown);
    json.Key("itemsets");
    if (!records.WriteItemsets(&json, &itemsets_)) return false;
    PrintCount("itemsets", itemsets_.shown);
    json.Key("changes");
    if (!WriteChanges(&mining_, mining_path_, catalogue_, limit_, watch_, &json, &changes_))
      return false;
    if (changes_ > 0) PrintCount("changes", changes_);
    json.EndObject();
    out->Write(kPageEnd);
    return true;
  }

  static void PrintCount(const char* kind, int64_t shown) {
    char line[64];
    std::snprintf(line, sizeof line, "%s: %" PRId64 "\n", kind, shown);
    PrintStatus(line);
  }

  void Report() {
    PrintStatus(("Wrote '" + std::string(page_path_) + "'\n").c_str());
    if (rules_.shown == 0 && itemsets_.shown == 0 && changes_ == 0)
      LogWarning("'%s' holds neither rules nor itemsets; the page '%s' says so", mining_path_,
                 page_path_);
  }

  CommandRun* run_;
  const char* mining_path_;
  const char* page_path_;
  const char* limit_text_;
  int64_t limit_ = kDefaultLimit;
  // Members are initialised in the order of their declaration, so run_ must stay above watch_ and
  // page_, which are both made from it.
  const InterruptWatch& watch_ = run_->watch();
  Database mining_{""};
  FieldCatalogue catalogue_;
  // Refers to the run's own file, so that run_->Commit() acts on the file opened and written here.
  ReplacedFile& page_ = *run_->replaced_file();
  KindSummary rules_;
  KindSummary itemsets_;
  int64_t changes_ = 0;  // the changes d stored, shown as points
};

}  // namespace

Status WritePage(CommandRun* run) { return PageRun(run).Run(); }

}  // namespace vexmor
