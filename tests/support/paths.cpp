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

    test_paths& p = the_paths;
    p.level = value("VESKRUN_LEVEL");
    p.level_features = words_of(value("VESKRUN_LEVEL_FEATURES"));
    p.known_levels = words_of(value("VESKRUN_KNOWN_LEVELS"));
    p.veskrun = value("VESKRUN");
    p.other_linkage = value("VESKRUN_OTHER_LINKAGE");
    p.archtest_veskrun = value("VESKRUN_ARCHTEST");
    p.archtest_home = value("VESKRUN_ARCHTEST_HOME");
    p.homed_veskrun = value("VESKRUN_HOMED");
    p.standin = value("VESKRUN_STANDIN");
    p.signal_launcher = value("VESKRUN_SIGNAL_LAUNCHER");
    p.fault_library = value("VESKRUN_FAULT_LIBRARY");
    p.error_text = value("VESKRUN_ERROR_TEXT");
    p.build_dir = value("VESKRUN_BUILD_DIR");
    p.emulator = words_of(value("VESKRUN_EMULATOR"));
    p.qemu_x86_64 = value("VESKRUN_QEMU_X86_64");
    p.readelf = value("VESKRUN_READELF");
    p.nm = value("VESKRUN_NM");
    p.objdump = value("VESKRUN_OBJDUMP");

    const std::pair<const char*, std::string*> required[] = {
        {"VESKRUN_LEVEL", &p.level},
        {"VESKRUN", &p.veskrun},
        {"VESKRUN_ARCHTEST", &p.archtest_veskrun},
        {"VESKRUN_ARCHTEST_HOME", &p.archtest_home},
        {"VESKRUN_HOMED", &p.homed_veskrun},
        {"VESKRUN_STANDIN", &p.standin},
        {"VESKRUN_SIGNAL_LAUNCHER", &p.signal_launcher},
        {"VESKRUN_FAULT_LIBRARY", &p.fault_library},
        {"VESKRUN_ERROR_TEXT", &p.error_text},
        {"VESKRUN_BUILD_DIR", &p.build_dir},
    };
    for (const auto& [name, path] : required) {
        if (path->empty()) {
            std::fprintf(stderr,
                         "%s: %s is not set, and %s does not give it (build the project, or set %s)\n",
                         program_invocation_short_name, name, file.c_str(), name);
            return false;
        }
        if (path == &p.level) {
            continue;
        }
        // The stand-in is linked into scratch homes, so every path must hold from anywhere.
        *path = std::filesystem::absolute(*path).lexically_normal();
        struct stat info {};
        if (stat(path->c_str(), &info) != 0) {
            std::fprintf(stderr, "%s: %s: nothing at %s (build the project, or set %s)\n",
                         program_invocation_short_name, name, path->c_str(), name);
            return false;
        }
    }
    return true;
}
