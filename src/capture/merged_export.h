// The fast way of command e: the transaction and element statements merged
// in one pass, for captures that store each transaction's element rows near
// the transaction's place (grouped, or mixed over concurrent transactions).
#ifndef VEXMOR_CAPTURE_MERGED_EXPORT_H_
#define VEXMOR_CAPTURE_MERGED_EXPORT_H_

#include "capture/export_run.h"

class InterruptWatch;
class LineSink;
class Query;

// Delivers the lines of `transactions` (the transaction statement) with the
// element rows of `elements` (the element statement), both executed and on
// their first row, to `sink`. kNotGrouped when the layout defeats the
// merge; the sink then holds incomplete lines, which the caller takes back.
Outcome ExportMerged(Query* transactions, Query* elements, LineSink* sink,
                     const InterruptWatch& watch, ExportRun* run);

#endif  // VEXMOR_CAPTURE_MERGED_EXPORT_H_
