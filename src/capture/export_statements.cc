#include "capture/export_statements.h"

#include <cinttypes>

#include "base/log.h"
#include "db/query.h"

namespace vexmor {

bool RunStatement(Query* query, const char* sql, const char* what, const char* capture) {
  if (query->Execute("%s", sql)) return true;
  LogError("can't read the %s of '%s': %s", what, capture, query->LastError().c_str());
  return false;
}

bool ReportReadFailure(const std::string& error, const char* capture, int64_t lines) {
  if (error.empty()) return false;
  LogError("reading '%s' failed after %" PRId64 " transactions: %s", capture, lines, error.c_str());
  return true;
}

}  // namespace vexmor
