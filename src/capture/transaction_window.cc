#include "capture/transaction_window.h"

#include <cerrno>
#include <cstdlib>

#include "base/interrupt.h"
#include "capture/export_statements.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/query.h"

namespace vexmor {

namespace {

// A stored time as a whole number of its unit, or false.
bool ReadWhole(const char* text, int64_t* value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtoll(text, &end, 10);
  return errno == 0 && *end == '\0';
}

// Seconds and microseconds as microseconds; false when the sum would not
// fit.
bool Microseconds(int64_t seconds, int64_t micros, int64_t* time_us) {
  constexpr int64_t kMillion = 1000000;
  if (seconds > INT64_MAX / kMillion - 1 || seconds < INT64_MIN / kMillion + 1) return false;
  if (micros > kMillion * 1000 || micros < -kMillion * 1000) return false;
  *time_us = seconds * kMillion + micros;
  return true;
}

}  // namespace

Status ReadWindow(const char* path, const TimeWindow& window, const InterruptWatch& watch,
                  std::vector<bool>* held) {
  held->clear();
  Database database("");
  VEXMOR_RETURN_IF_ERROR(OpenDatabaseFile(path, kCaptureDatabase, &database));
  database.StopOnInterrupt(true);
  Query rows(&database);
  bool more = rows.Execute("%s", kFirstSeenSql) && !rows.Eof();
  while (more) {
    int64_t seconds, micros, time_us;
    held->push_back(ReadWhole(rows.Value(0), &seconds) && ReadWhole(rows.Value(1), &micros) &&
                    Microseconds(seconds, micros, &time_us) && window.Holds(time_us));
    more = rows.Next();
  }
  if (watch.Interrupted()) return Status::Interrupted();
  if (!rows.LastError().empty())
    return Status::Failure("can't read the first-packet times of '%s': %s", path,
                           rows.LastError().c_str());
  return Status();
}

}  // namespace vexmor
