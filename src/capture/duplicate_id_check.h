// The IDs of the transaction rows that an export reads, kept to find an ID
// that more than one transaction row holds. Element rows name their owner
// by ID only, so such an ID leaves its element rows without one line to go
// to: the export refuses the capture instead of guessing.
//
// Memory stays bounded whatever the capture holds: a filter of fixed size
// remembers the IDs seen (it may answer "seen" for an ID it has not seen,
// never the other way round), and the IDs it answers "seen" for are checked
// exactly by one more scan of the transactions' IDs.
#ifndef VEXMOR_CAPTURE_DUPLICATE_ID_CHECK_H_
#define VEXMOR_CAPTURE_DUPLICATE_ID_CHECK_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexmor {

class Database;

class DuplicateIdCheck {
 public:
  // The IDs of `database`'s transactions; `capture` names it in messages.
  DuplicateIdCheck(Database* database, const char* capture);

  // Takes the ID of the next transaction row (null for SQL NULL, which
  // names no transaction and is never a repeat). False when an ID is proven
  // repeated or the check could not run (both reported), or when
  // interrupted; the export then stops.
  bool Add(const char* id);

  // After the last row: false as Add is.
  bool CheckUnique();

 private:
  // IDs that the filter answered "seen" for; more than this many are
  // checked at once, so that they never outgrow the budget.
  static constexpr size_t kMostCandidates = 1 << 16;

  bool Seen(const char* id);  // and remembers it
  bool CheckCandidates();

  Database* database_;
  const char* capture_;
  std::vector<uint64_t> filter_;
  std::unordered_map<std::string, int64_t> candidates_;  // ID -> rows holding it
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_DUPLICATE_ID_CHECK_H_
