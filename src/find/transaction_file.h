// Reads a transaction file (what command e writes, or any file in the
// classic miner's input format) into a TransactionBase.
#ifndef VEXMOR_FIND_TRANSACTION_FILE_H_
#define VEXMOR_FIND_TRANSACTION_FILE_H_

#include "base/status.h"

namespace vexmor {

class TransactionBase;

// Adds every line of the file at `path` (lines end at LF only; see
// TransactionBase::AddLines), read on `threads` (at least 1) threads; the
// items are numbered as one thread would number them. A failure names the
// file; Interrupted when an interrupt stopped the reading.
Status ReadTransactionFile(const char* path, unsigned threads, TransactionBase* base);

}  // namespace vexmor

#endif  // VEXMOR_FIND_TRANSACTION_FILE_H_
