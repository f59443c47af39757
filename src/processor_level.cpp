// SPDX-License-Identifier: MIT
// Compiled for the x86-64 baseline, whatever the rest of the program is compiled for.
#include "processor_level.h"

#ifdef VESKRUN_REQUIRED_LEVEL

#include <unistd.h>
// glibc's header spells its results _Bool, which clang's C++ does not know.
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif

namespace {

// The C library has read the processor's features before main; these ask what it found,
// "active" meaning usable, the operating system's part (saving AVX state) included.
bool has_x86_64_v2()
{
    return CPU_FEATURE_ACTIVE(CMPXCHG16B) && CPU_FEATURE_ACTIVE(LAHF64_SAHF64) && CPU_FEATURE_ACTIVE(POPCNT) &&
           CPU_FEATURE_ACTIVE(SSE3) && CPU_FEATURE_ACTIVE(SSSE3) && CPU_FEATURE_ACTIVE(SSE4_1) &&
           CPU_FEATURE_ACTIVE(SSE4_2);
}

bool has_x86_64_v3()
{
    return has_x86_64_v2() && CPU_FEATURE_ACTIVE(AVX) && CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) &&
           CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(F16C) && CPU_FEATURE_ACTIVE(FMA) &&
           CPU_FEATURE_ACTIVE(LZCNT) && CPU_FEATURE_ACTIVE(MOVBE) && CPU_FEATURE_ACTIVE(OSXSAVE);
}

constexpr char refusal[] = "Veskrun: CPU ISA level is lower than required (" VESKRUN_REQUIRED_LEVEL ")\n";
constexpr int status_refused = 127; // the loader's status for the same refusal

static_assert(VESKRUN_REQUIRED_VERSION == 2 || VESKRUN_REQUIRED_VERSION == 3, "no check for this level");

} // namespace

void refuse_a_processor_below_the_level()
{
    const bool has_level = VESKRUN_REQUIRED_VERSION == 3 ? has_x86_64_v3() : has_x86_64_v2();
    if (!has_level) {
        const ssize_t ignored = write(STDERR_FILENO, refusal, sizeof refusal - 1);
        static_cast<void>(ignored);
        _exit(status_refused);
    }
}

#endif
