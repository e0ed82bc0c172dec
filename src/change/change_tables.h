// The rows of command d's tables (db/mining_schema.h) staged for COPY: the
// changes in their rank order, numbered from 1, with their items (a rule's
// body; its head in its own row) and examples. A rule's supports are those
// of its whole set; its confidences NULL on a side that never holds its
// body.
#ifndef VEXMOR_CHANGE_CHANGE_TABLES_H_
#define VEXMOR_CHANGE_CHANGE_TABLES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "db/staging_file.h"

namespace vexmor {

class CandidateSets;
class FieldKeyTable;
class TransactionBase;

// The rows of one kind of record (db/mining_schema.h's ChangeTables).
struct ChangeRows {
  StagingFile records;
  StagingFile items;
  StagingFile transactions;
};

// Writes the rows of every change of `sets`, ranked as `order` says; the
// items' field ids come from `keys`, their texts from `pooled`.
void StageChanges(const CandidateSets& sets, const std::vector<size_t>& order,
                  const TransactionBase& pooled, FieldKeyTable* keys, ChangeRows* rows);

// "Protocol.Field = value" for the item token `token`, its value decoded.
std::string ItemDisplay(std::string_view token);

}  // namespace vexmor

#endif  // VEXMOR_CHANGE_CHANGE_TABLES_H_
