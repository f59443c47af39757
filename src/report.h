// Everything Veskrun writes: usage, version, the failure line, the "setting" line and the
// launch trace. Output is written straight to the file descriptors, unbuffered, so nothing
// is left in a buffer when the exec replaces the process; write errors are ignored.
#pragma once

#include "launch_state.h"

void print_usage();
void print_version();
// Writes the fixed message to standard error and exits with status 1.
[[noreturn]] void fail(const char* message);
// "setting '<assignment>'" on standard error, for --default-packages= under --verbose.
void print_setting(const char* assignment);
// The launcher's command line on standard error, for reading, not for re-use as a command.
void trace_launch(const launch_state& state);
