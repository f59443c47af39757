// SPDX-License-Identifier: MIT
// The stand-in's writer: many small pieces gathered through a buffer into few writes.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "output.h"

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
