// SPDX-License-Identifier: MIT
// Compiled for the x86-64 baseline, whatever the rest of the program is compiled for. It reads
// the processor's CPUID words and, with XGETBV, the state the operating system saves. Each
// CPUID traps to a hypervisor, about a microsecond a time, so where the C library has read
// the words already before main (glibc 2.33 and later keep them, <sys/platform/x86.h>), their
// copy is used; elsewhere, or with VESKRUN_LEVEL_FROM_CPUID, the processor is asked.
#include "processor_level.h"

#ifdef VESKRUN_CHECKS_LEVEL

#include <cpuid.h>
#include <csignal>
#include <cstddef>
#include <unistd.h>

#include "output.h"

#if !defined(VESKRUN_LEVEL_FROM_CPUID) && __has_include(<sys/platform/x86.h>)
#define VESKRUN_LEVEL_FROM_THE_C_LIBRARY
// glibc's header spells its results _Bool, which clang's C++ does not know.
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#endif

#include "level_table.h"

namespace {

// One word of CPUID (leaf, sub-leaf 0) and the bits of it that the level needs.
struct cpuid_word {
    unsigned leaf = 0;
    cpuid_register reg = cpuid_register::eax;
    unsigned mask = 0;
};

// Whether the first LENGTH characters of TEXT are the whole of NAME.
constexpr bool is_name(const char* text, std::size_t length, const char* name)
{
    for (std::size_t at = 0; at < length; ++at) {
        if (name[at] != text[at]) {
            return false;
        }
    }
    return name[length] == '\0';
}

constexpr std::size_t length_of(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

// What the level VESKRUN_REQUIRED_LEVEL (the build's, from cmake/levels.txt) needs: its
// features and those of every level before it, gathered into one mask per CPUID word, so that
// each word is asked for once, and the state components they need saved.
struct requirement {
    cpuid_word words[sizeof cpu_features / sizeof cpu_features[0]] = {};
    std::size_t word_count = 0;
    unsigned long long state = 0; // XCR0 bits
    bool known = false;           // the level is in the table
    bool all_located = true;      // and each of its features has its CPUID row

    constexpr void add(const cpu_feature& feature)
    {
        std::size_t at = 0;
        while (at < word_count && (words[at].leaf != feature.leaf || words[at].reg != feature.reg)) {
            ++at;
        }
        if (at == word_count) {
            words[word_count++] = {feature.leaf, feature.reg, 0};
        }
        words[at].mask |= 1U << feature.bit;
        state |= feature.xcr0;
    }

    constexpr void add(const char* name, std::size_t length)
    {
        for (const cpu_feature& feature : cpu_features) {
            if (is_name(name, length, feature.name)) {
                add(feature);
                return;
            }
        }
        all_located = false;
    }
};

constexpr requirement requirement_of(const char* level)
{
    requirement needed;
    for (const cpu_level& row : cpu_levels) {
        for (const char* adds = row.adds; *adds != '\0';) {
            std::size_t length = 0;
            while (adds[length] != '\0' && adds[length] != ',') {
                ++length;
            }
            needed.add(adds, length);
            adds += adds[length] == ',' ? length + 1 : length;
        }
        if (is_name(level, length_of(level), row.name)) {
            needed.known = true;
            break;
        }
    }
    if (needed.state != 0) {
        needed.add("xsave", 5); // state components are read with XGETBV, which needs OSXSAVE
    }
    return needed;
}

constexpr requirement required = requirement_of(VESKRUN_REQUIRED_LEVEL);
static_assert(required.known, "VESKRUN_REQUIRED_LEVEL is not a level of cmake/levels.txt");
static_assert(required.all_located, "a level of cmake/levels.txt names a feature without its CPUID row");

constexpr char refusal[] = "Veskrun: CPU ISA level is lower than required (" VESKRUN_REQUIRED_LEVEL ")\n";
constexpr int status_refused = 127; // the loader's status for the same refusal

// Every x86-64 processor has CPUID leaves 1 and 0x80000001 (the latter says it is one); a higher
// leaf is asked for only when the processor reports it.
bool has_word(const cpuid_word& word)
{
    const auto reg = static_cast<int>(word.reg);
#ifdef VESKRUN_LEVEL_FROM_THE_C_LIBRARY
    // The C library's copies of the words the level table uses (zeros where the processor
    // lacks the leaf).
    const int index = word.leaf == 0x1           ? CPUID_INDEX_1
                      : word.leaf == 0x7         ? CPUID_INDEX_7
                      : word.leaf == 0x80000001U ? CPUID_INDEX_80000001
                                                 : -1;
    if (index >= 0) {
        return (__x86_get_cpuid_feature_leaf(static_cast<unsigned>(index))->cpuid_array[reg] & word.mask) ==
               word.mask;
    }
#endif
    if (word.leaf != 0x1 && word.leaf != 0x80000001U &&
        static_cast<unsigned>(__get_cpuid_max(word.leaf & 0x80000000U, nullptr)) < word.leaf) {
        return false;
    }
    unsigned r[4] = {};
    __cpuid_count(word.leaf, 0, r[0], r[1], r[2], r[3]);
    return (r[reg] & word.mask) == word.mask;
}

// The state components the operating system saves; only asked once OSXSAVE is known to be set
// (the level table puts it among the required words whenever state is needed).
unsigned long long enabled_state()
{
    unsigned low = 0;
    unsigned high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

bool has_the_level()
{
    for (std::size_t at = 0; at < required.word_count; ++at) {
        if (!has_word(required.words[at])) {
            return false;
        }
    }
    return required.state == 0 || (enabled_state() & required.state) == required.state;
}

} // namespace

void refuse_a_processor_below_the_level()
{
    if (has_the_level()) {
        return;
    }
    // The refusal must end the run with its own status, even when standard error is a pipe
    // nobody reads or a file at the caller's size limit: the signals those writes raise stay
    // blocked, and _exit discards them. Written as the rest of the output is: whole, waiting
    // where a non-blocking standard error is full. (write_all is inline, compiled here for the
    // baseline; it needs nothing of main's state.)
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGPIPE);
    sigaddset(&held, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &held, nullptr);
    write_all(STDERR_FILENO, refusal, sizeof refusal - 1); // a failure changes nothing
    _exit(status_refused);
}

#endif
