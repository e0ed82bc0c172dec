// The statements of command e, in one place: the export runs them and the
// benchmark's engine floor steps the very same texts. Their failures are
// reported here, naming the capture database.
#ifndef VEXMOR_CAPTURE_EXPORT_STATEMENTS_H_
#define VEXMOR_CAPTURE_EXPORT_STATEMENTS_H_

#include <cstdint>
#include <string>

namespace vexmor {

class Query;

// The transaction columns: 0 ID, 1 det (whole seconds, as the engine
// computes and formats it), 2 Bytes_Count, 3 Packets_Count.
#define VEXMOR_TRANSACTION_COLUMNS                                             \
  "ID, round((Last_Seen_S-First_Seen_s)+(Last_Seen_uS-First_Seen_us)/1000000)" \
  " as det, Bytes_Count, Packets_Count"

// The element rows with their catalogue names: 0 Trans_ID, 1 Protocol,
// 2 Field, 3 value. The outer join gives NULL names to a Type_ID that has
// no Field_Type row.
#define VEXMOR_ELEMENT_SELECT                                               \
  "SELECT Elements.Trans_ID as Trans_ID, Field_Type.Protocol as Protocol, " \
  "Field_Type.Field as Field, Elements.Value AS value FROM Elements LEFT "  \
  "JOIN Field_Type ON Field_type.ID = Elements.Type_ID"

// Every transaction in stored order.
constexpr char kTransactionSql[] = "SELECT " VEXMOR_TRANSACTION_COLUMNS " FROM transactions;";

// The first-packet time of every transaction in stored order, for d's
// windows: 0 First_Seen_s, 1 First_Seen_us.
constexpr char kFirstSeenSql[] = "SELECT First_Seen_s, First_Seen_us FROM transactions;";

// The transaction IDs alone, for finding an ID held by two rows.
constexpr char kTransactionIdSql[] = "SELECT ID FROM transactions;";

// Every element row in stored order.
constexpr char kElementSql[] = VEXMOR_ELEMENT_SELECT ";";

// The same rows without the join, for readers that look the names up
// themselves (element_rows.h): 0 Trans_ID, 1 Type_ID, 2 value.
constexpr char kElementTypeSql[] =
    "SELECT Elements.Trans_ID, Elements.Type_ID, Elements.Value FROM Elements;";

// What Elements is: a table's values are stored texts, which the join reads
// as the reader does; a view's may be computed numbers, which the join
// compares as numbers before they are written as text.
constexpr char kElementsKindSql[] =
    "SELECT type FROM sqlite_master WHERE lower(name) = 'elements';";

// The catalogue's columns, which say whether its ID is the rowid (the one
// column of the primary key, declared INTEGER), and its rows.
constexpr char kCatalogueColumnsSql[] = "PRAGMA table_info(Field_Type);";
constexpr char kCatalogueSql[] = "SELECT ID, Protocol, Field FROM Field_Type;";

// Runs one of the statements above on `query`; reports a failure, naming
// the capture database and `what` it reads, and returns false.
bool RunStatement(Query* query, const char* sql, const char* what, const char* capture);

// True, after reporting it with the lines written so far, when a step of a
// statement failed part-way: `error` is its message, empty when none did.
bool ReportReadFailure(const std::string& error, const char* capture, int64_t lines);

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_EXPORT_STATEMENTS_H_
