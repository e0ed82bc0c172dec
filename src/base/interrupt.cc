#include "base/interrupt.h"

#include <csignal>

namespace {

volatile sig_atomic_t interrupted = 0;
struct sigaction previous_int;
struct sigaction previous_term;

// Only raises the flag: nothing else is safe inside a signal handler.
void OnSignal(int) { interrupted = 1; }

}  // namespace

InterruptWatch::InterruptWatch() {
  interrupted = 0;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
}

InterruptWatch::~InterruptWatch() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
}

bool InterruptWatch::Interrupted() const { return InterruptRequested(); }

bool InterruptRequested() { return interrupted != 0; }
