#include "measure/stored_records.h"

#include <algorithm>
#include <unordered_map>

#include "base/log.h"
#include "base/number_text.h"
#include "db/database.h"
#include "db/mining_schema.h"
#include "db/query.h"

namespace vexmor {

namespace {

// Runs `sql` and hands each row to `take`. A missing table reads as no rows
// and clears *exists; any other failure is reported.
template <typename Take>
bool ForEachRow(Database* database, const char* path, const char* sql, bool* exists, Take take) {
  Query query(database);
  *exists = true;
  if (!query.Execute("%s", sql)) {
    if (SaysNoSuchTable(query.LastError())) {
      *exists = false;
      return true;
    }
  } else {
    for (; !query.Eof(); query.Next()) take(query);
    if (query.LastError().empty()) return true;
  }
  LogError("can't read the results stored in '%s': %s", path, query.LastError().c_str());
  return false;
}

// The items of a kind's records are in a table of their own, which s
// creates with the record table: without it every set would read as empty.
bool ItemTableFound(bool exists, const char* path, const char* records, const char* items) {
  if (!exists) LogError("'%s' has a %s table but no %s table", path, records, items);
  return exists;
}

// A NULL cell reads as empty text.
const char* Text(const char* cell) { return cell == nullptr ? "" : cell; }

// The stored records of one kind while they are read: record number to
// position, and each record's items.
class RecordItems {
 public:
  explicit RecordItems(StoredRecords* records) : records_(records) {}

  void AddRecord(const char* id) {
    positions_.emplace(LeadingInteger(id), items_.size());
    items_.emplace_back();
  }

  // Columns: record number, field id, value.
  void AddItem(const Query& row) {
    const auto found = positions_.find(LeadingInteger(row.Value(0)));
    if (found != positions_.end()) items_[found->second].push_back(Number(row, 1, found->second));
  }

  // The number of the item in columns `field_column` (field id) and the
  // next (value) of record `position`.
  int Number(const Query& row, int field_column, size_t position) {
    const int64_t field_id = LeadingInteger(row.Value(field_column));
    if (field_id == 0) {
      ++records_->items_without_field;
      without_field_.resize(items_.size());
      without_field_[position] = true;
    }
    return records_->numbers.Number(field_id, Text(row.Value(field_column + 1)));
  }

  // True when record `position` holds an item stored with field id 0.
  bool WithoutField(size_t position) const {
    return position < without_field_.size() && without_field_[position];
  }

  // Record `position`'s set in the tree, with `extra` added unless negative.
  ItemsetTree::Node Set(size_t position, int extra) {
    std::vector<int>& set = items_[position];
    if (extra >= 0) set.push_back(extra);
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return records_->tree.Add(set);
  }

  // Adds to the tree each proper subset of record `position`'s set (sorted,
  // without the head: call before Set adds it) alone and with `head`, and
  // returns their nodes; none for an empty set or one of more than
  // kMaxImprovementBody items.
  std::vector<Generalization> Generalizations(size_t position, int head) {
    std::vector<int>& body = items_[position];
    std::sort(body.begin(), body.end());
    body.erase(std::unique(body.begin(), body.end()), body.end());
    std::vector<Generalization> generalizations;
    if (body.empty() || body.size() > kMaxImprovementBody) return generalizations;
    const uint32_t all = (1u << body.size()) - 1;
    generalizations.reserve(all);
    for (uint32_t mask = 0; mask < all; ++mask) {
      subset_.clear();
      for (size_t i = 0; i < body.size(); ++i)
        if (mask & (1u << i)) subset_.push_back(body[i]);
      const ItemsetTree::Node alone = records_->tree.Add(subset_);
      subset_.insert(std::upper_bound(subset_.begin(), subset_.end(), head), head);
      subset_.erase(std::unique(subset_.begin(), subset_.end()), subset_.end());
      generalizations.push_back(Generalization{alone, records_->tree.Add(subset_)});
    }
    return generalizations;
  }

 private:
  StoredRecords* records_;
  std::unordered_map<int64_t, size_t> positions_;
  std::vector<std::vector<int>> items_;
  std::vector<char> without_field_;
  std::vector<int> subset_;
};

bool ReadRules(Database* database, const char* path, StoredRecords* records) {
  RecordItems bodies(records);
  std::vector<int> heads;
  bool exists = false;
  if (!ForEachRow(database, path, kRuleRecordTables.read_records, &exists, [&](const Query& row) {
        bodies.AddRecord(row.Value(0));
        heads.push_back(bodies.Number(row, 1, records->rules.size()));
        records->rules.push_back(StoredRule{
            Text(row.Value(0)), 0, 0, 0, Text(row.Value(3)), Text(row.Value(4)), false, {}});
      }))
    return false;
  records->rule_table = exists;
  if (!exists) return true;
  if (!ForEachRow(database, path, kRuleRecordTables.read_items, &exists,
                  [&](const Query& row) { bodies.AddItem(row); }) ||
      !ItemTableFound(exists, path, kRuleRecordTables.records, kRuleRecordTables.items))
    return false;
  for (size_t i = 0; i < records->rules.size(); ++i) {
    StoredRule& rule = records->rules[i];
    rule.generalizations = bodies.Generalizations(i, heads[i]);
    rule.body = bodies.Set(i, -1);
    rule.head = records->tree.Add({heads[i]});
    rule.whole = bodies.Set(i, heads[i]);
    rule.without_field = bodies.WithoutField(i);
    records->tree.KeepExamples(rule.whole);
  }
  return true;
}

bool ReadItemsets(Database* database, const char* path, StoredRecords* records) {
  RecordItems sets(records);
  bool exists = false;
  if (!ForEachRow(database, path, kItemsetRecordTables.read_records, &exists,
                  [&](const Query& row) {
                    sets.AddRecord(row.Value(0));
                    records->itemsets.push_back(
                        StoredItemset{Text(row.Value(0)), 0, Text(row.Value(1)), false});
                  }))
    return false;
  records->itemset_table = exists;
  if (!exists) return true;
  if (!ForEachRow(database, path, kItemsetRecordTables.read_items, &exists,
                  [&](const Query& row) { sets.AddItem(row); }) ||
      !ItemTableFound(exists, path, kItemsetRecordTables.records, kItemsetRecordTables.items))
    return false;
  for (size_t i = 0; i < records->itemsets.size(); ++i) {
    records->itemsets[i].set = sets.Set(i, -1);
    records->itemsets[i].without_field = sets.WithoutField(i);
    records->tree.KeepExamples(records->itemsets[i].set);
  }
  return true;
}

}  // namespace

bool ReadStoredRecords(Database* database, const char* path, StoredRecords* records) {
  return ReadRules(database, path, records) && ReadItemsets(database, path, records);
}

}  // namespace vexmor
