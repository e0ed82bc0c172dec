/*
 * Late rows are stored per owner as finished item text, so placing them later is one lookup and
 * one write. Add fills the map, ItemsFor hands out an owner's text and marks it placed, and
 * unplaced is meaningful only after every transaction ID has been looked up.
 */
#include "capture/late_rows.h"

#include "capture/line_sink.h"

namespace vexmor {

namespace {

// What the map spends on one owner besides its texts.
constexpr size_t kOwnerOverhead = 96;

// The sink that WriteItem formats a held item into.
class StringSink {
 public:
  explicit StringSink(std::string* bytes) : bytes_(bytes) {}
  void Write(std::string_view bytes) { bytes_->append(bytes); }
  void Put(char c) { bytes_->push_back(c); }

 private:
  std::string* bytes_;
};

}  // namespace

bool LateRows::Add(const char* owner, const char* protocol, const char* field, const char* value) {
  if (owner == nullptr) {
    ++unowned_;
    return true;
  }
  key_.assign(owner);
  auto found = owners_.find(key_);
  if (found == owners_.end()) {
    found = owners_.emplace(key_, Owned()).first;
    // Charged once per owner: a first 10-byte item for owner "7" costs 96 + 1 + 10 = 107, a second
    // one only 10.
    bytes_ += kOwnerOverhead + key_.size();
  }
  Owned& owned = found->second;
  const size_t before = owned.items.size();
  StringSink sink(&owned.items);
  WriteItem(protocol, field, value, &sink, &owned.counts);
  ++owned.rows;
  bytes_ += owned.items.size() - before;
  // The row that crosses the budget is already held when false is returned.
  return bytes_ <= kBudget;
}

std::string_view LateRows::ItemsFor(const char* id, ItemCounts* counts) {
  if (id == nullptr || owners_.empty()) return {};
  key_.assign(id);
  const auto found = owners_.find(key_);
  if (found == owners_.end()) return {};
  Owned& owned = found->second;
  // Added on each call, so looking up one ID twice would count its items twice.
  counts->untyped += owned.counts.untyped;
  counts->too_long += owned.counts.too_long;
  owned.placed = true;
  return owned.items;
}

void LateRows::WriteFor(const char* id, LineSink* sink, ItemCounts* counts) {
  const std::string_view items = ItemsFor(id, counts);
  if (!items.empty()) sink->Items(items);
}

int64_t LateRows::unplaced() const {
  int64_t rows = unowned_;
  for (const auto& owner : owners_)
    if (!owner.second.placed) rows += owner.second.rows;
  return rows;
}

}  // namespace vexmor
