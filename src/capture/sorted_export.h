// The way of command e for any layout: the element rows are copied into a
// temporary table indexed by owner and joined to the transactions, which
// are read in their stored order. A transaction's element rows keep their
// stored order, and an element row that names no transaction is left out
// (and counted). Several times the cost of the merge.
#ifndef VEXMOR_CAPTURE_INDEXED_EXPORT_H_
#define VEXMOR_CAPTURE_INDEXED_EXPORT_H_

#include "capture/capture_read.h"

namespace vexmor {

class Database;
class InterruptWatch;
class LineSink;

// Delivers every transaction's line to `sink`. The engine's temporary files
// go to the project's temporary directory and are gone when it closes them.
// REQUIRES: no statement of `database` is active.
ReadOutcome ExportIndexed(Database* database, LineSink* sink, const InterruptWatch& watch,
                          const char* capture, ReadCounts* run);

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_INDEXED_EXPORT_H_
