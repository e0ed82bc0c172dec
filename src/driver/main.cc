#include "base/interrupt.h"
#include "driver/dispatch.h"

int main(int argc, char** argv) {
  IgnoreWriteSignals();
  return RunCommandLine(argc, argv);
}
