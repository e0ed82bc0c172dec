// Command m: measures every rule and itemset stored in a mining database
// against the capture it was mined from: exact counts in one pass over the
// capture, the figures computed from them, and the first transactions that
// hold each record.
#ifndef VEXMOR_MEASURE_MEASURE_RECORDS_H_
#define VEXMOR_MEASURE_MEASURE_RECORDS_H_

#include "base/command_args.h"

namespace vexmor {

// Measures the records of the mining database args.OutFile() in the capture
// args.InFile(), keeping args.Parameter() examples of each (10 when absent);
// returns the exit status. The mining database changes whole or not at all.
int MeasureRecords(const CommandArgs& args);

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_MEASURE_RECORDS_H_
