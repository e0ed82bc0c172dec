// The way of command e for any layout that the merge cannot follow: the
// element rows sorted by owner and the transaction IDs by ID, each in a
// spill file, joined as two sorted streams into the items of each line;
// those sorted by line and merged with the transactions read in stored
// order. Owners match transaction IDs as text, byte for byte; a
// transaction's element rows keep their stored order, and an element row
// that names no transaction is left out (and counted). The memory is that
// of the sorts' buffers, however many rows there are, and a line's items go
// to the sink in runs of bounded size, however many it has.
#ifndef VEXMOR_CAPTURE_SORTED_EXPORT_H_
#define VEXMOR_CAPTURE_SORTED_EXPORT_H_

#include "capture/capture_read.h"

namespace vexmor {

class Database;
class ElementRows;
class InterruptWatch;
class LineSink;

// Delivers every transaction's line to `sink`; the spill files go to the
// temporary directory. `elements` must be executed on `database`, on its
// first row, and be its one active statement; `capture` names the database
// in messages.
ReadOutcome ExportSorted(Database* database, ElementRows* elements, LineSink* sink,
                         const InterruptWatch& watch, const char* capture, ReadCounts* run);

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_SORTED_EXPORT_H_
