// The capture database's schema, in one place: the three tables that
// command p creates and extends, and that c, e and m read (their reads live
// with them, in src/capture). A transaction is one flow; its element rows
// name a catalogue row by Type_ID and hold one value each.
#ifndef VEXMOR_DB_CAPTURE_SCHEMA_H_
#define VEXMOR_DB_CAPTURE_SCHEMA_H_

namespace vexmor {

constexpr char kCaptureTransactionsTable[] = "transactions";
constexpr char kCaptureElementsTable[] = "Elements";
constexpr char kCaptureCatalogueTable[] = "Field_Type";

// Created in this order in a new capture; COPY fills the first two with
// every column, in the order declared here.
constexpr const char* kCreateCaptureSql[] = {
    "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);",
    ("CREATE TABLE transactions(ID INTEGER PRIMARY KEY, First_Seen_s, First_Seen_us, "
     "Last_Seen_S, Last_Seen_uS, Bytes_Count, Packets_Count);"),
    "CREATE TABLE Elements(Trans_ID, Type_ID, Value);",
};

// Which of the three tables a database holds: 0 rows to 3, each its name in
// lower case.
constexpr char kCaptureTablesSql[] =
    "SELECT lower(name) FROM sqlite_master WHERE type = 'table' AND lower(name) IN "
    "('transactions', 'elements', 'field_type');";

// The catalogue as a capture holds it: 0 ID, 1 Protocol, 2 Field.
constexpr char kCaptureCatalogueSql[] = "SELECT ID, Protocol, Field FROM Field_Type;";

// The highest ID in use in each table (NULL when empty): new flows and new
// catalogue rows are numbered after them.
constexpr char kLastTransactionIdSql[] = "SELECT max(ID) FROM transactions;";
constexpr char kLastFieldIdSql[] = "SELECT max(ID) FROM Field_Type;";

// A catalogue row added with its ID; takes the ID in decimal, then Protocol
// and Field through the engine's %q (its formatter has no 64-bit integers).
constexpr char kInsertFieldSql[] = "INSERT INTO Field_Type VALUES(%s, '%q', '%q');";

}  // namespace vexmor

#endif  // VEXMOR_DB_CAPTURE_SCHEMA_H_
