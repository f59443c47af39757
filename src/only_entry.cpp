// SPDX-License-Identifier: MIT
// The environment's entries of one name: putting ours in as the only one, and taking a name's
// entries out, keeping the other entries in their order.
#include "only_entry.h"

#include <cstdlib>
#include <unistd.h>

#include "text.h"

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

// Drops every entry named as `assignment` is, but `keep`, keeping the others in their order.
void drop_others(const char* assignment, std::size_t name_length, const char* keep)
{
    char** kept = environ;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (*entry == keep || !same_name(*entry, assignment, name_length)) {
            *kept++ = *entry;
        }
    }
    *kept = nullptr;
}

} // namespace

bool put_only_entry(char* assignment, std::size_t name_length)
{
    if (putenv(assignment) != 0) {
        return false;
    }
    // putenv has put ours in place of the first entry of the name, or added it: drop the rest.
    drop_others(assignment, name_length, assignment);
    return true;
}

void drop_entries(const char* name_and_equals, std::size_t name_length)
{
    drop_others(name_and_equals, name_length, nullptr);
}

void drop_bare_entries(const char* name)
{
    char** kept = environ;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!equals(*entry, name)) {
            *kept++ = *entry;
        }
    }
    *kept = nullptr;
}
