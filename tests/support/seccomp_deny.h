// SPDX-License-Identifier: MIT
// A system-call filter as container runtimes install them: the named calls fail with an error
// of the filter's choosing, every other call runs. Installed in a child between fork and exec
// (only system calls, so async-signal-safe), it holds for the program the child execs and for
// everything that program starts.
#pragma once

#include <cerrno>
#include <cstddef>

// Installs a filter under which each of calls[0 .. count) (numbers of this program's own
// architecture, SYS_...) fails with `error` and does nothing; a call made under another
// architecture's numbers passes. Sets no_new_privs first, as an unprivileged process must.
// False, with errno set, when the kernel refuses either step; at most 32 calls.
bool deny_system_calls(const long* calls, std::size_t count, int error = EPERM);
