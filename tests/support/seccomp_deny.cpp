// SPDX-License-Identifier: MIT
#include "seccomp_deny.h"

#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <regex>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "harness.h"

namespace {

// The architecture this program's system calls are made under, as the filter sees it.
#if defined(__x86_64__) && defined(__ILP32__)
constexpr unsigned own_arch = AUDIT_ARCH_X86_64; // x32: x86-64's numbers with a bit of its own
#elif defined(__x86_64__)
constexpr unsigned own_arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned own_arch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr unsigned own_arch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
constexpr unsigned own_arch = AUDIT_ARCH_ARM;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned own_arch = AUDIT_ARCH_PPC64LE;
#elif defined(__s390x__)
constexpr unsigned own_arch = AUDIT_ARCH_S390X;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr unsigned own_arch = AUDIT_ARCH_RISCV64;
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned own_arch = AUDIT_ARCH_MIPSEL64;
#else
#error "no seccomp architecture for this target"
#endif

constexpr std::size_t max_calls = 32;

// A call this program's architecture does not have.
constexpr long no_call = -1;

// This program's numbers, indexed by kernel_call.
constexpr long own_numbers[] = {
    SYS_rt_sigprocmask,         SYS_rt_sigpending, SYS_rt_sigtimedwait,
#ifdef SYS_rt_sigtimedwait_time64
    SYS_rt_sigtimedwait_time64,
#else
    no_call,
#endif
    SYS_rt_tgsigqueueinfo,      SYS_ppoll,
#ifdef SYS_ppoll_time64
    SYS_ppoll_time64,
#else
    no_call,
#endif
};

// i386's (asm/unistd_32.h), for an i386 program under test on an x86-64 host, which runs it
// natively.
constexpr long i386_numbers[] = {175, 176, 177, 421, 335, 309, 414};

bool target_is_i386_under_x86_64()
{
#if defined(__x86_64__) && !defined(__ILP32__)
    return std::regex_match(paths().processor, std::regex("i.86"));
#else
    return false;
#endif
}

} // namespace

call_filter target_calls(const std::vector<kernel_call>& calls)
{
    const bool i386 = target_is_i386_under_x86_64();
    call_filter filter{.arch = i386 ? AUDIT_ARCH_I386 : own_arch};
    for (const kernel_call call : calls) {
        const long number = (i386 ? i386_numbers : own_numbers)[static_cast<std::size_t>(call)];
        if (number != no_call) {
            filter.numbers.push_back(number);
        }
    }
    return filter;
}

bool target_has_time64_calls()
{
    return target_is_i386_under_x86_64() ||
           own_numbers[static_cast<std::size_t>(kernel_call::ppoll_time64)] != no_call;
}

bool deny_system_calls(const call_filter& calls_of, int error)
{
    const long* calls = calls_of.numbers.data();
    const std::size_t count = calls_of.numbers.size();
    if (count > max_calls) {
        errno = E2BIG;
        return false;
    }
    // Load the architecture: another's passes. Load the number: each denied one jumps to the
    // refusal at the end, past the allowing return.
    sock_filter program[3 + 2 * max_calls + 2];
    std::size_t n = 0;
    program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls_of.arch, 1, 0);
    program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    for (std::size_t i = 0; i < count; ++i) {
        // Jump over the remaining tests and the allowing return to the refusal.
        const auto to_refusal = static_cast<unsigned char>(count - i);
        program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(calls[i]), to_refusal, 0);
    }
    program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    program[n++] =
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA));
    const sock_fprog filter = {static_cast<unsigned short>(n), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}
