// SPDX-License-Identifier: MIT
// Splitting a combined first argument. A #! line hands its interpreter everything after the
// interpreter's name as one argument, so "--vanilla --verbose" arrives as a single word:
//
//   before:  argv = { "Veskrun", "--vanilla --verbose", "script", "x", null }
//   after:   argv = { "Veskrun", "--vanilla", "--verbose", "script", "x", null }
//
// Only a first argument that begins with two dashes and holds two or more words is split;
// words are separated by blanks and tabs alone.
#pragma once

#include "launch_state.h"

// Replaces state.argc and state.argv when the first argument qualifies. The words point into
// a private copy of that argument; the caller's strings are never written to, and the later
// arguments are shared, not copied. Needs state.argc >= 2. Returns null, or the message to
// fail with when memory runs out.
const char* split_first_argument(launch_state& state);
