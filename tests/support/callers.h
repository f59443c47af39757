// SPDX-License-Identifier: MIT
// The state a caller leaves the program it starts, as the hostile tables vary it: the signals
// it blocks, ignores or has pending, and what a container, a chroot or a server at its limits
// takes away (a readable /proc, a free descriptor, system calls a filter refuses).
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "harness.h"
#include "seccomp_deny.h"

struct caller_state {
    const char* name = "";
    std::vector<int> blocked = {};
    std::vector<int> ignored = {};
    std::vector<int> pending = {};
    std::vector<int> thread_pending = {}; // pending for its thread, as its own failed write leaves one
    std::vector<int> thread_queued = {};  // the same, with details no sender gives: kill()'s code, pid -1
    bool proc_masked = false;             // /proc an empty file system
    long open_files_limit = -1;           // RLIMIT_NOFILE; 3: every descriptor in use
    std::vector<kernel_call> refused_calls = {}; // failed with refused_error by a seccomp filter
    int refused_error = EPERM;        // EPERM, as container runtimes refuse; ENOSYS, as a kernel without them
    bool needs_time64_calls = false;  // only where the target has 64-bit time calls beside the old ones
    long queued_signals_limit = -1;   // RLIMIT_SIGPENDING; 0: no signal a sender may refuse is queued
    int supplementary_groups = 0;     // as many groups: /proc/self/status longer than a page before SigPnd
    bool other_pid_namespace = false; // started in a pid namespace of its own (root and unshare)
};

// The options that start a program in the caller's state.
run_options with_caller(const caller_state& caller);

// Why the state cannot be had for a program run here (the emulator, the sanitizers, no root),
// or empty.
std::string caller_state_unavailable(const caller_state& caller);
