// SPDX-License-Identifier: MIT
// What is under test, settled once: each variable from the environment (CTest's), or, for a
// binary run by hand, from <build>/tests/environment/<VESKRUN_LEVEL>.env (default.env when
// VESKRUN_LEVEL is unset), which the build writes from the same list as CTest's.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"

namespace {

test_paths the_paths;

// The build tree this test binary lives in: <build>/tests/<binary>.
std::string build_tree()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return ".";
    }
    self[n] = '\0';
    return std::filesystem::path(self).parent_path().parent_path();
}

std::map<std::string, std::string> read_environment_file(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return values;
}

strings words_of(const std::string& text)
{
    std::istringstream in(text);
    strings words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

} // namespace

const test_paths& paths()
{
    return the_paths;
}

bool settle_paths()
{
    const char* level = std::getenv("VESKRUN_LEVEL");
    const std::string file = build_tree() + "/tests/environment/" +
                             (level != nullptr && *level != '\0' ? std::string(level) : "default") + ".env";
    const std::map<std::string, std::string> from_file = read_environment_file(file);
    const auto value = [&](const char* name) -> std::string {
        if (const char* given = std::getenv(name)) {
            return given;
        }
        const auto it = from_file.find(name);
        return it != from_file.end() ? it->second : std::string();
    };

    for (const test_path_entry& entry : test_path_entries) {
        const std::string given = value(entry.variable);
        if (entry.kind == test_path_kind::words) {
            the_paths.*entry.words = words_of(given);
            continue;
        }
        std::string& text = the_paths.*entry.text;
        text = given;
        if (entry.kind == test_path_kind::text) {
            continue;
        }
        if (text.empty()) {
            std::fprintf(stderr,
                         "%s: %s is not set, and %s does not give it (build the project, or set %s)\n",
                         program_invocation_short_name, entry.variable, file.c_str(), entry.variable);
            return false;
        }
        if (entry.kind == test_path_kind::set) {
            continue;
        }
        // The stand-in is linked into scratch homes, so every path must hold from anywhere.
        text = std::filesystem::absolute(text).lexically_normal();
        struct stat info {};
        if (stat(text.c_str(), &info) != 0) {
            std::fprintf(stderr, "%s: %s: nothing at %s (build the project, or set %s)\n",
                         program_invocation_short_name, entry.variable, text.c_str(), entry.variable);
            return false;
        }
    }
    return true;
}
