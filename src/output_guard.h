// SPDX-License-Identifier: MIT
// The guard every write to the caller's streams is made under: output never decides how a run
// ends, and the launcher starts with the signal state a direct start would have (how: the .cpp).
#pragma once

// Before a write, or a text written in several: phases 1 and 2.
void guard_output();
// After it, with the errno the write failed with, or 0: phases 4 and 5.
void release_output(int error);
