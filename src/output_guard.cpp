// SPDX-License-Identifier: MIT
#include "output_guard.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

// Where a call is refused, what the guard does instead, and what that gives up:
// - rt_sigprocmask: each signal is ignored (SIG_IGN) for the writes instead, unless one is
//   pending, which SIG_IGN would discard (and which only a caller that blocks it can have).
//   A signal sent from outside during such a write is lost.
// - rt_sigpending: each signal the caller blocks is taken as pending, and the thread probed for
//   it before the write: four calls more, and nothing given up.
// - rt_sigtimedwait (both calls, on a 32-bit architecture): where the caller had none pending,
//   SIG_IGN set and reset discards the write's signal, and with it one sent from outside
//   during the write; where the caller had one, nothing is taken back, and a signal the caller
//   had pending for the process alone is the thread's as well.
// - rt_tgsigqueueinfo: the thread's own pending set cannot be told from the process's; one
//   is taken, the thread's first, so a signal sent to the process during a write that raised
//   none is taken instead, and where the caller had one pending, nothing is taken back.
// - ppoll: poll, or pselect6 (output.h).
// Nothing survives a filter that refuses both rt_sigprocmask and rt_sigaction, when the caller
// neither blocks nor ignores SIGPIPE: the write's signal kills the run, as it would any program.

namespace {

constexpr int guarded_signals[] = {SIGPIPE, SIGXFSZ};
constexpr kernel_sigset held = kernel_sigset::of(SIGPIPE) | kernel_sigset::of(SIGXFSZ);

// The signal a write's failure raises at the writing thread, or 0.
constexpr int signal_of(int error)
{
    return error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
}

// Veskrun's one thread, whose id is its process's. Asked once.
long this_thread()
{
    static long id = 0;
    if (id == 0) {
        id = syscall(SYS_getpid);
    }
    return id;
}

// A signal Veskrun queues to its own thread, marked as no other sender's: the code of kill(),
// which the kernel queues whatever RLIMIT_SIGPENDING says (only a process's signal to itself
// may carry a code of 0 or more), but a sender no process is. (Only the sender and its user:
// a 32-bit program on a 64-bit kernel gets nothing else of kill()'s layout back.)
constexpr uid_t probe_mark = 0x56534b52;
siginfo_t probe(int signal)
{
    siginfo_t info{};
    info.si_signo = signal;
    info.si_code = SI_USER;
    info.si_pid = -1;
    info.si_uid = probe_mark;
    return info;
}

bool is_probe(const siginfo_t& info)
{
    return info.si_code == SI_USER && info.si_pid == -1 && info.si_uid == probe_mark;
}

// Whether this thread's own pending set holds `signal`, told without keeping it: a probe queued
// to the thread merges into one it holds (an ordinary signal is pending once), so the probe
// comes out first only where it holds none; one that was the thread's is queued again. True
// where it cannot be told. `signal` is blocked.
bool thread_holds(int signal)
{
    siginfo_t info{};
    if (take_pending_signal(kernel_sigset{}, &info) < 0 ||
        !queue_to_thread(this_thread(), signal, probe(signal))) {
        return true; // nothing could be taken out again, or nothing queued
    }
    if (take_pending_signal(kernel_sigset::of(signal), &info) <= 0 || is_probe(info)) {
        return false;
    }
    queue_to_thread(this_thread(), signal, info);
    return true;
}

// Takes back a failed write's `signal`, which the thread did not hold before: whatever the
// thread's own set holds. A probe queued to it first makes sure that what comes out is the
// thread's: the write's, merged with it, or the probe itself. The probe is queued only where
// `signal` is blocked or ignored.
void take_back(int signal, bool probe_allowed, bool callers_pending)
{
    siginfo_t info{};
    if (probe_allowed) {
        queue_to_thread(this_thread(), signal, probe(signal));
    }
    if (take_pending_signal(kernel_sigset::of(signal), &info) >= 0 || callers_pending) {
        return;
    }
    // Nothing can be taken out: SIG_IGN discards every pending one, none of them the caller's.
    kernel_sigaction ignore{};
    ignore.handler = SIG_IGN;
    kernel_sigaction old{};
    if (change_signal_action(signal, &ignore, &old)) {
        change_signal_action(signal, &old, nullptr);
    }
}

} // namespace

output_guard::output_guard() : errno_(errno)
{
    masked_ = change_signal_mask(SIG_BLOCK, &held, &old_mask_);
    // Only a signal the caller blocks can be pending already; where it cannot be told, one is.
    if (masked_ && !old_mask_.has(SIGPIPE) && !old_mask_.has(SIGXFSZ)) {
        for (guarded& s : signals_) {
            s.held = true;
        }
        return;
    }
    kernel_sigset pending{};
    const bool told = pending_signals(pending);
    for (int i = 0; i < 2; ++i) {
        guarded& s = signals_[i];
        const int signal = guarded_signals[i];
        const bool may_be_pending = told ? pending.has(signal) : !masked_ || old_mask_.has(signal);
        if (!masked_ && !(told && may_be_pending)) {
            kernel_sigaction ignore{};
            ignore.handler = SIG_IGN;
            s.ignored = change_signal_action(signal, &ignore, &s.old_action);
        }
        s.held = masked_ || s.ignored || (told && may_be_pending);
        s.callers_pending = may_be_pending && !s.ignored;
        s.thread_holds = s.callers_pending && (!s.held || thread_holds(signal));
    }
    errno = errno_;
}

output_guard::~output_guard()
{
    for (int i = 0; i < 2; ++i) {
        const guarded& s = signals_[i];
        if (s.raised && !s.thread_holds) {
            take_back(guarded_signals[i], s.held, s.callers_pending);
        }
        if (s.ignored) {
            change_signal_action(guarded_signals[i], &s.old_action, nullptr);
        }
    }
    if (masked_) {
        change_signal_mask(SIG_SETMASK, &old_mask_, nullptr);
    }
    errno = errno_;
}

void output_guard::note(int error)
{
    const int signal = signal_of(error);
    for (int i = 0; i < 2; ++i) {
        signals_[i].raised = signals_[i].raised || guarded_signals[i] == signal;
    }
}
