// SPDX-License-Identifier: MIT
#include "streams.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

[[noreturn]] void die(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

reset_socket::reset_socket()
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        die("listening socket");
    }
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        die("connect");
    }
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    // Closed with a zero linger time, the peer sends a reset instead of the orderly end.
    const linger abort_on_close = {1, 0};
    if (peer < 0 || setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close) != 0) {
        die("peer");
    }
    close(peer);
    // The reset has arrived once the connection reports an error; poll leaves it to the write.
    pollfd reset = {fd_, POLLIN, 0};
    if (poll(&reset, 1, 10000) != 1 || (reset.revents & POLLERR) == 0) {
        die("no reset from the peer");
    }
}

std::string reset_socket::unavailable()
{
    static const std::string why = [] {
        try {
            const reset_socket probe;
            return std::string();
        } catch (const std::runtime_error& e) {
            return "needs a TCP connection on the loopback, which this network lacks: " +
                   std::string(e.what());
        }
    }();
    return why;
}

reset_socket::~reset_socket()
{
    close(fd_);
}

file_at_largest_offset::file_at_largest_offset(const std::string& path)
{
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        die("create " + path);
    }
    // The largest offset a seek reaches: the file system's largest file size.
    off_t reached = 0;
    for (off_t step = off_t{1} << (sizeof(off_t) * CHAR_BIT - 2); step > 0; step >>= 1) {
        if (lseek(fd_, reached + step, SEEK_SET) >= 0) {
            reached += step;
        }
    }
    if (lseek(fd_, reached, SEEK_SET) != reached) {
        die("seek in " + path);
    }
}

file_at_largest_offset::~file_at_largest_offset()
{
    close(fd_);
}

full_socket_with_timeout::full_socket_with_timeout()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        die("socketpair");
    }
    writer_ = ends[0];
    reader_ = ends[1];
    const int small = 4096;
    const timeval minute = {60, 0}; // far longer than any case waits
    if (setsockopt(writer_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small) != 0 ||
        setsockopt(writer_, SOL_SOCKET, SO_SNDTIMEO, &minute, sizeof minute) != 0) {
        die("socket options");
    }
    const std::string block(1024, 'p');
    for (;;) {
        const ssize_t n = send(writer_, block.data(), block.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (n <= 0) {
            die("fill the socket");
        }
        prefill_.append(block, 0, static_cast<std::size_t>(n));
    }
}

full_socket_with_timeout::~full_socket_with_timeout()
{
    if (writer_ >= 0) {
        close(writer_);
    }
    close(reader_);
}

std::string full_socket_with_timeout::close_writer_and_read()
{
    close(writer_);
    writer_ = -1;
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(reader_, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            die("read the socket");
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

full_seqpacket_socket::full_seqpacket_socket()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        die("socketpair");
    }
    writer_ = ends[0];
    reader_ = ends[1];
    const std::string message(4096, 'q');
    while (send(writer_, message.data(), message.size(), MSG_DONTWAIT) > 0) {
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        die("fill the socket");
    }
}

full_seqpacket_socket::~full_seqpacket_socket()
{
    close(writer_);
    close(reader_);
}

void full_seqpacket_socket::shut_down() const
{
    shutdown(reader_, SHUT_RDWR);
}

strings under_strace(const std::string& error, int when)
{
    if (sanitized()) {
        return {}; // LeakSanitizer refuses to run under a tracer
    }
    static const bool usable = [] {
        const std::string strace = on_path("strace");
        if (access(strace.c_str(), X_OK) != 0) {
            return false;
        }
        const run_result r = run_program(strace, {"strace", "-o", "/dev/null", "/bin/true"}, {});
        return r.exited && r.status == 0;
    }();
    if (!usable) {
        return {};
    }
    // Detached at the exec of the launcher, whose writes are then its own: a launcher of
    // another personality (a 64-bit one started by an i386 Veskrun) would count its writes
    // afresh, and the injection would fail its first.
    strings words = {on_path("strace"), "-o", "/dev/null", "-b", "execve", "-e", "trace=write"};
    if (!error.empty()) {
        words.insert(words.end(), {"-e", "inject=write:error=" + error + ":when=" + std::to_string(when)});
    }
    return words;
}
