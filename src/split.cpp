// SPDX-License-Identifier: MIT
// Splitting the first argument at blanks and tabs into the words a #! line meant, in place in
// the caller's vector (split.h shows how).
#include "split.h"

#include <cstdlib>
#include <cstring>

#include "messages.h"

namespace {

// The only word separators: newline, carriage return and the rest stay inside a word.
constexpr bool is_separator(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool starts_word(const char* text, std::size_t at)
{
    return !is_separator(text[at]) && (at == 0 || is_separator(text[at - 1]));
}

} // namespace

const char* split_first_argument(launch_state& state)
{
    const char* const first = state.argv[1];
    if (first[0] != '-' || first[1] != '-') {
        return nullptr;
    }

    std::size_t words = 0;
    std::size_t length = 0;
    for (; first[length] != '\0'; ++length) {
        if (starts_word(first, length)) {
            ++words;
        }
    }
    if (words < 2) {
        return nullptr;
    }

    // The program name, the words, the arguments after the first and the null entry.
    const std::size_t old_count = static_cast<std::size_t>(state.argc);
    auto** const vector = static_cast<char**>(std::malloc((words + old_count) * sizeof(char*)));
    if (vector == nullptr) {
        return malloc_failure_message;
    }
    auto* const copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) {
        return malloc_failure_message;
    }
    std::memcpy(copy, first, length + 1);

    std::size_t count = 0;
    vector[count++] = state.argv[0];
    // Read the caller's string, write only the copy.
    for (std::size_t at = 0; at < length; ++at) {
        if (is_separator(first[at])) {
            copy[at] = '\0';
        } else if (starts_word(first, at)) {
            vector[count++] = copy + at;
        }
    }
    for (std::size_t i = 2; i < old_count; ++i) {
        vector[count++] = state.argv[i];
    }
    vector[count] = nullptr;

    state.argc = static_cast<int>(count);
    state.argv = vector;
    return nullptr;
}
