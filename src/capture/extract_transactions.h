// Command e: writes every transaction of a capture database, with its
// Packet figures and element values, as one line of an apriori input file.
#ifndef VEXMOR_CAPTURE_EXTRACT_TRANSACTIONS_H_
#define VEXMOR_CAPTURE_EXTRACT_TRANSACTIONS_H_

#include "driver/command.h"

#endif  // VEXMOR_CAPTURE_EXTRACT_TRANSACTIONS_H_
