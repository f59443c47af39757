// SPDX-License-Identifier: MIT
// Writing to a file descriptor: whole texts, and many small pieces gathered through a buffer
// into few writes. Shared by Veskrun and the stand-in launcher.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <unistd.h>

#include "kernel_signals.h"
#include "text.h"

// Waits until fd takes a write, for a descriptor the caller left non-blocking (O_NONBLOCK), as
// a blocking write would have waited. Through the kernel's own call, which needs no import of
// its own: ppoll (on a 32-bit architecture its 64-bit-time call first, which a kernel without
// the old time calls has alone), or poll where a filter refuses ppoll; pselect6 where the
// architecture has no poll. False when even the wait fails.
inline bool wait_until_writable(int fd)
{
    struct pollfd_layout { // struct pollfd, without <poll.h>'s inline wrappers
        int fd;
        short events;
        short revents;
    } wanted = {fd, 0x004 /* POLLOUT */, 0};
#ifdef SYS_ppoll_time64
    if (syscall(SYS_ppoll_time64, &wanted, 1UL, nullptr, nullptr, sizeof(kernel_sigset)) >= 0) {
        return true;
    }
#endif
#ifdef SYS_ppoll
    if (syscall(SYS_ppoll, &wanted, 1UL, nullptr, nullptr, sizeof(kernel_sigset)) >= 0) {
        return true;
    }
#endif
#ifdef SYS_poll
    return syscall(SYS_poll, &wanted, 1UL, -1) >= 0;
#else
    // A set of descriptors as select takes it: one bit each, in the kernel's longs.
    constexpr unsigned bits = 8 * sizeof(unsigned long);
    unsigned long writable[1024 / bits] = {};
    const auto at = static_cast<unsigned>(fd);
    if (at >= 1024) {
        return false;
    }
    writable[at / bits] = 1UL << (at % bits);
    return syscall(SYS_pselect6, fd + 1, nullptr, writable, nullptr, nullptr, nullptr) >= 0;
#endif
}

// Writes all of [text, text + length) to fd, retrying short writes, and waiting where a
// non-blocking descriptor is full (EAGAIN), so that only a write that cannot be made fails:
// a writable descriptor costs no call beyond its writes. A write or a wait interrupted (EINTR)
// is made again: neither program installs a signal handler, but the kernel interrupts a wait
// with a timeout of its own (a socket's SO_SNDTIMEO) when the process is stopped and
// continued. False on an error, with errno set.
inline bool write_all(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_until_writable(fd) && errno != EINTR) {
                errno = EAGAIN;
                return false;
            }
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// The decimal digits of n, written backwards so as to end at `end`; returns their first.
inline char* decimal_digits(unsigned long n, char* end)
{
    do {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return end;
}

// Gathers pieces in the caller's buffer; everything is written by flush(), or when the object
// goes, so the stream is as unbuffered as one write per piece once the caller goes on. Once a
// write has failed nothing more is written, so what reaches the stream is the whole text or a
// prefix of it that stops where writing failed, never a text with a piece missing.
class buffered_output {
  public:
    buffered_output(int fd, char* buffer, std::size_t size) : fd_(fd), buffer_(buffer), size_(size) {}
    buffered_output(const buffered_output&) = delete;
    buffered_output& operator=(const buffered_output&) = delete;
    ~buffered_output() { flush(); }

    void put(const char* text, std::size_t length)
    {
        while (length > 0 && error_ == 0) {
            if (used_ == size_) {
                flush();
            }
            const std::size_t part = length < size_ - used_ ? length : size_ - used_;
            std::memcpy(buffer_ + used_, text, part);
            used_ += part;
            text += part;
            length -= part;
        }
    }
    void put(const char* text) { put(text, text_length(text)); }
    void put_char(char c) { put(&c, 1); }
    void put_number(unsigned long n)
    {
        char digits[24];
        const char* first = decimal_digits(n, digits + sizeof digits);
        put(first, static_cast<std::size_t>(digits + sizeof digits - first));
    }

    // False once a write has failed; what it held, and everything after, is dropped.
    bool flush()
    {
        if (error_ == 0 && !write_all(fd_, buffer_, used_)) {
            error_ = errno != 0 ? errno : EIO;
        }
        used_ = 0;
        return error_ == 0;
    }
    // What the failed write failed with (errno), or 0.
    int error() const { return error_; }

  private:
    int fd_;
    char* buffer_;
    std::size_t size_;
    std::size_t used_ = 0;
    int error_ = 0;
};
