// SPDX-License-Identifier: MIT
// The guard every write to the caller's streams is made under: output never decides how a run
// ends, and a failed write leaves the signal state as the caller had it.
#pragma once

#include "kernel_signals.h"

// A write to a pipe or socket whose reader has gone fails with EPIPE and raises SIGPIPE at the
// writing thread; a write to a file past the caller's size limit (RLIMIT_FSIZE) fails with EFBIG
// and raises SIGXFSZ. Either would kill Veskrun before the exec. So while Veskrun writes, both
// are blocked, and a failed write's signal is taken back before the caller's mask is restored:
// what the thread's own pending set gained, never the process's. The launcher then starts with
// the caller's mask, dispositions and pending signals, a signal sent to the process meanwhile
// included. One sent to Veskrun's thread (tgkill) while a write that then fails waits merges
// with the write's own and is taken back with it: the two cannot be told apart.
//
// Only runs that write pay for the guard, and a writable stream no more than its two calls; a
// quiet launch makes none. Where a kernel or a filter refuses a call, the guard does without it
// (output_guard.cpp says what each fallback gives up).
class output_guard {
  public:
    output_guard();
    output_guard(const output_guard&) = delete;
    output_guard& operator=(const output_guard&) = delete;
    ~output_guard();

    // How a write ended: 0, or the errno it failed with.
    void note(int error);

  private:
    // What the guard knows of each of the two signals.
    struct guarded {
        bool held = false;            // blocked or ignored for the writes: a probe cannot end the run
        bool callers_pending = false; // the caller may have it pending, which must not be discarded
        bool thread_holds = false;    // the thread's own set holds one already, or it cannot be told
        bool ignored = false;         // ignored for the writes, as the mask could not be set
        bool raised = false;          // a write failed in the way that raises it
        kernel_sigaction old_action{};
    };

    int errno_;
    bool masked_ = false; // the mask was set, and the caller's is in old_mask_
    kernel_sigset old_mask_{};
    guarded signals_[2];
};
