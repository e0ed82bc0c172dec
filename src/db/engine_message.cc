/*
 * Classifies engine errors by a case-sensitive search for fixed phrases in the message.
 */
#include "db/engine_message.h"

bool SaysAlreadyExists(const std::string& message) {
  return message.find("already exists") != std::string::npos;
}

bool SaysNoSuchTable(const std::string& message) {
  return message.find("no such table") != std::string::npos;
}
