// SPDX-License-Identifier: MIT
#include "output_guard.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "text.h"

namespace {

constexpr int guarded_signals[] = {SIGPIPE, SIGXFSZ};
constexpr kernel_sigset held = kernel_sigset::of(SIGPIPE) | kernel_sigset::of(SIGXFSZ);

// The signal a write's failure raises at the writing thread, or 0.
constexpr int signal_of(int error)
{
    return error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
}

// The signals pending for this thread alone, not its process, among the first 64: the SigPnd
// line of /proc/self/status (Veskrun has one thread, so the process's first thread is this
// one). False when it cannot be read. Static storage: the stack may be small.
char status_text[4096];
bool thread_pending(unsigned long long& pending)
{
    const long fd = syscall(SYS_openat, AT_FDCWD, "/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::size_t used = 0;
    for (long n; used < sizeof status_text - 1 &&
                 (n = syscall(SYS_read, fd, status_text + used, sizeof status_text - 1 - used)) > 0;) {
        used += static_cast<std::size_t>(n);
    }
    syscall(SYS_close, fd);
    status_text[used] = '\0';
    constexpr char name[] = "\nSigPnd:\t";
    for (const char* p = status_text; *p != '\0'; ++p) {
        if (!begins_with(p, name)) {
            continue;
        }
        // Hexadecimal, the highest signal first: the last 16 digits are the first 64 signals.
        pending = 0;
        for (p += sizeof name - 1; (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'); ++p) {
            pending = pending << 4 | static_cast<unsigned>(*p <= '9' ? *p - '0' : *p - 'a' + 10);
        }
        return true;
    }
    return false;
}

constexpr bool has(unsigned long long first_64, int signal)
{
    return (first_64 >> (signal - 1) & 1) != 0;
}

} // namespace

output_guard::output_guard()
{
    change_signal_mask(SIG_BLOCK, &held, &old_mask_);
    // Only a signal the caller blocks can be pending already; where one is, whether it is
    // this thread's decides whether a failed write adds one.
    if (old_mask_.has(SIGPIPE) || old_mask_.has(SIGXFSZ)) {
        before_ = pending_signals();
        if (before_.has(SIGPIPE) || before_.has(SIGXFSZ)) {
            knows_thread_before_ = thread_pending(thread_before_);
        }
    }
}

output_guard::~output_guard()
{
    if (may_raise_ != 0) {
        take_back_what_was_raised();
    }
    change_signal_mask(SIG_SETMASK, &old_mask_, nullptr);
}

void output_guard::note(int error)
{
    const int signal = signal_of(error);
    if (signal != 0) {
        may_raise_ |= 1ULL << (signal - 1);
    }
}

// A failed write's signal is pending for this thread now; it was raised by the write, not
// merged into one pending before, unless the thread had one already. One is taken back,
// the thread's own first, never one that is the process's.
void output_guard::take_back_what_was_raised() const
{
    const kernel_sigset after = pending_signals();
    for (const int signal : guarded_signals) {
        if (!has(may_raise_, signal) || !after.has(signal)) {
            continue;
        }
        if (before_.has(signal)) {
            unsigned long long thread_after = 0;
            if (!knows_thread_before_ || has(thread_before_, signal) || !thread_pending(thread_after) ||
                !has(thread_after, signal)) {
                continue; // the thread's was there before, or it cannot be told: keep it
            }
        }
        take_pending_signal(signal);
    }
}
