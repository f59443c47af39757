// SPDX-License-Identifier: MIT
// The kernel's own signal calls, made through the one syscall import so that the import table
// stays short: the kernel's signal set and timeout as each architecture lays them out.
#pragma once

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

// The kernel's long, the word of its system-call interface: the C long everywhere but on x32,
// whose kernel is a 64-bit one. (Not from the kernel's headers, which a C library such as musl
// does not put on the include path.)
#if defined(__x86_64__) && defined(__ILP32__)
using kernel_long = long long;
#else
using kernel_long = long;
#endif

// The kernel's sigset_t: 64 signals on most architectures, 128 on mips; an array of the
// kernel's longs, signal n at bit n - 1 counted across them. The C library's _NSIG is one more
// than the highest signal on most, the highest itself on mips: either way _NSIG / 8 bytes.
struct kernel_sigset {
    static constexpr unsigned bits_per_word = 8 * sizeof(unsigned long);
    unsigned long words[_NSIG / 8 / sizeof(unsigned long)];

    static constexpr kernel_sigset of(int signal)
    {
        kernel_sigset set{};
        set.words[word(signal)] = bit(signal);
        return set;
    }
    constexpr bool has(int signal) const { return (words[word(signal)] & bit(signal)) != 0; }
    constexpr kernel_sigset operator|(const kernel_sigset& other) const
    {
        kernel_sigset set = *this;
        for (unsigned i = 0; i < sizeof words / sizeof words[0]; ++i) {
            set.words[i] |= other.words[i];
        }
        return set;
    }

  private:
    static constexpr unsigned word(int signal) { return static_cast<unsigned>(signal - 1) / bits_per_word; }
    static constexpr unsigned long bit(int signal)
    {
        return 1UL << (static_cast<unsigned>(signal - 1) % bits_per_word);
    }
};
static_assert(sizeof(kernel_sigset) * 8 >= 64, "the kernel has at least 64 signals");

// rt_sigprocmask(how, set, old): the mask of this thread.
inline void change_signal_mask(int how, const kernel_sigset* set, kernel_sigset* old)
{
    syscall(SYS_rt_sigprocmask, how, set, old, sizeof(kernel_sigset));
}

// rt_sigpending: what is pending for this thread or its process, among the blocked signals.
inline kernel_sigset pending_signals()
{
    kernel_sigset set{};
    syscall(SYS_rt_sigpending, &set, sizeof(kernel_sigset));
    return set;
}

// Takes one pending, blocked `signal` without waiting: the thread's own first, then the
// process's. The timeout is zero, in the layout of the call used: the old call takes the
// kernel's longs (32 bits on a 32-bit architecture, whatever time_t the program is built
// with); where only the 64-bit-time call exists, two 64-bit fields.
inline void take_pending_signal(int signal)
{
    const kernel_sigset one = kernel_sigset::of(signal);
#ifdef SYS_rt_sigtimedwait
    const struct {
        kernel_long seconds;
        kernel_long nanoseconds;
    } no_wait = {0, 0};
    syscall(SYS_rt_sigtimedwait, &one, nullptr, &no_wait, sizeof(kernel_sigset));
#else
    const struct {
        long long seconds;
        long long nanoseconds;
    } no_wait = {0, 0};
    syscall(SYS_rt_sigtimedwait_time64, &one, nullptr, &no_wait, sizeof(kernel_sigset));
#endif
}
