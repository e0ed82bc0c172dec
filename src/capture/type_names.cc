#include "capture/type_names.h"

#include <strings.h>

#include <cassert>
#include <string_view>
#include <utility>

#include "base/log.h"
#include "capture/export_statements.h"
#include "db/query.h"

namespace vexmor {

namespace {

// Columns of the catalogue's table_info rows.
enum { kName = 1, kType = 2, kPrimaryKey = 5 };

// True when the primary key is one column, ID, declared INTEGER: the
// engine then keeps ID as the rowid (and only then).
bool IdIsTheRowid(Query* columns) {
  int key_columns = 0;
  bool id_is_key = false;
  for (; !columns->Eof(); columns->Next()) {
    const char* key = columns->Value(kPrimaryKey);
    if (key == nullptr || std::string_view(key) != "1") continue;
    ++key_columns;
    const char* name = columns->Value(kName);
    const char* type = columns->Value(kType);
    id_is_key = id_is_key || (name != nullptr && type != nullptr && strcasecmp(name, "ID") == 0 &&
                              strcasecmp(type, "INTEGER") == 0);
  }
  return key_columns == 1 && id_is_key;
}

// Reads `text` as a rowid when it is written as the engine writes one: "0",
// or an optional minus and at most nine digits, the first not 0 (well
// within the 32-bit range of rowids). The engine reads such a text as that
// very integer; it reads other texts too ("07", "7.0"), which are left to
// the engine.
bool WrittenAsRowid(const char* text, int32_t* rowid) {
  const bool negative = *text == '-';
  const char* digit = negative ? text + 1 : text;
  if (*digit == '0') {
    *rowid = 0;
    return !negative && digit[1] == '\0';
  }
  int32_t value = 0;
  int count = 0;
  for (; *digit >= '0' && *digit <= '9'; ++digit, ++count) {
    if (count == 9) return false;
    value = 10 * value + (*digit - '0');
  }
  *rowid = negative ? -value : value;
  return count > 0 && *digit == '\0';
}

}  // namespace

bool TypeNames::Load(const char* capture, bool* keyed) {
  entries_.clear();
  direct_.assign(kDirect, -1);
  others_.clear();
  looked_up_.clear();
  last_error_.clear();
  Query columns(database_);
  if (!RunStatement(&columns, kCatalogueColumnsSql, "catalogue", capture)) return false;
  keyed_ = IdIsTheRowid(&columns);
  *keyed = keyed_;
  if (!keyed_) return true;
  Query rows(database_);
  if (!RunStatement(&rows, kCatalogueSql, "catalogue", capture)) return false;
  for (; !rows.Eof(); rows.Next()) {
    int32_t rowid = 0;
    // A rowid too long to be written so is found by the engine's look-up.
    if (rows.Value(0) == nullptr || !WrittenAsRowid(rows.Value(0), &rowid)) continue;
    const char* protocol = rows.Value(1);
    const char* field = rows.Value(2);
    const auto index = static_cast<int32_t>(entries_.size());
    entries_.push_back(
        Entry{protocol != nullptr, field != nullptr, protocol ? protocol : "", field ? field : ""});
    if (rowid >= 0 && rowid < kDirect)
      direct_[rowid] = index;
    else
      others_.emplace(rowid, index);
  }
  if (rows.LastError().empty()) return true;
  LogError("can't read the catalogue of '%s': %s", capture, rows.LastError().c_str());
  return false;
}

const TypeNames::Entry* TypeNames::EntryOf(int32_t rowid) const {
  int32_t index = -1;
  if (rowid >= 0 && rowid < kDirect) {
    index = direct_[rowid];
  } else {
    const auto found = others_.find(rowid);
    if (found != others_.end()) index = found->second;
  }
  return index < 0 ? nullptr : &entries_[index];
}

bool TypeNames::Find(const char* type_id, Names* names) {
  assert(keyed_);
  *names = Names();
  if (type_id == nullptr) return true;  // NULL is no rowid
  int32_t rowid = 0;
  if (!WrittenAsRowid(type_id, &rowid)) return LookUp(type_id, names);
  if (const Entry* entry = EntryOf(rowid)) *names = entry->names();
  return true;
}

bool TypeNames::LookUp(const char* type_id, Names* names) {
  text_.assign(type_id);
  auto found = looked_up_.find(text_);
  if (found == looked_up_.end()) {
    Query row(database_);
    if (!row.Execute(kCatalogueRowSql, type_id)) {
      last_error_ = row.LastError();
      return false;
    }
    Entry entry;
    if (!row.Eof()) {
      entry = Entry{row.Value(0) != nullptr, row.Value(1) != nullptr,
                    row.Value(0) ? row.Value(0) : "", row.Value(1) ? row.Value(1) : ""};
    }
    found = looked_up_.emplace(text_, std::move(entry)).first;
  }
  *names = found->second.names();
  return true;
}

}  // namespace vexmor
