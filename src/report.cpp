// SPDX-License-Identifier: MIT
#include "report.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "messages.h"
#include "output.h"
#include "output_guard.h"
#include "text.h"

namespace {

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
