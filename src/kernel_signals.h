// SPDX-License-Identifier: MIT
// The kernel's own signal calls, made through the one syscall import so that the import table
// stays short: the kernel's signal set and timeout as each architecture lays them out.
#pragma once

#include <cerrno>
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

// rt_sigprocmask(how, set, old): the mask of this thread. False where a filter refuses it.
inline bool change_signal_mask(int how, const kernel_sigset* set, kernel_sigset* old)
{
    return syscall(SYS_rt_sigprocmask, how, set, old, sizeof(kernel_sigset)) == 0;
}

// rt_sigpending: what is pending for this thread or its process, among the blocked signals.
// False where a filter refuses it.
inline bool pending_signals(kernel_sigset& set)
{
    return syscall(SYS_rt_sigpending, &set, sizeof(kernel_sigset)) == 0;
}

// Takes one pending signal of `set` without waiting, the thread's own first, then the
// process's: its number, 0 when none is pending, -1 when the call is refused. A 32-bit
// architecture has two calls: the 64-bit-time one, which a kernel built without the old 32-bit
// time calls has alone, and the old one, which a kernel before 5.1 or a filter that knows no
// newer call leaves alone. The zero timeout is in the layout of each: two 64-bit fields, or
// the kernel's longs.
inline int take_pending_signal(const kernel_sigset& set, siginfo_t* info)
{
    long taken = -1;
    bool refused = true;
#ifdef SYS_rt_sigtimedwait_time64
    const struct {
        long long seconds;
        long long nanoseconds;
    } no_wait_64 = {0, 0};
    taken = syscall(SYS_rt_sigtimedwait_time64, &set, info, &no_wait_64, sizeof(kernel_sigset));
    refused = taken < 0 && errno != EAGAIN;
#endif
#ifdef SYS_rt_sigtimedwait
    if (refused) {
        const struct {
            kernel_long seconds;
            kernel_long nanoseconds;
        } no_wait = {0, 0};
        taken = syscall(SYS_rt_sigtimedwait, &set, info, &no_wait, sizeof(kernel_sigset));
        refused = taken < 0 && errno != EAGAIN;
    }
#endif
    return refused ? -1 : taken < 0 ? 0 : static_cast<int>(taken);
}

// rt_tgsigqueueinfo: queues `signal` with `info` to the thread `thread` of the process
// `thread` leads, pending for that thread alone.
inline bool queue_to_thread(long thread, int signal, const siginfo_t& info)
{
    return syscall(SYS_rt_tgsigqueueinfo, thread, thread, signal, &info) == 0;
}

// The kernel's struct sigaction as rt_sigaction takes it: the handler, then the flags, the
// restorer where the architecture has one and the mask; on mips the flags come first. Only
// ever written with the handler alone, or given back as the kernel wrote it, so what follows
// the handler is room of the largest layout.
struct kernel_sigaction {
#ifdef __mips__
    unsigned int flags;
#endif
    void (*handler)(int);
    unsigned long rest[2 + sizeof(kernel_sigset) / sizeof(unsigned long)];
};

// rt_sigaction: sets the disposition of `signal` to `action`, the old one to `old` unless null.
inline bool change_signal_action(int signal, const kernel_sigaction* action, kernel_sigaction* old)
{
    return syscall(SYS_rt_sigaction, signal, action, old, sizeof(kernel_sigset)) == 0;
}
