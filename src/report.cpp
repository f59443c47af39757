// SPDX-License-Identifier: MIT
#include "report.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

#include "messages.h"
#include "output.h"

namespace {

// Output must never decide how a run ends. Writing to a pipe whose reader has gone fails with
// EPIPE and raises SIGPIPE, which would kill Veskrun before the exec. So while Veskrun writes,
// SIGPIPE is blocked; a SIGPIPE that those writes raised is taken back before the caller's mask
// is restored, and the launcher starts with the caller's mask, dispositions and pending
// signals. Only runs that write pay for it; a quiet launch makes none of these calls. The
// kernel's own calls, through the one syscall import, keep the import table short.
class sigpipe_held {
  public:
    sigpipe_held()
    {
        const kernel_sigset pipe = bit(SIGPIPE);
        call(SYS_rt_sigprocmask, SIG_BLOCK, &pipe, &old_mask_);
        call(SYS_rt_sigpending, &pending_before_);
    }
    sigpipe_held(const sigpipe_held&) = delete;
    sigpipe_held& operator=(const sigpipe_held&) = delete;
    ~sigpipe_held()
    {
        kernel_sigset pending = 0;
        call(SYS_rt_sigpending, &pending);
        const kernel_sigset pipe = bit(SIGPIPE);
        if ((pending & pipe) != 0 && (pending_before_ & pipe) == 0) {
            const timespec no_wait = {};
            call(SYS_rt_sigtimedwait, &pipe, nullptr, &no_wait);
        }
        call(SYS_rt_sigprocmask, SIG_SETMASK, &old_mask_, nullptr);
    }

  private:
    using kernel_sigset = unsigned long long; // the kernel's sigset_t: 64 signals
    static constexpr kernel_sigset bit(int signal) { return kernel_sigset{1} << (signal - 1); }
    template <typename... Args> static void call(long number, Args... args)
    {
        syscall(number, args..., sizeof(kernel_sigset));
    }

    kernel_sigset old_mask_ = 0;
    kernel_sigset pending_before_ = 0;
};

// Pieces of a line or two; longer texts take more than one write.
constexpr std::size_t piece_buffer_size = 8192;

void write_text(int fd, const char* text, std::size_t length)
{
    const sigpipe_held held;
    write_all(fd, text, length);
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
    const sigpipe_held held;
    char buffer[piece_buffer_size];
    buffered_output out(STDERR_FILENO, buffer, sizeof buffer);
    out.put("setting '");
    out.put(assignment);
    out.put("'\n");
}

void trace_launch(const launch_state& state)
{
    const sigpipe_held held;
    char buffer[piece_buffer_size];
    buffered_output out(STDERR_FILENO, buffer, sizeof buffer);
    out.put("running\n  '");
    out.put(state.launch_vector[0]);
    for (int i = 1; i < state.launch_count; ++i) {
        out.put(" ");
        out.put(state.launch_vector[i]);
    }
    out.put("'\n\n");
}

void report_exec_failure()
{
    const sigpipe_held held; // its calls cannot fail, so errno still holds the exec's error
    perror(exec_error_prefix);
}
