// Command c: merges a capture database's field catalogue into the mining
// database's Field_Type table, with the four Packet pseudo-fields.
#ifndef VEXMOR_CAPTURE_CREATE_SKELETON_H_
#define VEXMOR_CAPTURE_CREATE_SKELETON_H_

#include "base/command_args.h"

namespace vexmor {

// Merges the catalogue of args.InFile() into args.OutFile(); returns the
// exit status.
int CreateSkeleton(const CommandArgs& args);

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_CREATE_SKELETON_H_
