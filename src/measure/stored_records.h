// The rules and itemsets that command s stored in the mining database, each
// read as the sets it needs counted, added to one tree: a rule needs its
// body, its head alone and the two together, and for its improvement each
// proper subset of its body alone and with the head; an itemset its whole
// set.
#ifndef VEXMOR_MEASURE_STORED_RECORDS_H_
#define VEXMOR_MEASURE_STORED_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "measure/item_numbers.h"
#include "measure/itemset_tree.h"

namespace vexmor {

class Database;

// A rule with the same head and a proper subset of the body (the empty one
// included): its body's set and that set with the head.
struct Generalization {
  ItemsetTree::Node body;
  ItemsetTree::Node whole;
};

// Bodies of up to this many items have every proper subset counted (2^k - 1
// generalizations, two sets each); a longer body's improvement is left
// NULL, since its subsets would outgrow the tree of every other record.
constexpr size_t kMaxImprovementBody = 10;

struct StoredRule {
  std::string id;  // Rules.ID, as stored
  ItemsetTree::Node body;
  ItemsetTree::Node head;
  ItemsetTree::Node whole;
  std::string support;  // the figures as s stored them
  std::string confidence;
  bool without_field;  // holds an item stored with field id 0
  // Every generalization of the rule; empty for an empty body or one of
  // more than kMaxImprovementBody items.
  std::vector<Generalization> generalizations;
};

struct StoredItemset {
  std::string id;  // Itemsets.ID, as stored
  ItemsetTree::Node set;
  std::string support;
  bool without_field;  // holds an item stored with field id 0
};

struct StoredRecords {
  ItemNumbers numbers;
  ItemsetTree tree;  // every set of every record; not yet sealed
  std::vector<StoredRule> rules;
  std::vector<StoredItemset> itemsets;
  int64_t items_without_field = 0;  // stored with field id 0: never present
  bool rule_table = false;          // the Rules table exists, with rows or not
  bool itemset_table = false;       // the Itemsets table exists
};

// Reads the rules (Rules with Elements) and the itemsets (Itemsets with
// Items) of the open mining database at `path`; a kind whose record table
// is missing has no records, and one without its item table is refused.
// Item rows are matched to their record by number; one that names no
// record is left out. Reports a failure, naming the file, and returns
// false.
bool ReadStoredRecords(Database* database, const char* path, StoredRecords* records);

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_STORED_RECORDS_H_
