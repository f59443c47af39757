// SPDX-License-Identifier: MIT
// Turning the caller's arguments into the rest of the launcher's command line:
//
//   launcher --no-echo --no-restore [options...] (--file=FILE | -e EXPR [-e EXPR...]) [--args ARGS...]
//
// Options that begin with two dashes are passed on until the script file or the first -e,
// except the front-end's own --verbose and --default-packages=LIST. Everything after the
// script file or the expressions goes to the script behind "--args".
#pragma once

#include "launch_state.h"

// Fills state.launch_vector from entry 3 and ends it with a null entry. May set
// state.verbose and state.packages_set, and puts the package list into the environment for
// every --default-packages= it meets. Returns null, or the message to fail with; the first
// offending argument decides it, and what earlier arguments did stays done.
const char* translate_arguments(launch_state& state);
