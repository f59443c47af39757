// SPDX-License-Identifier: MIT
// Writing to a file descriptor: whole texts, and many small pieces gathered through a buffer
// into few writes. Shared by Veskrun and the stand-in launcher. Neither installs a signal
// handler, so a write is never interrupted and is not retried for EINTR.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <unistd.h>

#include "text.h"

// Writes all of [text, text + length) to fd, retrying short writes. False on an error.
inline bool write_all(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written <= 0) {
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
// goes, so the stream is as unbuffered as one write per piece once the caller goes on.
class buffered_output {
  public:
    buffered_output(int fd, char* buffer, std::size_t size) : fd_(fd), buffer_(buffer), size_(size) {}
    buffered_output(const buffered_output&) = delete;
    buffered_output& operator=(const buffered_output&) = delete;
    ~buffered_output() { flush(); }

    void put(const char* text, std::size_t length)
    {
        while (length > 0) {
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

    // False once any write has failed; what a failed write held is dropped.
    bool flush()
    {
        if (!write_all(fd_, buffer_, used_) && error_ == 0) {
            error_ = errno != 0 ? errno : EIO;
        }
        used_ = 0;
        return error_ == 0;
    }
    // What the first failed write failed with (errno), or 0.
    int error() const { return error_; }

  private:
    int fd_;
    char* buffer_;
    std::size_t size_;
    std::size_t used_ = 0;
    int error_ = 0;
};
