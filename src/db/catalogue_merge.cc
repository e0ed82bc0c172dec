#include "db/catalogue_merge.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "base/interrupt.h"
#include "base/log.h"
#include "db/database.h"
#include "db/mining_schema.h"
#include "db/result_table.h"

namespace vexmor {

// The engine fails a statement it stops on a signal; a signal that arrives
// between two statements, or during one too short for the engine to stop
// it, stops the merge before the next one. The caller reports an
// interrupted merge. The catalogue table and its index already exist on
// every merge but the first; those two statements are expected to fail
// then, and the merge relies on it.
bool CatalogueMerge::Run(const char* sql, bool may_already_exist) {
  if (InterruptRequested()) return false;
  if (table_->Execute("%s", sql)) return true;
  if (InterruptRequested()) return false;
  if (may_already_exist && SaysAlreadyExists(table_->LastError())) return true;
  LogError("merging the catalogue of '%s' into '%s' failed at \"%s\": %s; '%s' left as it was",
           capture_ != nullptr ? capture_ : "the inputs", mining_, sql, table_->LastError().c_str(),
           mining_);
  return false;
}

bool CatalogueMerge::CopyCatalogue(const char* capture) {
  capture_ = capture;
  if (capture == nullptr) {
    if (copied_) return true;
    copied_ = true;
    return Run(kCreateEmptyCatalogueCopySql);
  }
  // The path goes in as an argument of the format, quoted by the engine, so
  // that a ' or % in it names that very file.
  if (InterruptRequested()) return false;
  if (!table_->Execute(kAttachCaptureSql, capture)) {
    if (!InterruptRequested())
      LogError("can't attach capture database '%s': %s", capture, table_->LastError().c_str());
    return false;
  }
  const char* const copy = copied_ ? kAddCaptureCatalogueSql : kCopyCaptureCatalogueSql;
  copied_ = true;
  return Run(copy) && Run(kDetachCaptureSql);
}

bool CatalogueMerge::MergeCopiedCatalogues(const CatalogueName* extra, size_t extra_count) {
  assert(copied_);
  for (size_t i = 0; i < extra_count; ++i) {
    char sql[160];
    std::snprintf(sql, sizeof sql, kAddPacketFieldSql, extra[i].protocol, extra[i].field);
    if (!Run(sql)) return false;
  }
  return Run(kCreateFieldTypeSql, true) && Run(kMergeCatalogueSql) && Run(kDropCatalogueCopySql) &&
         Run(kCreateFieldTypeIndexSql, true);
}

}  // namespace vexmor
