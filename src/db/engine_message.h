// What an engine error message says, for the failures that the commands
// expect and treat as harmless.
#ifndef VEXMOR_DB_ENGINE_MESSAGE_H_
#define VEXMOR_DB_ENGINE_MESSAGE_H_

#include <string>

// A CREATE TABLE or CREATE INDEX failed because the table or index is
// already there: the case of every merge or import after the first.
bool SaysAlreadyExists(const std::string& message);

// A statement named a table that the database does not have.
bool SaysNoSuchTable(const std::string& message);

#endif  // VEXMOR_DB_ENGINE_MESSAGE_H_
