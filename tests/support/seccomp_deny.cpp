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
#include "i386_calls.h"

namespace {

// The architecture this program's system calls are made under, as the filter sees it, from the
// compiler's macros; 0 for one this file does not know, where the states that refuse calls are
// skipped (call_filter_unavailable).
#if defined(__x86_64__)
constexpr unsigned own_arch = AUDIT_ARCH_X86_64; // x32 too: x86-64's numbers with a bit of its own
#elif defined(__i386__)
constexpr unsigned own_arch = AUDIT_ARCH_I386;
#elif defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned own_arch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned own_arch = AUDIT_ARCH_ARM;
#elif defined(__arm__)
constexpr unsigned own_arch = AUDIT_ARCH_ARMEB;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned own_arch = AUDIT_ARCH_PPC64LE;
#elif defined(__powerpc64__)
constexpr unsigned own_arch = AUDIT_ARCH_PPC64;
#elif defined(__powerpc__)
constexpr unsigned own_arch = AUDIT_ARCH_PPC;
#elif defined(__s390x__)
constexpr unsigned own_arch = AUDIT_ARCH_S390X;
#elif defined(__s390__)
constexpr unsigned own_arch = AUDIT_ARCH_S390;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr unsigned own_arch = AUDIT_ARCH_RISCV64;
#elif defined(__riscv) && __riscv_xlen == 32
constexpr unsigned own_arch = AUDIT_ARCH_RISCV32;
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned own_arch = AUDIT_ARCH_MIPSEL64;
#elif defined(__mips__) && _MIPS_SIM == _ABI64
constexpr unsigned own_arch = AUDIT_ARCH_MIPS64;
#elif defined(__mips__) && _MIPS_SIM == _ABIN32 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned own_arch = AUDIT_ARCH_MIPSEL64N32;
#elif defined(__mips__) && _MIPS_SIM == _ABIN32
constexpr unsigned own_arch = AUDIT_ARCH_MIPS64N32;
#elif defined(__mips__) && _MIPS_SIM == _ABIO32 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned own_arch = AUDIT_ARCH_MIPSEL;
#elif defined(__mips__) && _MIPS_SIM == _ABIO32
constexpr unsigned own_arch = AUDIT_ARCH_MIPS;
#elif defined(__loongarch__) && __loongarch_grlen == 64 && defined(AUDIT_ARCH_LOONGARCH64)
constexpr unsigned own_arch = AUDIT_ARCH_LOONGARCH64;
#else
constexpr unsigned own_arch = 0;
#endif

constexpr std::size_t max_calls = 32;

// A call this program's architecture does not have.
constexpr long no_call = -1;

// This program's number of the call, from its own headers.
long own_number(kernel_call call)
{
    switch (call) {
    case kernel_call::rt_sigprocmask:
        return SYS_rt_sigprocmask;
    case kernel_call::rt_sigpending:
        return SYS_rt_sigpending;
    case kernel_call::rt_sigtimedwait:
        return SYS_rt_sigtimedwait;
    case kernel_call::rt_sigtimedwait_time64:
#ifdef SYS_rt_sigtimedwait_time64
        return SYS_rt_sigtimedwait_time64;
#else
        return no_call;
#endif
    case kernel_call::rt_tgsigqueueinfo:
        return SYS_rt_tgsigqueueinfo;
    case kernel_call::ppoll:
        return SYS_ppoll;
    case kernel_call::ppoll_time64:
#ifdef SYS_ppoll_time64
        return SYS_ppoll_time64;
#else
        return no_call;
#endif
    }
    return no_call;
}

// An i386 program under test that this x86-64 kernel runs itself; under an emulator, the
// emulator's calls are this program's architecture's.
bool target_is_i386_under_x86_64()
{
#if defined(__x86_64__) && !defined(__ILP32__)
    return paths().emulator.empty() && std::regex_match(paths().processor, std::regex("i.86"));
#else
    return false;
#endif
}

// The target's number of the call.
long target_number(kernel_call call)
{
#if defined(__x86_64__) && !defined(__ILP32__)
    if (target_is_i386_under_x86_64()) {
        return i386_call_number(call);
    }
#endif
    return own_number(call);
}

} // namespace

call_filter target_calls(const std::vector<kernel_call>& calls)
{
    call_filter filter{.arch = target_is_i386_under_x86_64() ? AUDIT_ARCH_I386 : own_arch};
    for (const kernel_call call : calls) {
        const long number = target_number(call);
        if (number != no_call) {
            filter.numbers.push_back(number);
        }
    }
    return filter;
}

bool target_has_time64_calls()
{
    return target_number(kernel_call::ppoll_time64) != no_call;
}

std::string call_filter_unavailable()
{
    if (own_arch == 0 && !target_is_i386_under_x86_64()) {
        return "this test program knows no system-call filter architecture for its processor";
    }
    return "";
}

bool deny_system_calls(const call_filter& calls_of, int error)
{
    const long* calls = calls_of.numbers.data();
    const std::size_t count = calls_of.numbers.size();
    if (count > max_calls) {
        errno = E2BIG;
        return false;
    }
    if (calls_of.arch == 0) {
        errno = ENOSYS;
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
