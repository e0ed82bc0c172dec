#include "capture/type_names.h"

#include <strings.h>

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/log.h"
#include "capture/export_statements.h"
#include "db/query.h"

// The engine's own reading of a number's text, with which its rowid
// look-up reads a text that is not a plain integer.
extern "C" {
int sqliteIsNumber(const char* text);
double sqliteAtoF(const char* text, const char** end);
}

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

// A text that the engine reads as an integer straight away: an optional
// sign, then one to ten digits and nothing else, of at most 2147483647.
// The number reading below gives the same for such texts; this is only the
// quicker way for the texts that nearly every row holds.
bool ReadsAsInteger(const char* text, int32_t* value) {
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t digits_value = 0;
  int digits = 0;
  for (; text[digits] >= '0' && text[digits] <= '9'; ++digits)
    if (digits < 10) digits_value = 10 * digits_value + (text[digits] - '0');
  if (digits == 0 || text[digits] != '\0') return false;
  if (digits > 10 || (digits == 10 && std::memcmp(text, "2147483647", 10) > 0)) return false;
  *value = static_cast<int32_t>(negative ? -digits_value : digits_value);
  return true;
}

// The rowid that the engine looks a row up by for `text`: the integer, or
// else a number that equals an integer of the 32-bit range; false for any
// other text.
bool ReadsAsRowid(const char* text, int32_t* rowid) {
  if (ReadsAsInteger(text, rowid)) return true;
  if (!sqliteIsNumber(text)) return false;
  const double value = sqliteAtoF(text, nullptr);
  if (!(value >= INT32_MIN && value <= INT32_MAX)) return false;
  const auto whole = static_cast<int32_t>(value);
  if (static_cast<double>(whole) != value) return false;
  *rowid = whole;
  return true;
}

}  // namespace

bool TypeNames::Load(const char* capture, bool* keyed) {
  entries_.clear();
  direct_.assign(kDirect, -1);
  others_.clear();
  Query columns(database_);
  if (!RunStatement(&columns, kCatalogueColumnsSql, "catalogue", capture)) return false;
  keyed_ = IdIsTheRowid(&columns);
  *keyed = keyed_;
  if (!keyed_) return true;
  Query rows(database_);
  if (!RunStatement(&rows, kCatalogueSql, "catalogue", capture)) return false;
  for (; !rows.Eof(); rows.Next()) {
    int32_t rowid = 0;
    if (rows.Value(0) == nullptr || !ReadsAsRowid(rows.Value(0), &rowid)) continue;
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

TypeNames::Names TypeNames::Find(const char* type_id) const {
  assert(keyed_);
  int32_t rowid = 0;
  if (type_id == nullptr || !ReadsAsRowid(type_id, &rowid)) return Names();  // NULL is no rowid
  const Entry* entry = EntryOf(rowid);
  return entry != nullptr ? entry->names() : Names();
}

}  // namespace vexmor
