// SPDX-License-Identifier: MIT
// Everything Veskrun writes: the texts of messages.h, the "setting" line, the launch trace and
// the exec's failure, each written out before the call returns, so nothing is left in a buffer
// when the exec replaces the process. Write errors are ignored: they never change how the run
// ends, nor the signal state the launcher starts with.
#pragma once

#include "launch_state.h"

void print_usage();
void print_version();
// Writes the fixed message to standard error and exits with status 1.
[[noreturn]] void fail(const char* message);
// "setting '<assignment>'" on standard error, for a package option of a traced launch.
void print_setting(const char* assignment);
// The launcher's command line on standard error, for reading, not for re-use as a command.
void trace_launch(const launch_state& state);
// "Veskrun execution error: <the system's text for error>" on standard error, in one write;
// error is the exec's errno, saved before anything else ran.
void report_exec_failure(int error);
