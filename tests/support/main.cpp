// SPDX-License-Identifier: MIT
// The test runner's entry: settles what is under test, and, for a binary whose cases run the
// Veskrun under test natively, skips them all when that Veskrun refuses this processor as below
// its level (VESKRUN_TEST_NEEDS_THE_LEVEL; the processor-level cases run under emulated
// processors).
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "harness.h"

namespace {

// Whether this processor has the level, as the Veskrun under test answers it: below its level
// it refuses with status 127 and "CPU ISA level is lower than required" (the loader, for a
// dynamic build that carries the level's mark; the program's own check otherwise). The
// refusal, or nothing when it runs.
std::string refusal_of_the_level()
{
    const run_result r = run_target(paths().veskrun, {"Veskrun", "--version"}, {});
    if (r.exited && r.status == 127 &&
        r.err.find("CPU ISA level is lower than required") != std::string::npos) {
        return r.err.substr(0, r.err.find('\n'));
    }
    return {};
}

class level_check : public ::testing::Environment {
  public:
    void SetUp() override
    {
        const std::string refusal = refusal_of_the_level();
        if (!refusal.empty()) {
            GTEST_SKIP() << "this processor lacks the level (" << refusal << "), so it cannot run "
                         << paths().level << " code";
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
