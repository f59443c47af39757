// SPDX-License-Identifier: MIT
// A file of its own: the kernel's i386 header defines the same __NR_ names as the x86-64 one
// that <sys/syscall.h> brings in, under other numbers.
#include "i386_calls.h"

#if defined(__x86_64__) && !defined(__ILP32__)
#include <asm/unistd_32.h>

long i386_call_number(kernel_call call)
{
    switch (call) {
    case kernel_call::rt_sigprocmask:
        return __NR_rt_sigprocmask;
    case kernel_call::rt_sigpending:
        return __NR_rt_sigpending;
    case kernel_call::rt_sigtimedwait:
        return __NR_rt_sigtimedwait;
    case kernel_call::rt_sigtimedwait_time64:
        return __NR_rt_sigtimedwait_time64;
    case kernel_call::rt_tgsigqueueinfo:
        return __NR_rt_tgsigqueueinfo;
    case kernel_call::ppoll:
        return __NR_ppoll;
    case kernel_call::ppoll_time64:
        return __NR_ppoll_time64;
    }
    return -1;
}
#endif
