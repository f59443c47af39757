// SPDX-License-Identifier: MIT
// A null-terminated vector of C strings over std::strings, for execve and posix_spawn; valid
// while the strings live.
#pragma once

#include <string>
#include <vector>

inline std::vector<char*> c_vector(const std::vector<std::string>& items)
{
    std::vector<char*> vector;
    vector.reserve(items.size() + 1);
    for (const std::string& item : items) {
        vector.push_back(const_cast<char*>(item.c_str()));
    }
    vector.push_back(nullptr);
    return vector;
}
