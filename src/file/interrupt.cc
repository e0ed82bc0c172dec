/*
 * Signal handlers take no object, so the state sits at file level: the constructor resets it
 * before installing OnSignal, and Interrupted() reads the flag the handler sets.
 */
#include "file/interrupt.h"

#include <csignal>

#include "db/database.h"

namespace {

volatile sig_atomic_t interrupted = 0;
Database* volatile watched = nullptr;
struct sigaction previous_int;
struct sigaction previous_term;

void OnSignal(int) {
  interrupted = 1;
  Database* database = watched;
  if (database != nullptr) database->Interrupt();
}

}  // namespace

InterruptWatch::InterruptWatch(Database* database) {
  interrupted = 0;
  watched = database;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
}

InterruptWatch::~InterruptWatch() {
  // The handlers go back first, so OnSignal stays installed only while `watched` is still set.
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
  watched = nullptr;
}

bool InterruptWatch::Interrupted() const { return interrupted != 0; }
