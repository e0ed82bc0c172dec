// Reads a transaction file (what command e writes, or any file in the
// classic miner's input format) into a TransactionBase.
#ifndef VEXMOR_FIND_TRANSACTION_FILE_H_
#define VEXMOR_FIND_TRANSACTION_FILE_H_

namespace vexmor {

class TransactionBase;

// Adds every line of the file at `path` (lines end at LF only; see
// TransactionBase::AddLine). Reports a failure naming the file and returns
// false; also false, unreported, when an interrupt stopped the reading.
bool ReadTransactionFile(const char* path, TransactionBase* base);

}  // namespace vexmor

#endif  // VEXMOR_FIND_TRANSACTION_FILE_H_
