// SPDX-License-Identifier: MIT
// A system-call filter as container runtimes install them: the named calls fail with an error
// of the filter's choosing, every other call runs. Installed in a child between fork and exec
// (only system calls, so async-signal-safe), it holds for the program the child execs and for
// everything that program starts.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

// The calls the tables refuse, by name: the program under test may make them under another
// architecture's numbers than this program's (an i386 Veskrun driven by x86-64 test programs).
// The numbers are those of the interface the program's calls reach: this program's own, natively
// and under qemu-user (the emulator makes the host's calls, which meet the filter this program
// installs), and i386's for an i386 program that an x86-64 kernel runs natively.
enum class kernel_call {
    rt_sigprocmask,
    rt_sigpending,
    rt_sigtimedwait,
    rt_sigtimedwait_time64,
    rt_tgsigqueueinfo,
    ppoll,
    ppoll_time64,
};

// The architecture, as a filter sees it, and the numbers of some calls under it.
struct call_filter {
    unsigned arch = 0;
    std::vector<long> numbers = {};
};

// The target's architecture and its numbers for `calls`; a call the target does not have (the
// 64-bit time calls of a 64-bit architecture) is left out. Made before the fork.
call_filter target_calls(const std::vector<kernel_call>& calls);
// Whether the target has 64-bit time calls beside the old ones: a 32-bit architecture. Under
// qemu-user, the host's calls, which are the ones a filter meets there.
bool target_has_time64_calls();
// Why no filter can be made here (this program knows no filter architecture for the processor
// it was built for), or empty.
std::string call_filter_unavailable();

// Installs a filter under which each of the filter's calls fails with `error` and does nothing;
// a call made under another architecture passes. Sets no_new_privs first, as an unprivileged
// process must. False, with errno set, when the kernel refuses either step; at most 32 calls.
bool deny_system_calls(const call_filter& calls, int error = EPERM);
