// SPDX-License-Identifier: MIT
// The test runner's entry: settles what is under test, and, for a binary whose cases run the
// Veskrun under test natively, skips them all when this processor lacks the level it was built
// for (VESKRUN_TEST_NEEDS_THE_LEVEL; the processor-level cases run under emulated processors).
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

#include "harness.h"

namespace {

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

// The first feature of the level, as the level table names it, that this processor lacks.
std::string missing_feature()
{
    const std::set<std::string> flags = cpu_flags();
    for (const std::string& feature : paths().level_features) {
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
        const std::string missing = missing_feature();
        if (!missing.empty()) {
            GTEST_SKIP() << "this processor lacks " << missing << ", so it cannot run " << paths().level
                         << " code";
        }
    }
};

} // namespace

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
    if (VESKRUN_TEST_NEEDS_THE_LEVEL) {
        ::testing::AddGlobalTestEnvironment(new level_check);
    }
    return RUN_ALL_TESTS();
}
