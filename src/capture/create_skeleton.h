// Command c: merges a capture database's field catalogue into the mining
// database's Field_Type table, with the four Packet pseudo-fields.
#ifndef VEXMOR_CAPTURE_CREATE_SKELETON_H_
#define VEXMOR_CAPTURE_CREATE_SKELETON_H_

#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// Merges the catalogue of the capture database (the input) into the mining
// database (the output, the run's mining update).
Status CreateSkeleton(CommandRun* run);

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_CREATE_SKELETON_H_
