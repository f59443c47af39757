// SPDX-License-Identifier: MIT
#include "report.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "kernel_signals.h"
#include "messages.h"
#include "output.h"
#include "text.h"

namespace {

// Output must never decide how a run ends. A write to a pipe or socket whose reader has gone
// fails with EPIPE and raises SIGPIPE; a write to a file past the caller's size limit
// (RLIMIT_FSIZE) fails with EFBIG and raises SIGXFSZ. Either signal would kill Veskrun before
// the exec. So while Veskrun writes, both are blocked, and once a write has failed, the guard
// takes back exactly what the writes raised before the caller's mask is restored: a signal the
// kernel raised at this thread, which was not pending for it before. The launcher then starts
// with the caller's mask, dispositions and pending signals, including any sent meanwhile from
// outside. Only runs that write pay for the guard, and only a caller that blocks one of the two
// signals, or a write that failed, pays more than its two calls; a quiet launch makes none.
constexpr int guarded_signals[] = {SIGPIPE, SIGXFSZ};
constexpr kernel_sigset held = kernel_sigset::of(SIGPIPE) | kernel_sigset::of(SIGXFSZ);

// The signal a write's failure raises at the writing thread, or 0.
constexpr int signal_of(int error)
{
    return error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
}

// The signals pending for this thread alone, not its process, among the first 64: the SigPnd
// line of /proc/self/status (Veskrun has one thread, so the process's first thread is this
// one). False when it cannot be read. Static storage: the stack may be small.
char status_text[4096];
bool thread_pending(unsigned long long& pending)
{
    const long fd = syscall(SYS_openat, AT_FDCWD, "/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::size_t used = 0;
    for (long n; used < sizeof status_text - 1 &&
                 (n = syscall(SYS_read, fd, status_text + used, sizeof status_text - 1 - used)) > 0;) {
        used += static_cast<std::size_t>(n);
    }
    syscall(SYS_close, fd);
    status_text[used] = '\0';
    constexpr char name[] = "\nSigPnd:\t";
    for (const char* p = status_text; *p != '\0'; ++p) {
        if (!begins_with(p, name)) {
            continue;
        }
        // Hexadecimal, the highest signal first: the last 16 digits are the first 64 signals.
        pending = 0;
        for (p += sizeof name - 1; (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'); ++p) {
            pending = pending << 4 | static_cast<unsigned>(*p <= '9' ? *p - '0' : *p - 'a' + 10);
        }
        return true;
    }
    return false;
}

constexpr bool has(unsigned long long first_64, int signal)
{
    return (first_64 >> (signal - 1) & 1) != 0;
}

class output_guard {
  public:
    output_guard()
    {
        change_signal_mask(SIG_BLOCK, &held, &old_mask_);
        // Only a signal the caller blocks can be pending already; where one is, whether it is
        // this thread's decides whether a failed write adds one.
        if (old_mask_.has(SIGPIPE) || old_mask_.has(SIGXFSZ)) {
            before_ = pending_signals();
            if (before_.has(SIGPIPE) || before_.has(SIGXFSZ)) {
                knows_thread_before_ = thread_pending(thread_before_);
            }
        }
    }
    output_guard(const output_guard&) = delete;
    output_guard& operator=(const output_guard&) = delete;
    ~output_guard()
    {
        if (may_raise_ != 0) {
            take_back_what_was_raised();
        }
        change_signal_mask(SIG_SETMASK, &old_mask_, nullptr);
    }

    // How a write ended: 0, or the errno it failed with.
    void note(int error)
    {
        const int signal = signal_of(error);
        if (signal != 0) {
            may_raise_ |= 1ULL << (signal - 1);
        }
    }

  private:
    // A failed write's signal is pending for this thread now; it was raised by the write, not
    // merged into one pending before, unless the thread had one already. One is taken back,
    // the thread's own first, never one that is the process's.
    void take_back_what_was_raised() const
    {
        const kernel_sigset after = pending_signals();
        for (const int signal : guarded_signals) {
            if (!has(may_raise_, signal) || !after.has(signal)) {
                continue;
            }
            if (before_.has(signal)) {
                unsigned long long thread_after = 0;
                if (!knows_thread_before_ || has(thread_before_, signal) || !thread_pending(thread_after) ||
                    !has(thread_after, signal)) {
                    continue; // the thread's was there before, or it cannot be told: keep it
                }
            }
            take_pending_signal(signal);
        }
    }

    kernel_sigset old_mask_{};
    kernel_sigset before_{};               // pending before, where the caller blocks one of the two
    unsigned long long thread_before_ = 0; // the thread's own part of it, the first 64 signals
    bool knows_thread_before_ = false;
    unsigned long long may_raise_ = 0; // the signals of the writes' failures
};

// Once a stream has failed, nothing more is written to it in this run: it holds the whole of
// what was written, or a prefix that stops where writing failed. Indexed by descriptor.
bool stream_failed[3];

// Pieces of a line or two; longer texts take more than one write. Static storage, not the
// stack: Veskrun may be started with a small stack limit, and the buffer outlives no write.
constexpr std::size_t piece_buffer_size = 8192;
char piece_buffer[piece_buffer_size];

void write_text(int fd, const char* text, std::size_t length)
{
    if (stream_failed[fd]) {
        return;
    }
    output_guard guard;
    if (!write_all(fd, text, length)) {
        stream_failed[fd] = true;
        guard.note(errno);
    }
}

// Writes what `put` gathers to standard error through the piece buffer, under a guard.
template <typename Put> void write_pieces(Put put)
{
    if (stream_failed[STDERR_FILENO]) {
        return;
    }
    output_guard guard;
    buffered_output out(STDERR_FILENO, piece_buffer, sizeof piece_buffer);
    put(out);
    if (!out.flush()) {
        stream_failed[STDERR_FILENO] = true;
        guard.note(out.error());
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
    write_pieces([assignment](buffered_output& out) {
        out.put("setting '");
        out.put(assignment);
        out.put("'\n");
    });
}

void trace_launch(const launch_state& state)
{
    write_pieces([&state](buffered_output& out) {
        out.put("running\n  '");
        out.put(state.launch_vector[0]);
        for (int i = 1; i < state.launch_count; ++i) {
            out.put(" ");
            out.put(state.launch_vector[i]);
        }
        out.put("'\n\n");
    });
}

void report_exec_failure(int error)
{
    // strerror, not perror: perror reads errno, which the guard's calls may have changed, and
    // a C library may write its line in pieces, which a full non-blocking stream takes in part.
    const char* const text = strerror(error);
    write_pieces([text](buffered_output& out) {
        out.put(exec_error_prefix);
        out.put(": ");
        out.put(text);
        out.put("\n");
    });
}
