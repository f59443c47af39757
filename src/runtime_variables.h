// SPDX-License-Identifier: MIT
// The variables the runtime starts with: the package list and architecture, when the command
// line leaves them open, and in a privileged run its home. The package list comes from the
// first of these that applies:
//
//   1. --default-packages=LIST on the command line (translate.h);
//   2. VESK_SCRIPT_DEFAULT_PACKAGES, when "VESK_DEFAULT_PACKAGES=<value>" fits 1099 characters;
//   3. a VESK_DEFAULT_PACKAGES already in the caller's environment;
//   4. the built-in legacy list, when VESK_SCRIPT_LEGACY is "yes";
//   5. none: the runtime chooses.
//
// VESK_ARCH=/<BUILD_ARCH> is added when the build names an architecture and the caller's
// environment has no VESK_ARCH, not even an empty one.
//
// A setuid, setgid or file-capability Veskrun (secure-execution mode) hands the launcher neither
// the caller's VESKHOME nor the caller's VESK_ARCH: VESKHOME names the built-in home it used,
// and VESK_ARCH is the build's own or absent.
#pragma once

#include <sys/auxv.h>

#include "launch_state.h"

// True in secure-execution mode, as the kernel says it: AT_SECURE in the auxiliary vector,
// set for a setuid, setgid or file-capability program (the flag the C library's secure_getenv
// reads). Asking makes no system call.
inline bool privileged_run()
{
    return getauxval(AT_SECURE) != 0;
}

// Writes nothing and never ends the run; a refused assignment leaves the environment as it was.
void apply_environment_defaults(launch_state& state);
