// The rows of command d's tables (db/mining_schema.h) staged for COPY: the
// changes in their rank order, numbered from 1, with their items and
// examples.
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

struct ChangeRows {
  StagingFile sets;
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
