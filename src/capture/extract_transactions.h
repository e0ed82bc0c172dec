// Command e: writes every transaction of a capture database, with its
// Packet figures and element values, as one line of an apriori input file.
#ifndef VEXMOR_CAPTURE_EXTRACT_TRANSACTIONS_H_
#define VEXMOR_CAPTURE_EXTRACT_TRANSACTIONS_H_

#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// Appends the transactions of the capture database (the input) to the
// transaction file (the output, the run's appended file).
Status ExtractTransactions(CommandRun* run);

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_EXTRACT_TRANSACTIONS_H_
