// The reads of the mining database that command v runs, each kind of record
// (rules, itemsets) as the page shows it: every record with its figures,
// from command m's measures when there are some, else from the figures
// command s stored, and then for each record in the page's table its items
// and examples.
#ifndef VEXMOR_DB_RECORD_KIND_H_
#define VEXMOR_DB_RECORD_KIND_H_

#include <array>

#include "db/mining_schema.h"

namespace vexmor {

constexpr int kMaxFigures = 8;

// A figure column of a record query, and the page's label of it. An
// optional one (a column that later releases add to the measures) is shown
// only when the table has it.
struct FigureColumn {
  const char* column;
  const char* label;
  bool optional;
};

// One way to read a kind's records: one row per record, its id and its
// figures, the plot's axes and the table's default order named by column.
struct RecordSource {
  const char* select;
  const char* id_column;
  std::array<FigureColumn, kMaxFigures> figures;  // ends at a null column
  const char* plot_x;
  const char* plot_y;
  const char* plot_colour;  // null: the plot colours by how many records a bin holds
  const char* rank;         // the figure that picks the top records
};

// The column of a measures query that holds the transactions measured.
constexpr char kTransactionsColumn[] = "Transactions";

struct RecordKind {
  const char* name;       // the key of the page's data, "rules" or "itemsets"
  const char* count;      // one row: the records the kind's table holds
  RecordSource measured;  // command m's figures
  RecordSource stored;    // the figures command s stored
  // The statements of one record, its ID taken by "%Q": the head item
  // (field id, value; null for itemsets), the body's items (field id,
  // value) and its examples (transaction ID), at most "%d" of them.
  const char* head_select;
  const char* items_select;
  const char* examples_select;
};

constexpr RecordKind kRuleKind = {
    "rules",
    kRuleRecordTables.count_records,
    {"SELECT * FROM Rule_Measures;",
     "Rule_ID",
     {{{"Support", "Support (%)", false},
       {"Confidence", "Confidence (%)", false},
       {"Lift", "Lift", false},
       {"Leverage", "Leverage", false},
       {"Conviction", "Conviction", false},
       {"Improvement", "Improvement", true},
       {"Agrees", "Agrees", false}}},
     "Support",
     "Confidence",
     "Lift",
     "Lift"},
    {"SELECT ID, Support, Confidence FROM Rules;",
     "ID",
     {{{"Support", "Stored support (%)", false}, {"Confidence", "Stored confidence (%)", false}}},
     "Support",
     "Confidence",
     nullptr,
     "Support"},
    "SELECT Head, Value FROM Rules WHERE ID = %Q;",
    "SELECT Field, Value FROM Elements WHERE Rule_ID = %Q;",
    "SELECT Trans_ID FROM Rule_Transactions WHERE Rule_ID = %Q LIMIT %d;",
};

constexpr RecordKind kItemsetKind = {
    "itemsets",
    kItemsetRecordTables.count_records,
    {"SELECT m.Itemset_ID AS Itemset_ID, m.Transactions AS Transactions, "
     "m.Support AS Support, i.Elements AS Items, m.Agrees AS Agrees "
     "FROM Itemset_Measures m, Itemsets i WHERE i.ID = m.Itemset_ID;",
     "Itemset_ID",
     {{{"Support", "Support (%)", false}, {"Items", "Items", false}, {"Agrees", "Agrees", false}}},
     "Support",
     "Items",
     nullptr,
     "Support"},
    {"SELECT ID, Support, Elements AS Items FROM Itemsets;",
     "ID",
     {{{"Support", "Stored support (%)", false}, {"Items", "Items", false}}},
     "Support",
     "Items",
     nullptr,
     "Support"},
    nullptr,
    "SELECT Field, Value FROM Items WHERE Itemset_ID = %Q;",
    "SELECT Trans_ID FROM Itemset_Transactions WHERE Itemset_ID = %Q LIMIT %d;",
};

}  // namespace vexmor

#endif  // VEXMOR_DB_RECORD_KIND_H_
