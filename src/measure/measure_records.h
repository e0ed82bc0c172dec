// Command m: measures every rule and itemset stored in a mining database
// against the capture it was mined from: exact counts in one pass over the
// capture, the figures computed from them, and the first transactions that
// hold each record.
#ifndef VEXMOR_MEASURE_MEASURE_RECORDS_H_
#define VEXMOR_MEASURE_MEASURE_RECORDS_H_

#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// Measures the records of the mining database (the output, the run's mining
// update) in the capture (the input), keeping the parameter's number of
// examples of each (10 when absent). The mining database changes whole or
// not at all.
Status MeasureRecords(CommandRun* run);

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_MEASURE_RECORDS_H_
