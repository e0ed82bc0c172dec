#include "capture/element_rows.h"

#include <string_view>

#include "capture/export_statements.h"

namespace vexmor {

bool ElementRows::Execute(const char* capture) {
  bool named_here = false;
  if (!CanName(capture, &named_here)) return false;
  joined_ = !named_here;
  if (joined_) return RunStatement(&rows_, kElementSql, "elements", capture);
  if (!RunStatement(&rows_, kElementTypeSql, "elements", capture)) return false;
  Name();
  return true;
}

bool ElementRows::CanName(const char* capture, bool* can) {
  *can = false;
  Query kind(database_);
  if (!RunStatement(&kind, kElementsKindSql, "elements", capture)) return false;
  if (kind.Eof() || kind.Value(0) == nullptr || std::string_view(kind.Value(0)) != "table")
    return true;
  return types_.Load(capture, can);
}

void ElementRows::Next() {
  if (rows_.Next() && !joined_) Name();
}

}  // namespace vexmor
