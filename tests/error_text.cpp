// SPDX-License-Identifier: MIT
// Prints the C library's text for each error given, one a line. Built for the target like
// Veskrun, so that the tests compare what Veskrun prints with its own C library's words. An
// error is given by its name (ELOOP), since the test programs may be another processor's, whose
// numbers differ (MIPS), or by its number.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct error_name {
    const char* name;
    int number;
};

#define VESKRUN_ERROR(name)                                                                                  \
    {                                                                                                        \
#name, name                                                                                          \
    }
const error_name error_names[] = {
    VESKRUN_ERROR(E2BIG),      VESKRUN_ERROR(EACCES),       VESKRUN_ERROR(EAGAIN),  VESKRUN_ERROR(EBADF),
    VESKRUN_ERROR(ECONNRESET), VESKRUN_ERROR(EFAULT),       VESKRUN_ERROR(EFBIG),   VESKRUN_ERROR(EINTR),
    VESKRUN_ERROR(EINVAL),     VESKRUN_ERROR(EIO),          VESKRUN_ERROR(EISDIR),  VESKRUN_ERROR(ELOOP),
    VESKRUN_ERROR(EMFILE),     VESKRUN_ERROR(ENAMETOOLONG), VESKRUN_ERROR(ENOENT),  VESKRUN_ERROR(ENOEXEC),
    VESKRUN_ERROR(ENOMEM),     VESKRUN_ERROR(ENOSPC),       VESKRUN_ERROR(ENOSYS),  VESKRUN_ERROR(ENOTDIR),
    VESKRUN_ERROR(EPERM),      VESKRUN_ERROR(EPIPE),        VESKRUN_ERROR(ETXTBSY),
};
#undef VESKRUN_ERROR

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        int number = -1;
        if (argv[i][0] >= '0' && argv[i][0] <= '9') {
            number = std::atoi(argv[i]);
        }
        for (const error_name& e : error_names) {
            if (std::strcmp(e.name, argv[i]) == 0) {
                number = e.number;
            }
        }
        if (number < 0) {
            std::fprintf(stderr, "error-text: unknown error %s\n", argv[i]);
            return 2;
        }
        std::printf("%s\n", std::strerror(number));
    }
    return 0;
}
