// SPDX-License-Identifier: MIT
// Helpers for the short strings of a command line. They are inline rather than libc's because
// every symbol the program imports costs a look-up at start-up (it binds immediately), and
// the strings they see are a few characters long.
#pragma once

#include <cstddef>
#include <cstring>

inline std::size_t text_length(const char* text)
{
    const char* end = text;
    while (*end != '\0') {
        ++end;
    }
    return static_cast<std::size_t>(end - text);
}

// The length of text, or limit when it is at least that long, without reading further.
inline std::size_t bounded_length(const char* text, std::size_t limit)
{
    std::size_t length = 0;
    while (length < limit && text[length] != '\0') {
        ++length;
    }
    return length;
}

// Writes `first` and then `second` with its terminator into `out`; the caller has checked that
// first_length + second_length + 1 bytes fit.
inline void join(char* out, const char* first, std::size_t first_length, const char* second,
                 std::size_t second_length)
{
    std::memcpy(out, first, first_length);
    std::memcpy(out + first_length, second, second_length + 1);
}

inline bool equals(const char* text, const char* other)
{
    while (*text != '\0' && *text == *other) {
        ++text;
        ++other;
    }
    return *text == *other;
}

inline bool begins_with(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text != *prefix) {
            return false;
        }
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
