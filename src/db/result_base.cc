/*
 * Maps a statement's column names to their indexes, with one ASCII case-folding order serving both
 * the inserts and the lookups.
 */
#include "db/result_base.h"

#include <algorithm>

namespace vexmor {

namespace {

unsigned char Folded(char c) {
  // Unsigned, bytes from 0x80 up sort after ASCII whether or not the platform's char is signed.
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = Folded(a[i]);
    const unsigned char y = Folded(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

ResultBase::ResultBase(Database* database) : database_(database) {}

void ResultBase::BuildColumnMap(const char** names, int count) {
  columns_.clear();
  names_.clear();
  for (int i = 0; i < count; ++i) {
    const char* name = names[i] != nullptr ? names[i] : "";
    // Columns ID, Value, id leave one key "ID" with index 2, while names_ keeps all three.
    columns_.insert_or_assign(std::string(name), i);
    names_.emplace_back(name);
  }
}

int ResultBase::ColumnIndex(std::string_view name) const {
  const auto found = columns_.find(name);
  return found == columns_.end() ? -1 : found->second;
}

}  // namespace vexmor
