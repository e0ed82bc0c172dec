// Command c: merges a capture database's field catalogue into the mining
// database's Field_Type table, with the four Packet pseudo-fields.
#ifndef VEXMOR_CAPTURE_CREATE_SKELETON_H_
#define VEXMOR_CAPTURE_CREATE_SKELETON_H_

#include "driver/command.h"

#endif  // VEXMOR_CAPTURE_CREATE_SKELETON_H_
