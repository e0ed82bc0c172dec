#include "driver/dispatch.h"

int main(int argc, char** argv) { return RunCommandLine(argc, argv); }
