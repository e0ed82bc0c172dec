// Command e: writes every transaction of a capture database, with its
// Packet figures and element values, as one line of an apriori input file.
#ifndef VEXMOR_CAPTURE_EXTRACT_TRANSACTIONS_H_
#define VEXMOR_CAPTURE_EXTRACT_TRANSACTIONS_H_

#include "base/command_args.h"

namespace vexmor {

// Appends the transactions of args.InFile() to the file args.OutFile();
// returns the exit status.
int ExtractTransactions(const CommandArgs& args);

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_EXTRACT_TRANSACTIONS_H_
