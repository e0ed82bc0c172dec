/*
 * Two stages find a repeated ID: a hash filter marks every ID it is given, and an ID whose bits
 * were all set already becomes a candidate, which a fresh scan of the ID column then counts
 * exactly. Add starts that scan when the candidate map fills up, and CheckUnique covers the
 * remainder, so uniqueness is proven only once CheckUnique has returned true.
 */
#include "capture/duplicate_id_check.h"

#include <functional>
#include <string_view>

#include "base/interrupt.h"
#include "base/log.h"
#include "capture/export_statements.h"
#include "db/query.h"

namespace vexmor {

namespace {

// The filter: 4 MiB in blocks of one cache line (eight words), each ID
// setting kBitsPerId bits of one block, so that a lookup costs one miss.
constexpr size_t kWordsPerBlock = 8;
constexpr size_t kBlocks = size_t{1} << 16;
constexpr int kBitsPerId = 6;
static_assert((kBlocks & (kBlocks - 1)) == 0, "a power of two, for the mask");

}  // namespace

DuplicateIdCheck::DuplicateIdCheck(Database* database, const char* capture)
    : database_(database), capture_(capture), filter_(kBlocks * kWordsPerBlock, 0) {}

bool DuplicateIdCheck::Seen(const char* id) {
  uint64_t hash = std::hash<std::string_view>()(std::string_view(id));
  uint64_t* block = filter_.data() + (hash & (kBlocks - 1)) * kWordsPerBlock;
  // A second hash spreads the bits within the block.
  hash = (hash >> 16 | hash << 48) * 0x9E3779B97F4A7C15ull;
  bool seen = true;
  // Each round takes nine bits of the hash: the low six pick the bit, the next three the word. Six
  // rounds use 54 of the 64 bits.
  for (int bit = 0; bit < kBitsPerId; ++bit, hash >>= 9) {
    uint64_t& word = block[(hash >> 6) & (kWordsPerBlock - 1)];
    const uint64_t mask = uint64_t{1} << (hash & 63);
    seen = seen && (word & mask) != 0;
    word |= mask;
  }
  return seen;
}

bool DuplicateIdCheck::Add(const char* id) {
  if (id == nullptr || !Seen(id)) return true;
  // Starts at 0, not 1, because the scan counts every row holding the ID, the first included.
  candidates_.emplace(id, 0);
  return candidates_.size() < kMostCandidates || CheckCandidates();
}

bool DuplicateIdCheck::CheckUnique() { return candidates_.empty() || CheckCandidates(); }

bool DuplicateIdCheck::CheckCandidates() {
  Query ids(database_);
  if (!RunStatement(&ids, kTransactionIdSql, "transactions", capture_)) return false;
  std::string id;
  for (; !ids.Eof(); ids.Next()) {
    if (InterruptRequested()) return false;
    if (ids.Value(0) == nullptr) continue;
    id.assign(ids.Value(0));
    const auto candidate = candidates_.find(id);
    // A false "seen" stops at a count of 1 and passes; the second row with the same ID is proof.
    if (candidate == candidates_.end() || ++candidate->second < 2) continue;
    LogError(
        "transaction ID '%s' is held by more than one transaction row of '%s'; "
        "its element rows belong to no one line",
        candidate->first.c_str(), capture_);
    return false;
  }
  // A failed step ends the loop too, and a partial scan proves nothing about the candidates.
  if (!ids.LastError().empty()) {
    LogError("reading the transaction IDs of '%s' failed: %s", capture_, ids.LastError().c_str());
    return false;
  }
  candidates_.clear();
  return true;
}

}  // namespace vexmor
