#include "capture/element_rows.h"

#include "capture/export_statements.h"

namespace vexmor {

bool ElementRows::Execute(CatalogueJoin join, const char* capture) {
  bool keyed = false;
  if (join == CatalogueJoin::kInReader && !types_.Load(capture, &keyed)) return false;
  joined_ = !keyed;
  if (joined_) return RunStatement(&rows_, kElementSql, "elements", capture);
  if (!RunStatement(&rows_, kElementTypeSql, "elements", capture)) return false;
  Name();
  return true;
}

void ElementRows::Next() {
  if (rows_.Next() && !joined_) Name();
}

void ElementRows::Name() {
  if (rows_.Eof() || types_.Find(rows_.Value(1), &names_)) return;
  rows_.Finalize();  // the rows end, as at a failed step
}

}  // namespace vexmor
