// SPDX-License-Identifier: MIT
// A launcher for the tests that reports the signal state it was started with: the SigPnd,
// ShdPnd, SigBlk and SigIgn lines of /proc/self/status, then each pending signal's details as
// the kernel hands them over (the thread's first), copied to the file SIGNAL_REPORT names.
// A file-size limit and a descriptor limit it was started with are lifted first (to the hard
// limits), and an empty file system a caller mounted over /proc is taken away again (a caller
// that masks /proc runs as root in a mount namespace of its own), so that the report is written
// whatever the caller's output was tried under.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

int main()
{
    for (const int resource : {RLIMIT_FSIZE, RLIMIT_NOFILE}) {
        rlimit limit{};
        getrlimit(resource, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(resource, &limit);
    }
    const char* report = std::getenv("SIGNAL_REPORT");
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr && umount2("/proc", MNT_DETACH) == 0) {
        status = std::fopen("/proc/self/status", "r");
    }
    FILE* out = report != nullptr ? std::fopen(report, "w") : nullptr;
    if (status == nullptr || out == nullptr) {
        return 99;
    }
    char line[512];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        for (const char* name : {"SigPnd:", "ShdPnd:", "SigBlk:", "SigIgn:"}) {
            if (std::strncmp(line, name, std::strlen(name)) == 0) {
                std::fputs(line, out);
            }
        }
    }
    // Every pending signal taken out, with the code and the sender it carries (this process
    // itself as "self", since a direct start and a run through Veskrun have other pids). The
    // kernel's call, not sigtimedwait: glibc's reports SI_TKILL as SI_USER.
    sigset_t pending;
    sigpending(&pending);
    for (int signal = 1; signal < SIGRTMAX; ++signal) {
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        const struct timespec no_wait = {0, 0};
        siginfo_t info{};
        while (sigismember(&pending, signal) == 1 &&
               syscall(SYS_rt_sigtimedwait, &one, &info, &no_wait, _NSIG / 8) == signal) {
            if (info.si_pid == getpid()) {
                std::fprintf(out, "Signal %d: code %d, from self\n", signal, info.si_code);
            } else {
                std::fprintf(out, "Signal %d: code %d, from %d\n", signal, info.si_code, info.si_pid);
            }
        }
    }
    return std::fclose(out) == 0 ? 0 : 99;
}
