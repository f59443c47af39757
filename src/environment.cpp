// SPDX-License-Identifier: MIT
#include "environment.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// True when entry is "NAME=..." for the NAME of `assignment`.
bool same_name(const char* entry, const char* assignment, std::size_t name_length)
{
    for (std::size_t i = 0; i <= name_length; ++i) { // the '=' included
        if (entry[i] != assignment[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool put_only_entry(char* assignment, std::size_t name_length)
{
    if (putenv(assignment) != 0) {
        return false;
    }
    // putenv has put ours in place of the first entry of the name, or added it: drop the rest,
    // keeping every other entry in its order.
    char** kept = environ;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (*entry == assignment || !same_name(*entry, assignment, name_length)) {
            *kept++ = *entry;
        }
    }
    *kept = nullptr;
    return true;
}
