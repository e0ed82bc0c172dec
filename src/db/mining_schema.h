// The mining database's schema, in one place: every table, index and view
// that commands c, s and m create in it, and the statements that read them
// back. Command c makes the catalogue, s the records of each kind (rules,
// itemsets) with their item tables and views, m the measures of each kind.
// The reads of command v, each kind as the page shows it, are in
// record_kind.h.
#ifndef VEXMOR_DB_MINING_SCHEMA_H_
#define VEXMOR_DB_MINING_SCHEMA_H_

namespace vexmor {

// The catalogue, as command c creates it, its index, and the statement that
// reads it whole; its columns come back in the order created.
constexpr char kCreateFieldTypeSql[] =
    "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY,Protocol, Field);";
constexpr char kCreateFieldTypeIndexSql[] = "CREATE INDEX i1ft ON Field_Type (ID,Protocol,Field);";
constexpr char kReadFieldTypeSql[] = "SELECT * FROM Field_Type;";
enum FieldTypeColumn {
  kFieldTypeId = 0,
  kFieldTypeProtocol = 1,
  kFieldTypeField = 2,
  kFieldTypeColumns = 3,
};

// Command c's merge of a capture's catalogue into the mining database's,
// in the order run (see create_skeleton.cc): the capture attached as db2
// (its path an argument of the engine's formatter), its catalogue copied
// into the connection's temporary schema and the capture detached, the
// Packet pseudo-fields added to the copy (the protocol and the field's name
// taken by the two "%s"), the rows the catalogue lacks added to it, the
// copy dropped.
constexpr char kAttachCaptureSql[] = "ATTACH DATABASE '%q' AS db2;";
constexpr char kCopyCaptureCatalogueSql[] =
    "CREATE TEMP TABLE tmpField_Type AS SELECT * FROM db2.Field_Type;";
constexpr char kDetachCaptureSql[] = "DETACH db2;";
constexpr char kAddPacketFieldSql[] = "INSERT INTO tmpField_Type VALUES(NULL,\"%s\",\"%s\");";
constexpr char kMergeCatalogueSql[] =
    "INSERT INTO Field_Type SELECT NULL AS Id, Protocol, Field FROM (SELECT "
    "Protocol, Field FROM tmpField_Type EXCEPT SELECT Protocol, Field FROM "
    "Field_Type);";
constexpr char kDropCatalogueCopySql[] = "DROP TABLE tmpField_Type;";

// The views that read the stored rules and itemsets as text: one row per
// item, with the catalogue's names in place of the field id. Command s
// creates them with its tables; command m creates them when they are
// missing. An item whose field id has no catalogue row shows NULL names.
// The engine names a compound select's columns after its last select, so
// each select names them, and it refuses a view over a missing table, so
// the catalogue must exist first.
constexpr char kCreateRuleItemsView[] =
    "CREATE VIEW Rule_Items AS "
    "SELECT Rules.ID AS Rule_ID, 'head' AS Role, Field_Type.Protocol AS Protocol, "
    "Field_Type.Field AS Field, Rules.Value AS Value "
    "FROM Rules LEFT JOIN Field_Type ON Field_Type.ID = Rules.Head "
    "UNION ALL "
    "SELECT Elements.Rule_ID AS Rule_ID, 'body' AS Role, Field_Type.Protocol AS Protocol, "
    "Field_Type.Field AS Field, Elements.Value AS Value "
    "FROM Elements LEFT JOIN Field_Type ON Field_Type.ID = Elements.Field;";

constexpr char kCreateItemsetItemsView[] =
    "CREATE VIEW Itemset_Items AS "
    "SELECT Items.Itemset_ID AS Itemset_ID, Field_Type.Protocol AS Protocol, "
    "Field_Type.Field AS Field, Items.Value AS Value "
    "FROM Items LEFT JOIN Field_Type ON Field_Type.ID = Items.Field;";

// The stored records of one kind, as command s creates them and command m
// reads them: a record table whose ID column numbers the records, and an
// item table of (record number, field id, value).
struct RecordTables {
  const char* records;  // the table names
  const char* items;
  const char* create_items;  // CREATE TABLE statements, run in order
  const char* create_records;
  const char* create_indexes[2];  // run in order
  const char* create_view;
  const char* read_records;   // ID first; m reads the figures after it
  const char* read_items;     // record number, field id, value
  const char* count_records;  // one row: how many records the table holds
  // One row when the table has any, then its highest ID: s numbers the
  // records it adds after it. The engine's max() leaks its context on an
  // empty table, so it is asked only of one that has rows.
  const char* read_any_id;
  const char* read_highest_id;
};

// A rule has a head item besides its body: stored in the rule's own row.
constexpr RecordTables kRuleRecordTables = {
    "Rules",
    "Elements",
    "CREATE TABLE Elements (Rule_ID, Field, Value);",
    "CREATE TABLE Rules (ID, Head, Value, Support, Confidence, Elements);",
    {"CREATE INDEX i1r ON Rules (ID,Head,Elements, Value);",
     "CREATE INDEX i1c ON Elements (Rule_ID,Field,Value);"},
    kCreateRuleItemsView,
    "SELECT ID, Head, Value, Support, Confidence FROM Rules;",
    "SELECT Rule_ID, Field, Value FROM Elements;",
    "SELECT count(*) FROM Rules;",
    "SELECT ID FROM Rules LIMIT 1;",
    "SELECT max(ID) FROM Rules;",
};

// An itemset has one figure, its support, and no confidence.
constexpr RecordTables kItemsetRecordTables = {
    "Itemsets",
    "Items",
    "CREATE TABLE Items (Itemset_ID, Field, Value);",
    "CREATE TABLE Itemsets (ID, Support, Elements);",
    {"CREATE INDEX i1s ON Itemsets (ID, Elements);",
     "CREATE INDEX i1i ON Items (Itemset_ID, Field, Value);"},
    kCreateItemsetItemsView,
    "SELECT ID, Support FROM Itemsets;",
    "SELECT Itemset_ID, Field, Value FROM Items;",
    "SELECT count(*) FROM Itemsets;",
    "SELECT ID FROM Itemsets LIMIT 1;",
    "SELECT max(ID) FROM Itemsets;",
};

// The measures of one kind of record, as command m creates them: one row
// per record, and its examples (the IDs of transactions that hold it).
// Replaced whole by every run of m; dropped by s when it adds records of
// the kind, since the new records have none yet.
struct MeasureTables {
  const char* measures;  // the table names
  const char* transactions;
  const char* create_measures;
  const char* create_transactions;
  const char* create_indexes[2];
};

constexpr MeasureTables kRuleMeasureTables = {
    "Rule_Measures",
    "Rule_Transactions",
    "CREATE TABLE Rule_Measures (Rule_ID, Transactions, Body_Count, Head_Count, "
    "Rule_Count, Support, Body_Support, Confidence, Lift, Leverage, Conviction, Improvement, "
    "Agrees);",
    "CREATE TABLE Rule_Transactions (Rule_ID, Trans_ID);",
    {"CREATE INDEX Rule_Measures_ID ON Rule_Measures (Rule_ID);",
     "CREATE INDEX Rule_Transactions_ID ON Rule_Transactions (Rule_ID);"},
};

constexpr MeasureTables kItemsetMeasureTables = {
    "Itemset_Measures",
    "Itemset_Transactions",
    "CREATE TABLE Itemset_Measures (Itemset_ID, Transactions, Set_Count, Support, Agrees);",
    "CREATE TABLE Itemset_Transactions (Itemset_ID, Trans_ID);",
    {"CREATE INDEX Itemset_Measures_ID ON Itemset_Measures (Itemset_ID);",
     "CREATE INDEX Itemset_Transactions_ID ON Itemset_Transactions (Itemset_ID);"},
};

// The columns that hold texts whatever they look like, in the mining
// database and in the capture whose catalogue c reads: the catalogue's
// names, the items' values and the transaction IDs (a value "07" or a
// transaction "1e5" is not a number). Command x keeps them texts.
struct TextColumn {
  const char* table;
  const char* column;
};
constexpr TextColumn kTextColumns[] = {
    {"Field_Type", "Protocol"},
    {"Field_Type", "Field"},
    {"Rules", "Value"},
    {"Elements", "Value"},
    {"Items", "Value"},
    {"Elements", "Trans_ID"},
    {"Rule_Transactions", "Trans_ID"},
    {"Itemset_Transactions", "Trans_ID"},
};

}  // namespace vexmor

#endif  // VEXMOR_DB_MINING_SCHEMA_H_
