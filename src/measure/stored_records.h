// The rules and itemsets that command s stored in the mining database, each
// read as the sets it needs counted, added to one tree: a rule needs its
// body, its head alone and the two together; an itemset its whole set.
#ifndef VEXMOR_MEASURE_STORED_RECORDS_H_
#define VEXMOR_MEASURE_STORED_RECORDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "measure/item_numbers.h"
#include "measure/itemset_tree.h"

namespace vexmor {

class Database;

struct StoredRule {
  std::string id;  // Rules.ID, as stored
  ItemsetTree::Node body;
  ItemsetTree::Node head;
  ItemsetTree::Node whole;
  std::string support;  // the figures as s stored them
  std::string confidence;
  bool without_field;  // holds an item stored with field id 0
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
