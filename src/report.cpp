// SPDX-License-Identifier: MIT
// Every write Veskrun makes: each text gathered through one buffer into few writes, made under
// the output guard, to a stream none of whose writes has failed yet in this run.
#include "report.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "messages.h"
#include "output.h"
#include "output_guard.h"

namespace {

// Once a stream has failed, nothing more is written to it in this run: it holds the whole of
// what was written, or a prefix that stops where writing failed, never a text with a hole.
bool stream_failed[3];

// The text being written, in pieces of a line or two, written whenever the buffer is full.
// Static storage, not the stack: Veskrun may be started with a small stack limit.
int text_fd;
int text_error; // errno of the write that failed, or 0; the rest of the text is dropped
std::size_t text_used;
char text_buffer[8192];

void flush()
{
    if (text_error == 0 && !write_all(text_fd, text_buffer, text_used)) {
        text_error = errno != 0 ? errno : EIO;
    }
    text_used = 0;
}

void put(const char* piece)
{
    for (; *piece != '\0' && text_error == 0; ++piece) {
        if (text_used == sizeof text_buffer) {
            flush();
        }
        text_buffer[text_used++] = *piece;
    }
}

// The launcher's command line, its words between blanks.
void put(const launch_state& state)
{
    put(state.launch_vector[0]);
    for (int i = 1; i < state.launch_count; ++i) {
        put(" ");
        put(state.launch_vector[i]);
    }
}

template <typename... Pieces> void write_text(int fd, const Pieces&... pieces)
{
    if (stream_failed[fd]) {
        return;
    }
    guard_output();
    text_fd = fd;
    text_error = 0;
    (put(pieces), ...);
    flush();
    stream_failed[fd] = text_error != 0;
    release_output(text_error);
}

} // namespace

void print_usage()
{
    write_text(STDOUT_FILENO, usage_text);
}

void print_version()
{
    write_text(STDOUT_FILENO, version_line);
}

void fail(const char* message)
{
    write_text(STDERR_FILENO, message);
    std::exit(status_failure);
}

void print_setting(const char* assignment)
{
    write_text(STDERR_FILENO, "setting '", assignment, "'\n");
}

void trace_launch(const launch_state& state)
{
    write_text(STDERR_FILENO, "running\n  '", state, "'\n\n");
}

// strerror, not perror: perror reads errno, which the guard's calls may have changed, and a C
// library may write its line in pieces, which a full non-blocking stream takes in part.
void report_exec_failure(int error)
{
    write_text(STDERR_FILENO, exec_error_prefix, ": ", strerror(error), "\n");
}
