// The fast way of command e: the transaction and element statements merged
// in one pass, for captures that store each transaction's element rows near
// the transaction's place (grouped, or mixed over concurrent transactions).
#ifndef VEXMOR_CAPTURE_MERGED_EXPORT_H_
#define VEXMOR_CAPTURE_MERGED_EXPORT_H_

#include "capture/export_run.h"

class InterruptWatch;
class OutputFile;
class Query;

// Writes the lines of `transactions` (the transaction statement) with the
// element rows of `elements` (the element statement), both executed and on
// their first row. kNotGrouped when the layout defeats the merge; a regular
// file then holds incomplete lines, which the caller takes back. Lines
// written can be taken back only from a regular file: for any other output
// (a pipe, a device) the layout is checked first by a merge that writes
// nothing, and both statements run again for the merge that writes.
Outcome ExportMerged(Query* transactions, Query* elements, OutputFile* output,
                     const InterruptWatch& watch, const char* capture, ExportRun* run);

#endif  // VEXMOR_CAPTURE_MERGED_EXPORT_H_
