// The fast way of command e: the transaction and element statements merged
// in one pass, for captures that store each transaction's element rows near
// the transaction's place (grouped, or mixed over concurrent transactions).
#ifndef VEXMOR_CAPTURE_MERGED_EXPORT_H_
#define VEXMOR_CAPTURE_MERGED_EXPORT_H_

#include "capture/capture_read.h"

namespace vexmor {

class Database;
class ElementRows;
class InterruptWatch;
class LateRows;
class LineSink;
class Query;

// The merge's two passes over the capture. The first delivers every line
// with the element rows stored near its transaction's place and collects
// the rows that come after it as late rows; the second, run when those
// cannot be inserted into the delivered lines, reads the element rows up to
// the first late one again and adds the late rows to the ends of their
// lines.
enum class MergePass { kFirst, kSecond };

// Delivers the lines of `transactions` (the transaction statement) with the
// element rows of `elements` (the element statement), both executed on
// `database` and on their first row, to `sink`. kNotGrouped when the
// layout defeats the merge; the sink then holds incomplete lines, which the
// caller takes back. kLate, on the first pass only, when element rows come
// after their transaction's place: every line is delivered without them and
// `late` holds them; the caller inserts them into their lines, or takes
// back the lines and runs the second pass with the same `late` (both
// statements executed afresh), which places them. kStopped, reported, when
// a transaction ID is held by more than one transaction row (`capture`
// names the database in messages).
// REQUIRES: on the second pass, `late` as the first pass's kLate left it.
ReadOutcome ExportMerged(Database* database, Query* transactions, ElementRows* elements,
                         LineSink* sink, const InterruptWatch& watch, const char* capture,
                         MergePass pass, LateRows* late, ReadCounts* run);

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_MERGED_EXPORT_H_
