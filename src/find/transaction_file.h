// Reads a transaction file (what command e writes, or any file in the
// classic miner's input format) into a TransactionBase.
#ifndef VEXMOR_FIND_TRANSACTION_FILE_H_
#define VEXMOR_FIND_TRANSACTION_FILE_H_

namespace vexmor {

class TransactionBase;

// Adds every line of the file at `path` (lines end at LF only; see
// TransactionBase::AddLine), read on `threads` (at least 1) threads; the
// items are numbered as one thread would number them. Reports a failure
// naming the file and returns false; also false, unreported, when an
// interrupt stopped the reading.
bool ReadTransactionFile(const char* path, unsigned threads, TransactionBase* base);

}  // namespace vexmor

#endif  // VEXMOR_FIND_TRANSACTION_FILE_H_
