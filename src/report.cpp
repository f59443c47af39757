#include "report.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "text.h"
#include "texts.h"

namespace {

// Writes all of [text, text + length) to fd, retrying short writes; gives up silently on an
// error. No signal handler is ever installed, so a write is never interrupted.
void write_all(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void write_text(int fd, const char* text)
{
    write_all(fd, text, text_length(text));
}

// Gathers many small pieces into few writes. Everything is flushed before the caller goes on,
// so the stream is as unbuffered as one write per piece, without a system call per piece.
class piece_writer {
  public:
    explicit piece_writer(int fd) : fd_(fd) {}
    piece_writer(const piece_writer&) = delete;
    piece_writer& operator=(const piece_writer&) = delete;
    ~piece_writer() { flush(); }

    void put(const char* text)
    {
        for (std::size_t length = text_length(text); length > 0;) {
            if (used_ == sizeof buffer_) {
                flush();
            }
            const std::size_t room = sizeof buffer_ - used_;
            const std::size_t part = length < room ? length : room;
            std::memcpy(buffer_ + used_, text, part);
            used_ += part;
            text += part;
            length -= part;
        }
    }

    void flush()
    {
        write_all(fd_, buffer_, used_);
        used_ = 0;
    }

  private:
    int fd_;
    std::size_t used_ = 0;
    char buffer_[8192];
};

} // namespace

void print_usage()
{
    write_all(STDOUT_FILENO, usage_text, sizeof usage_text - 1);
}

void print_version()
{
    write_all(STDOUT_FILENO, version_line, sizeof version_line - 1);
}

void fail(const char* message)
{
    write_text(STDERR_FILENO, message);
    std::exit(status_failure);
}

void print_setting(const char* assignment)
{
    piece_writer out(STDERR_FILENO);
    out.put("setting '");
    out.put(assignment);
    out.put("'\n");
}

void trace_launch(const launch_state& state)
{
    piece_writer out(STDERR_FILENO);
    out.put("running\n  '");
    out.put(state.launch_vector[0]);
    for (int i = 1; i < state.launch_count; ++i) {
        out.put(" ");
        out.put(state.launch_vector[i]);
    }
    out.put("'\n\n");
}
