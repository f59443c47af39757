// SPDX-License-Identifier: MIT
// Streams that fail as callers' streams do: a socket its peer has reset, a file at the largest
// offset its file system allows, and a write made to fail by strace's fault injection.
#pragma once

#include <string>

#include "harness.h"

// A TCP connection on the loopback whose peer has closed it with a reset: the first write fails
// with ECONNRESET and raises nothing, a later one with EPIPE and SIGPIPE.
class reset_socket {
  public:
    // Why no such connection can be had here (no loopback interface, as in a builder's network
    // namespace of its own), or empty.
    static std::string unavailable();

    reset_socket();
    ~reset_socket();
    reset_socket(const reset_socket&) = delete;
    reset_socket& operator=(const reset_socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// `path` opened for writing at the largest offset its file system allows (found by seeking):
// a write fails with EFBIG, and raises no SIGXFSZ, since no size limit is passed.
class file_at_largest_offset {
  public:
    explicit file_at_largest_offset(const std::string& path);
    ~file_at_largest_offset();
    file_at_largest_offset(const file_at_largest_offset&) = delete;
    file_at_largest_offset& operator=(const file_at_largest_offset&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// A Unix stream socket pair whose writing end has a small send buffer, a send timeout
// (SO_SNDTIMEO) and is full: a write to it waits, and a writer stopped and continued there
// gets EINTR from the kernel, though it has no handler. The reading end is this object's.
class full_socket_with_timeout {
  public:
    full_socket_with_timeout();
    ~full_socket_with_timeout();
    full_socket_with_timeout(const full_socket_with_timeout&) = delete;
    full_socket_with_timeout& operator=(const full_socket_with_timeout&) = delete;
    int writer() const { return writer_; }
    // What was put in before anyone wrote.
    const std::string& prefill() const { return prefill_; }
    // Closes this process's writing end, once the writer is started, and reads to the end.
    std::string close_writer_and_read();

  private:
    int writer_ = -1;
    int reader_ = -1;
    std::string prefill_;
};

// A Unix SOCK_SEQPACKET pair whose reader's queue is full: a write to the writing end waits.
// Shut down by this object, the waiting write fails with EPIPE and, unlike a stream's, raises
// no SIGPIPE. The reading end is this object's.
class full_seqpacket_socket {
  public:
    full_seqpacket_socket();
    ~full_seqpacket_socket();
    full_seqpacket_socket(const full_seqpacket_socket&) = delete;
    full_seqpacket_socket& operator=(const full_seqpacket_socket&) = delete;
    int writer() const { return writer_; }
    void shut_down() const;

  private:
    int writer_ = -1;
    int reader_ = -1;
};

// The words that run a program under strace with its `when`th write failing with `error`
// (an errno name: EIO, EAGAIN), strace's own output discarded; with no error, under strace
// alone. Empty where strace cannot trace here (not installed, tracing not allowed, or a
// sanitized build, whose LeakSanitizer refuses to run under a tracer).
strings under_strace(const std::string& error = "", int when = 1);
