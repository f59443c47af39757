// SPDX-License-Identifier: MIT
// Output must never decide how a run ends: the guard that a write to the caller's streams is
// made under, so that a write that fails leaves the signal state as the caller had it.
#pragma once

#include "kernel_signals.h"

// Output must never decide how a run ends. A write to a pipe or socket whose reader has gone
// fails with EPIPE and raises SIGPIPE; a write to a file past the caller's size limit
// (RLIMIT_FSIZE) fails with EFBIG and raises SIGXFSZ. Either signal would kill Veskrun before
// the exec. So while Veskrun writes, both are blocked, and once a write has failed, the guard
// takes back exactly what the writes raised before the caller's mask is restored: a signal the
// kernel raised at this thread, which was not pending for it before. The launcher then starts
// with the caller's mask, dispositions and pending signals, including any sent meanwhile from
// outside. Only runs that write pay for the guard, and only a caller that blocks one of the two
// signals, or a write that failed, pays more than its two calls; a quiet launch makes none.
class output_guard {
  public:
    output_guard();
    output_guard(const output_guard&) = delete;
    output_guard& operator=(const output_guard&) = delete;
    ~output_guard();

    // How a write ended: 0, or the errno it failed with.
    void note(int error);

  private:
    void take_back_what_was_raised() const;

    kernel_sigset old_mask_{};
    kernel_sigset before_{};               // pending before, where the caller blocks one of the two
    unsigned long long thread_before_ = 0; // the thread's own part of it, the first 64 signals
    bool knows_thread_before_ = false;
    unsigned long long may_raise_ = 0; // the signals of the writes' failures
};
