// SPDX-License-Identifier: MIT
// The promise: output never decides how a run ends, and the launcher starts with the signal
// state a direct start would have: the caller's mask, dispositions and pending signals, for
// the thread and for the process, each with its details (siginfo).
//
// The one idea: a failed write raises its signal (SIGPIPE for EPIPE, SIGXFSZ for EFBIG past
// RLIMIT_FSIZE) at the writing thread alone, so only the thread's own pending set can gain from
// Veskrun's writes. The guard blocks both signals while writing and takes out of that set what
// a failed write put there, nothing else; as an ordinary signal is pending at most once per
// set, the caller's, if that set holds one, is set aside meanwhile. In phases:
//   1. Block both signals, noting which the caller blocked already.
//   2. Set aside the caller's thread-pending SIGPIPE or SIGXFSZ.
//   3. The writes (report.cpp).
//   4. Take a failed write's signal back: kill()'s code from Veskrun's own pid. One an outsider
//      sent to the thread (tgkill) while the write waited came first, and the write's merged
//      into it: it carries SI_TKILL and its sender, and is queued back.
//   5. Queue back what phase 2 set aside; unblock only what phase 1 added.
// Under a filter or a tracer that refuses the mask or the take, both signals are ignored for
// the writes instead, which discards what is pending; a refused queue loses what it moves.
#include "output_guard.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int guarded[] = {SIGPIPE, SIGXFSZ};

// The guard of the write under way; an array holds a field for each of `guarded`.
struct {
    bool masked; // phase 1 blocked both, adding `added` to the caller's mask
    sigset_t added;
    bool set_aside[2]; // the caller's thread-pending one is in callers
    siginfo_t callers[2];
    void (*old_handler[2])(int); // where not masked: the caller's disposition, or SIG_ERR
} guard;

// Takes one pending signal of `set` without waiting, the thread's own first: its number, or -1.
// The kernel's call, not sigtimedwait: glibc's reports an SI_TKILL signal as SI_USER, which
// would queue a signal raised at the thread back as kill()'s (the hostile rows of one, the
// outside_signal rows), and musl's retries EINTR without end (endless' take rows). The zero
// timeout is zeros in the old time layout and the 64-bit one alike.
long take(const sigset_t& set, siginfo_t* info)
{
    const long long no_wait[2] = {0, 0};
#ifdef SYS_rt_sigtimedwait_time64
    return syscall(SYS_rt_sigtimedwait_time64, &set, info, no_wait, _NSIG / 8);
#else
    return syscall(SYS_rt_sigtimedwait, &set, info, no_wait, _NSIG / 8);
#endif
}

// Queues `info` to Veskrun's one thread alone: rt_tgsigqueueinfo, which no C library wraps.
void queue(const siginfo_t& info)
{
    const long self = syscall(SYS_getpid); // a symbol less to bind than getpid
    syscall(SYS_rt_tgsigqueueinfo, self, self, info.si_signo, &info);
}

// Takes the thread's own pending `signal` (blocked), leaving the process's: true if it held
// one. A probe queued to the thread merges into one it holds, and comes out first where it
// holds none: kill()'s code, which the kernel queues with its details past RLIMIT_SIGPENDING
// and only a process may send itself, no sender (pid -1), and as its user random bytes the
// kernel gave this exec (AT_RANDOM), which no caller knew before it. A signal queued back
// keeps its details, but past RLIMIT_SIGPENDING one from tgkill or sigqueue reads SI_USER, pid 0.
bool take_the_threads(int signal, siginfo_t* info)
{
    siginfo_t probe{};
    probe.si_signo = signal;
    probe.si_code = SI_USER;
    probe.si_pid = -1;
    std::memcpy(&probe.si_uid, reinterpret_cast<const void*>(getauxval(AT_RANDOM)), sizeof probe.si_uid);
    queue(probe);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    return take(set, info) == signal && !(info->si_pid == -1 && info->si_uid == probe.si_uid);
}

} // namespace

void guard_output()
{
    guard = {};
    sigset_t held{}, old{}; // empty, as sigemptyset makes them, and no symbol to bind
    const bool takes = take(held, &guard.callers[0]) == -1 && errno == EAGAIN; // none refused
    sigaddset(&held, SIGPIPE);
    sigaddset(&held, SIGXFSZ);
    guard.masked = takes && sigprocmask(SIG_BLOCK, &held, &old) == 0; // 1
    for (int i = 0; i < 2; ++i) {
        if (!guard.masked) {
            guard.old_handler[i] = std::signal(guarded[i], SIG_IGN);
        } else if (sigismember(&old, guarded[i]) == 0) {
            sigaddset(&guard.added, guarded[i]);
        } else { // only a signal the caller blocks can be pending
            guard.set_aside[i] = take_the_threads(guarded[i], &guard.callers[i]); // 2
        }
    }
}

void release_output(int error)
{
    for (int i = 0; i < 2; ++i) {
        siginfo_t info;
        if (guard.masked && error == (guarded[i] == SIGPIPE ? EPIPE : EFBIG) && // 4
            take_the_threads(guarded[i], &info) && !guard.set_aside[i] &&
            !(info.si_code == SI_USER && info.si_pid == syscall(SYS_getpid))) {
            queue(info); // an outsider's, sent to the thread while the write waited
        }
        if (guard.set_aside[i]) {
            queue(guard.callers[i]); // 5
        }
        if (!guard.masked && guard.old_handler[i] != SIG_ERR) {
            std::signal(guarded[i], guard.old_handler[i]);
        }
    }
    if (guard.masked) {
        sigprocmask(SIG_UNBLOCK, &guard.added, nullptr);
    }
}
