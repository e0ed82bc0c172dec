/*
 * Keeps each id beside its decimal text, so id 42 is stored with "42" and Lookup returns both
 * without formatting. Add and Lookup share probe_ as the key buffer.
 */
#include "db/field_key_table.h"

#include "base/item_text.h"
#include "base/number_text.h"

namespace vexmor {

FieldKeyTable::FieldKeyTable() : ids_(100), unknown_lookups_(0) {}

void FieldKeyTable::Store(std::string_view key, int64_t id) {
  char digits[kMaxDecimalLength];
  ids_.insert_or_assign(std::string(key),
                        Entry{id, std::string(digits, FormatDecimal(id, digits))});
}

FieldKeyTable::FieldId FieldKeyTable::Lookup(std::string_view key) {
  probe_.assign(key.data(), key.size());
  const auto found = ids_.find(probe_);
  if (found != ids_.end()) return FieldId{found->second.id, found->second.text};
  ++unknown_lookups_;
  // The text views a string literal, so it stays valid after the return.
  return FieldId{0, "0"};
}

void FieldKeyTable::Add(int64_t id, const char* protocol, const char* field) {
  MakeFieldKey(protocol, field, &probe_);
  Store(probe_, id);
}

}  // namespace vexmor
