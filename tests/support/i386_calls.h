// SPDX-License-Identifier: MIT
// i386's numbers of the calls the filters refuse, for an i386 program under test that an x86-64
// kernel runs natively beside these x86-64 test programs.
#pragma once

#include "seccomp_deny.h"

#if defined(__x86_64__) && !defined(__ILP32__)
// The call's number under i386, from the kernel's header of them.
long i386_call_number(kernel_call call);
#endif
