// SPDX-License-Identifier: MIT
// Putting a variable into the process environment as the only entry of its name, and taking a
// name's entries out: the environment the exec hands to the launcher.
#pragma once

#include <cstddef>

// Puts `assignment` ("NAME=value", kept, not copied) into the environment as the only entry of
// its name; name_length is the length of NAME. putenv replaces only the first entry of a name,
// and an environment built by hand can hold several: a later one could be what the runtime
// reads. Returns false, changing nothing, when the environment refuses the assignment.
bool put_only_entry(char* assignment, std::size_t name_length);

// Drops every entry of a name from the environment; `name_and_equals` is "NAME=", name_length
// the length of NAME. Allocates nothing, so it cannot fail.
void drop_entries(const char* name_and_equals, std::size_t name_length);

// Drops every entry that is `name` alone, without '=' and a value: no getenv finds one, but
// whoever reads the environment whole does.
void drop_bare_entries(const char* name);
