// SPDX-License-Identifier: MIT
// Writing a whole text to a file descriptor, as a blocking write would, in as few calls.
#pragma once

#include <cerrno>
#include <cstddef>
#include <poll.h>
#include <unistd.h>

#include "text.h"

// How many times in a row a write may fail and be made again: interrupted (EINTR, as a stop and
// continue end a wait with a socket's send timeout), or to a full non-blocking stream (EAGAIN),
// waited for as a blocking write would. Only a tracer or a filter fails them without end.
inline constexpr int write_tries = 100;

// Writes all of [text, text + length) to fd, retrying short writes: a writable descriptor costs
// no call beyond its writes. False on an error, with errno set.
inline bool write_all(int fd, const char* text, std::size_t length)
{
    for (int failed = 0; length > 0;) {
        const ssize_t written = write(fd, text, length);
        const bool full = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        pollfd writable = {fd, POLLOUT, 0};
        if (written > 0) {
            text += written;
            length -= static_cast<std::size_t>(written);
            failed = 0;
        } else if (written == 0 || !(full || errno == EINTR) || ++failed == write_tries) {
            errno = written == 0 ? EIO : errno;
            return false;
        } else if (full) {
            poll(&writable, 1, -1);
        }
    }
    return true;
}
