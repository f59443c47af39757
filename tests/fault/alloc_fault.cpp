// SPDX-License-Identifier: MIT
// An allocation-failure interposer, loaded with LD_PRELOAD into the shipped Veskrun, so that the
// program under test is exactly the one that ships.
//
//   VESKRUN_FAULT_EXE=PATH  act only in the process whose executable is PATH (the launcher that
//                           Veskrun execs inherits LD_PRELOAD, and must be left alone)
//   VESKRUN_FAULT_FROM=N    fail the Nth allocation and every later one (1 is the first);
//                           unset or 0: fail none
//   VESKRUN_FAULT_LOG=PATH  append a line per allocation, saying who asked for it (the program
//                           itself, or a library such as the C library on its behalf), what
//                           and how much: "program malloc 24", "library realloc 80",
//                           "fail program malloc 24"
//
// Allocations are malloc, calloc and realloc calls; free is passed through.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include "output.h"

#ifdef __GLIBC__
// glibc's allocator under names of its own, which allocate nothing on the way.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
}
#else
// Other C libraries (musl) keep such names to themselves: the allocator is the next definition
// after this library's, which dlsym finds without allocating.
#include <dlfcn.h>
#endif

namespace {

#ifdef __GLIBC__
void* next_malloc(std::size_t size)
{
    return __libc_malloc(size);
}
void* next_calloc(std::size_t count, std::size_t size)
{
    return __libc_calloc(count, size);
}
void* next_realloc(void* old, std::size_t size)
{
    return __libc_realloc(old, size);
}
#else
template <typename function> function* next_definition(function*& cached, const char* name)
{
    if (cached == nullptr) {
        cached = reinterpret_cast<function*>(dlsym(RTLD_NEXT, name));
    }
    return cached;
}
using malloc_type = void*(std::size_t);
using calloc_type = void*(std::size_t, std::size_t);
using realloc_type = void*(void*, std::size_t);
malloc_type* real_malloc = nullptr;
calloc_type* real_calloc = nullptr;
realloc_type* real_realloc = nullptr;
void* next_malloc(std::size_t size)
{
    return next_definition(real_malloc, "malloc")(size);
}
void* next_calloc(std::size_t count, std::size_t size)
{
    return next_definition(real_calloc, "calloc")(count, size);
}
void* next_realloc(void* old, std::size_t size)
{
    return next_definition(real_realloc, "realloc")(old, size);
}
#endif

// musl's calloc allocates with malloc, which is this library's again: an allocation already
// under way is not another one.
bool in_allocator = false;

template <typename call> void* allocate(call&& next)
{
    const bool outer = in_allocator;
    in_allocator = true;
    void* const got = next();
    in_allocator = outer;
    return got;
}

enum class mode { unknown, inactive, active };
mode current = mode::unknown;
unsigned long fail_from = 0;
unsigned long calls = 0;
const char* log_path = nullptr;

// Where the program's own code is loaded: the first object dl_iterate_phdr reports.
struct code_range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};
code_range program_code;

int note_program_code(dl_phdr_info* info, std::size_t, void*)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            program_code.begin = info->dlpi_addr + segment.p_vaddr;
            program_code.end = program_code.begin + segment.p_memsz;
        }
    }
    return 1; // the program is the first object; stop there
}

bool from_the_program(const void* caller)
{
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    return at >= program_code.begin && at < program_code.end;
}

// getenv and readlink allocate nothing, so they are safe to call from inside malloc.
bool active()
{
    if (current == mode::unknown) {
        current = mode::inactive;
        const char* exe = std::getenv("VESKRUN_FAULT_EXE");
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (exe != nullptr && n > 0) {
            self[n] = '\0';
            if (std::strcmp(exe, self) == 0) {
                current = mode::active;
                const char* from = std::getenv("VESKRUN_FAULT_FROM");
                fail_from = from != nullptr ? std::strtoul(from, nullptr, 10) : 0;
                log_path = std::getenv("VESKRUN_FAULT_LOG");
                dl_iterate_phdr(note_program_code, nullptr);
            }
        }
    }
    return current == mode::active;
}

void log_call(const char* what, std::size_t size, bool failed, bool own)
{
    if (log_path == nullptr) {
        return;
    }
    char line[64];
    std::size_t at = 0;
    auto put = [&](const char* text) {
        while (*text != '\0' && at < sizeof line) {
            line[at++] = *text++;
        }
    };
    if (failed) {
        put("fail ");
    }
    put(own ? "program " : "library ");
    put(what);
    put(" ");
    char digits[24];
    digits[sizeof digits - 1] = '\0';
    put(decimal_digits(size, digits + sizeof digits - 1));
    put("\n");
    const int fd = open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const ssize_t ignored = write(fd, line, at);
        static_cast<void>(ignored);
        close(fd);
    }
}

// True when this allocation, asked for from `caller`, is to fail.
bool inject(const char* what, std::size_t size, const void* caller)
{
    if (in_allocator || !active()) {
        return false;
    }
    const bool failed = fail_from != 0 && ++calls >= fail_from;
    if (fail_from == 0) {
        ++calls;
    }
    log_call(what, size, failed, from_the_program(caller));
    if (failed) {
        errno = ENOMEM;
    }
    return failed;
}

} // namespace

extern "C" void* malloc(std::size_t size)
{
    return inject("malloc", size, __builtin_return_address(0)) ? nullptr
                                                               : allocate([&] { return next_malloc(size); });
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    return inject("calloc", count * size, __builtin_return_address(0))
               ? nullptr
               : allocate([&] { return next_calloc(count, size); });
}

extern "C" void* realloc(void* old, std::size_t size)
{
    return inject("realloc", size, __builtin_return_address(0))
               ? nullptr
               : allocate([&] { return next_realloc(old, size); });
}
