// Command d: what changed between a baseline and an incident (two captures,
// two transaction files, or two windows of one capture): every set that
// reaches the support on either side, counted exactly on both, tested, and
// stored in the mining database with its label; the top changes printed.
#ifndef VEXMOR_CHANGE_COMPARE_CAPTURES_H_
#define VEXMOR_CHANGE_COMPARE_CAPTURES_H_

#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// Compares the two inputs (baseline, incident) into the mining database
// (the output, the run's mining update), as the format and options say.
Status CompareCaptures(CommandRun* run);

}  // namespace vexmor

#endif  // VEXMOR_CHANGE_COMPARE_CAPTURES_H_
