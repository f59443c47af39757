// SPDX-License-Identifier: MIT
// The test runner's entry: settles the paths of what is under test, and skips everything when
// the processor lacks the level the binary was built for.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"

namespace {

test_paths the_paths;

std::set<std::string> cpu_flags()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("flags", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            std::set<std::string> flags;
            for (std::string word; words >> word;) {
                flags.insert(word);
            }
            return flags;
        }
    }
    return {};
}

// The features a level needs beyond the baseline, as Linux names them ("pni" is SSE3, "abm"
// holds LZCNT).
std::string missing_feature(const std::string& level)
{
    std::vector<const char*> needed;
    if (level == "x86-64-v2" || level == "x86-64-v3") {
        needed = {"cx16", "lahf_lm", "popcnt", "pni", "ssse3", "sse4_1", "sse4_2"};
    }
    if (level == "x86-64-v3") {
        needed.insert(needed.end(), {"avx", "avx2", "bmi1", "bmi2", "f16c", "fma", "abm", "movbe", "xsave"});
    }
    const std::set<std::string> flags = cpu_flags();
    for (const char* feature : needed) {
        if (flags.count(feature) == 0) {
            return feature;
        }
    }
    return {};
}

class level_check : public ::testing::Environment {
  public:
    void SetUp() override
    {
        const std::string missing = missing_feature(the_paths.level);
        if (!missing.empty()) {
            GTEST_SKIP() << "this processor lacks " << missing << ", so it cannot run " << the_paths.level << " code";
        }
    }
};

// The build tree this test binary lives in: <build>/tests/<binary>.
std::string build_tree()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return ".";
    }
    self[n] = '\0';
    std::string path(self);
    for (int up = 0; up < 2; ++up) {
        path.erase(path.rfind('/'));
    }
    return path;
}

std::string from_environment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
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
    test_paths& p = the_paths;
    p.build_dir = from_environment("VESKRUN_BUILD_DIR", build_tree());
    const std::string& b = p.build_dir;
    p.level = from_environment("VESKRUN_LEVEL", VESKRUN_TEST_DEFAULT_LEVEL);
    p.veskrun = from_environment("VESKRUN", b + "/" + p.level + "/Veskrun");
    p.archtest_veskrun = from_environment("VESKRUN_ARCHTEST", b + "/tests/" + p.level + "/Veskrun-archtest");
    p.archtest_home = from_environment("VESKRUN_ARCHTEST_HOME", b + "/tests/archtest-home");
    p.standin = from_environment("VESKRUN_STANDIN", b + "/" VESKRUN_TEST_STANDIN);
    p.signal_launcher = from_environment("VESKRUN_SIGNAL_LAUNCHER", b + "/" VESKRUN_TEST_SIGNAL_LAUNCHER);
    p.fault_library = from_environment("VESKRUN_FAULT_LIBRARY", b + "/tests/libveskrun_alloc_fault.so");
    p.emulator = words_of(from_environment("VESKRUN_EMULATOR", VESKRUN_TEST_EMULATOR));
    p.qemu_x86_64 = from_environment("VESKRUN_QEMU_X86_64", VESKRUN_TEST_QEMU_X86_64);

    const std::pair<const char*, std::string*> required[] = {
        {"VESKRUN", &p.veskrun},
        {"VESKRUN_ARCHTEST", &p.archtest_veskrun},
        {"VESKRUN_ARCHTEST_HOME", &p.archtest_home},
        {"VESKRUN_STANDIN", &p.standin},
        {"VESKRUN_SIGNAL_LAUNCHER", &p.signal_launcher},
        {"VESKRUN_FAULT_LIBRARY", &p.fault_library},
    };
    for (const auto& [name, path] : required) {
        // The stand-in is linked into scratch homes, so every path must hold from anywhere.
        *path = std::filesystem::absolute(*path).lexically_normal();
        struct stat info{};
        if (stat(path->c_str(), &info) != 0) {
            std::fprintf(stderr, "%s: %s: nothing at %s (build the project, or set %s)\n",
                         program_invocation_short_name, name, path->c_str(), name);
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        std::fprintf(stderr, "%s: unknown argument %s; what is under test comes from the environment\n",
                     program_invocation_short_name, argv[1]);
        return 2;
    }
    if (!settle_paths()) {
        return 2;
    }
    ::testing::AddGlobalTestEnvironment(new level_check);
    return RUN_ALL_TESTS();
}
