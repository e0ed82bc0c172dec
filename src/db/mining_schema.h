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
// For a second capture, and for inputs without a catalogue (d's
// transaction files), the copy made or added to.
constexpr char kAddCaptureCatalogueSql[] =
    "INSERT INTO tmpField_Type SELECT * FROM db2.Field_Type;";
constexpr char kCreateEmptyCatalogueCopySql[] =
    "CREATE TEMP TABLE tmpField_Type(id INTEGER PRIMARY KEY, Protocol, Field);";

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
    {"Change_Items", "Value"},
    {"Change_Rules", "Value"},
    {"Change_Rule_Elements", "Value"},
    {"Change_Transactions", "Trans_ID"},
    {"Change_Rule_Transactions", "Trans_ID"},
};

// The changes between two captures, as command d creates them, for each
// kind of record: every candidate with its counts and figures (Growth 'inf'
// when the baseline never holds it; Explained_By the ID of a candidate with
// a subset of its items and the same counts, or NULL), its items (a rule's
// body; its head is in its own row), the view that names their fields, and
// the first incident transactions that hold each. Every run of d replaces
// both kinds' tables, the kind it did not compare left empty.
struct ChangeTables {
  const char* records;  // the table names
  const char* items;
  const char* transactions;
  const char* create[6];  // the tables and indexes, run in order
  const char* create_view;
  // v's reads: every record in ID order (the columns of ChangeColumn, a
  // rule's head and confidences after them), one record's items and its
  // examples.
  const char* read_records;
  const char* read_items;
  const char* read_examples;
};

// The columns of a ChangeTables::read_records row.
enum ChangeColumn {
  kChangeId = 0,
  kChangeLabel,
  kChangeBaselineCount,
  kChangeIncidentCount,
  kChangeBaselineTransactions,
  kChangeIncidentTransactions,
  kChangeBaselineSupport,
  kChangeIncidentSupport,
  kChangeGrowth,
  kChangeExcess,
  kChangeQValue,
  kChangeExplainedBy,
  kChangeHead,  // rules only: the head's field id and value, both confidences
  kChangeHeadValue,
  kChangeBaselineConfidence,
  kChangeIncidentConfidence,
};

constexpr ChangeTables kSetChangeTables = {
    "Change_Sets",
    "Change_Items",
    "Change_Transactions",
    {"CREATE TABLE Change_Sets (ID, Baseline_Count, Baseline_Transactions, Incident_Count, "
     "Incident_Transactions, Baseline_Support, Incident_Support, Growth, Excess, P_Value, "
     "Q_Value, Label, Explained_By);",
     "CREATE TABLE Change_Items (Set_ID, Field, Value);",
     "CREATE TABLE Change_Transactions (Set_ID, Trans_ID);",
     "CREATE INDEX Change_Sets_ID ON Change_Sets (ID);",
     "CREATE INDEX Change_Items_ID ON Change_Items (Set_ID, Field, Value);",
     "CREATE INDEX Change_Transactions_ID ON Change_Transactions (Set_ID);"},
    "CREATE VIEW Change_Set_Items AS "
    "SELECT Change_Items.Set_ID AS Set_ID, Field_Type.Protocol AS Protocol, "
    "Field_Type.Field AS Field, Change_Items.Value AS Value "
    "FROM Change_Items LEFT JOIN Field_Type ON Field_Type.ID = Change_Items.Field;",
    "SELECT ID, Label, Baseline_Count, Incident_Count, Baseline_Transactions, "
    "Incident_Transactions, Baseline_Support, Incident_Support, Growth, Excess, Q_Value, "
    "Explained_By FROM Change_Sets;",
    "SELECT Field, Value FROM Change_Items WHERE Set_ID = %Q;",
    "SELECT Trans_ID FROM Change_Transactions WHERE Set_ID = %Q;",
};

constexpr ChangeTables kRuleChangeTables = {
    "Change_Rules",
    "Change_Rule_Elements",
    "Change_Rule_Transactions",
    {"CREATE TABLE Change_Rules (ID, Head, Value, Baseline_Count, Baseline_Body_Count, "
     "Baseline_Transactions, Incident_Count, Incident_Body_Count, Incident_Transactions, "
     "Baseline_Support, Incident_Support, Baseline_Confidence, Incident_Confidence, Growth, "
     "Excess, P_Value, Q_Value, Label, Explained_By);",
     "CREATE TABLE Change_Rule_Elements (Rule_ID, Field, Value);",
     "CREATE TABLE Change_Rule_Transactions (Rule_ID, Trans_ID);",
     "CREATE INDEX Change_Rules_ID ON Change_Rules (ID);",
     "CREATE INDEX Change_Rule_Elements_ID ON Change_Rule_Elements (Rule_ID, Field, Value);",
     "CREATE INDEX Change_Rule_Transactions_ID ON Change_Rule_Transactions (Rule_ID);"},
    "CREATE VIEW Change_Rule_Items AS "
    "SELECT Change_Rules.ID AS Rule_ID, 'head' AS Role, Field_Type.Protocol AS Protocol, "
    "Field_Type.Field AS Field, Change_Rules.Value AS Value "
    "FROM Change_Rules LEFT JOIN Field_Type ON Field_Type.ID = Change_Rules.Head "
    "UNION ALL "
    "SELECT Change_Rule_Elements.Rule_ID AS Rule_ID, 'body' AS Role, "
    "Field_Type.Protocol AS Protocol, Field_Type.Field AS Field, "
    "Change_Rule_Elements.Value AS Value "
    "FROM Change_Rule_Elements LEFT JOIN Field_Type "
    "ON Field_Type.ID = Change_Rule_Elements.Field;",
    "SELECT ID, Label, Baseline_Count, Incident_Count, Baseline_Transactions, "
    "Incident_Transactions, Baseline_Support, Incident_Support, Growth, Excess, Q_Value, "
    "Explained_By, Head, Value, Baseline_Confidence, Incident_Confidence FROM Change_Rules;",
    "SELECT Field, Value FROM Change_Rule_Elements WHERE Rule_ID = %Q;",
    "SELECT Trans_ID FROM Change_Rule_Transactions WHERE Rule_ID = %Q;",
};

}  // namespace vexmor

#endif  // VEXMOR_DB_MINING_SCHEMA_H_
