// SPDX-License-Identifier: MIT
#include "report.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

#include "messages.h"
#include "output.h"

namespace {

// Output must never decide how a run ends. A write to a pipe whose reader has gone fails with
// EPIPE and raises SIGPIPE; a write to a file past the caller's size limit (RLIMIT_FSIZE) fails
// with EFBIG and raises SIGXFSZ. Either signal would kill Veskrun before the exec. So while
// Veskrun writes, both are blocked. A write that failed so raised its signal at this thread,
// and the kernel hands a thread's own pending signals out before the process's: exactly that
// one is taken back, before the caller's mask is restored. The launcher then starts with the
// caller's mask, dispositions and pending signals, including any sent meanwhile from outside.
// Only runs that write pay for it; a quiet launch makes none of these calls. The kernel's own
// calls, through the one syscall import, keep the import table short.
using kernel_sigset = unsigned long long; // the kernel's sigset_t: 64 signals

constexpr kernel_sigset bit(int signal)
{
    return kernel_sigset{1} << (signal - 1);
}

class output_guard {
  public:
    output_guard() { call(SYS_rt_sigprocmask, SIG_BLOCK, &held, &old_mask_); }
    output_guard(const output_guard&) = delete;
    output_guard& operator=(const output_guard&) = delete;
    ~output_guard()
    {
        take_back(SIGPIPE);
        take_back(SIGXFSZ);
        call(SYS_rt_sigprocmask, SIG_SETMASK, &old_mask_, nullptr);
    }

    // How a write ended: 0, or the errno it failed with.
    void note(int error)
    {
        if (error == EPIPE) {
            raised_ |= bit(SIGPIPE);
        } else if (error == EFBIG) {
            raised_ |= bit(SIGXFSZ);
        }
    }

  private:
    static constexpr kernel_sigset held = bit(SIGPIPE) | bit(SIGXFSZ);
    template <typename... Args> static void call(long number, Args... args)
    {
        syscall(number, args..., sizeof(kernel_sigset));
    }
    // One pending `signal`, the thread's own first, when a write raised it.
    void take_back(int signal) const
    {
        if ((raised_ & bit(signal)) != 0) {
            const kernel_sigset one = bit(signal);
            const timespec no_wait = {};
            call(SYS_rt_sigtimedwait, &one, nullptr, &no_wait);
        }
    }

    kernel_sigset old_mask_ = 0;
    kernel_sigset raised_ = 0;
};

// Pieces of a line or two; longer texts take more than one write.
constexpr std::size_t piece_buffer_size = 8192;

void write_text(int fd, const char* text, std::size_t length)
{
    output_guard guard;
    if (!write_all(fd, text, length)) {
        guard.note(errno);
    }
}

} // namespace

void print_usage()
{
    write_text(STDOUT_FILENO, usage_text, sizeof usage_text - 1);
}

void print_version()
{
    write_text(STDOUT_FILENO, version_line, sizeof version_line - 1);
}

void fail(const char* message)
{
    write_text(STDERR_FILENO, message, text_length(message));
    std::exit(status_failure);
}

void print_setting(const char* assignment)
{
    output_guard guard;
    char buffer[piece_buffer_size];
    buffered_output out(STDERR_FILENO, buffer, sizeof buffer);
    out.put("setting '");
    out.put(assignment);
    out.put("'\n");
    out.flush();
    guard.note(out.error());
}

void trace_launch(const launch_state& state)
{
    output_guard guard;
    char buffer[piece_buffer_size];
    buffered_output out(STDERR_FILENO, buffer, sizeof buffer);
    out.put("running\n  '");
    out.put(state.launch_vector[0]);
    for (int i = 1; i < state.launch_count; ++i) {
        out.put(" ");
        out.put(state.launch_vector[i]);
    }
    out.put("'\n\n");
    out.flush();
    guard.note(out.error());
}

void report_exec_failure()
{
    output_guard guard; // its calls cannot fail, so errno still holds the exec's error
    perror(exec_error_prefix);
    // The exec fails with neither EPIPE nor EFBIG, so either one now is perror's write's.
    guard.note(errno);
}
