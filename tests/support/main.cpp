// The test runner's entry: takes the paths of what is under test, and skips everything when
// the processor lacks the level the binary was built for.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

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

// The features x86-64-v3 adds to x86-64-v2; Linux calls LZCNT "abm".
std::string missing_v3_feature()
{
    const std::set<std::string> flags = cpu_flags();
    for (const char* needed : {"avx", "avx2", "bmi1", "bmi2", "f16c", "fma", "abm", "movbe", "xsave"}) {
        if (flags.count(needed) == 0) {
            return needed;
        }
    }
    return {};
}

class level_check : public ::testing::Environment {
  public:
    void SetUp() override
    {
        if (the_paths.level == "x86-64-v3") {
            const std::string missing = missing_v3_feature();
            if (!missing.empty()) {
                GTEST_SKIP() << "this processor lacks " << missing << ", so it cannot run x86-64-v3 code";
            }
        }
    }
};

} // namespace

const test_paths& paths()
{
    return the_paths;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::pair<const char*, std::string*> options[] = {
        {"--veskrun=", &the_paths.veskrun}, {"--archtest-veskrun=", &the_paths.archtest_veskrun},
        {"--standin=", &the_paths.standin}, {"--fault-library=", &the_paths.fault_library},
        {"--level=", &the_paths.level},     {"--build-dir=", &the_paths.build_dir},
    };
    for (int i = 1; i < argc; ++i) {
        bool known = false;
        for (const auto& [prefix, into] : options) {
            if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
                *into = argv[i] + std::strlen(prefix);
                known = true;
            }
        }
        if (!known) {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return 2;
        }
    }
    // The stand-in is linked into scratch homes, so every path must hold from anywhere.
    for (const auto& option : options) {
        if (!option.second->empty() && option.second != &the_paths.level) {
            *option.second = std::filesystem::absolute(*option.second).lexically_normal();
        }
    }
    ::testing::AddGlobalTestEnvironment(new level_check);
    return RUN_ALL_TESTS();
}
