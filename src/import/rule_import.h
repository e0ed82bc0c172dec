// Association rules: "<head> <- <body item>... (<support>, <confidence>)".
#ifndef VEXMOR_IMPORT_RULE_IMPORT_H_
#define VEXMOR_IMPORT_RULE_IMPORT_H_

#include "base/command_args.h"

// Loads the rules of args.InFile() into the tables Rules and Elements of the
// mining database args.OutFile(); returns the exit status.
int ImportRules(const CommandArgs& args);

#endif  // VEXMOR_IMPORT_RULE_IMPORT_H_
