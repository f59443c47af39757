// SPDX-License-Identifier: MIT
// On a processor below its level Veskrun refuses cleanly (a message, status 127, no launch),
// never with an illegal instruction; at or above its level it runs as ever. The processors are
// qemu-user's models of older and newer x86-64 chips.
#include "e2e.h"

namespace {

struct processor_model {
    const char* name = "";
    const char* cpu = "";    // qemu's -cpu
    int highest_level = 0;   // 1: x86-64, 2: x86-64-v2, 3: x86-64-v3
};

std::ostream& operator<<(std::ostream& os, const processor_model& c)
{
    return os << c.name;
}

const processor_model processor_models[] = {
    {.name = "qemu64", .cpu = "qemu64", .highest_level = 1},
    {.name = "nehalem", .cpu = "Nehalem", .highest_level = 2},
    {.name = "haswell", .cpu = "Haswell", .highest_level = 3},
};

int level_number(const std::string& level)
{
    return level == "x86-64-v3" ? 3 : level == "x86-64-v2" ? 2 : 1;
}

// What qemu itself says about features it models only in part.
std::string without_emulator_warnings(const std::string& text)
{
    std::string kept;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        if (line.find(": warning: TCG doesn't support requested feature") == std::string::npos) {
            kept += line;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    return kept;
}

class processor_level : public ::testing::TestWithParam<processor_model> {};

TEST_P(processor_level, is_refused_below_and_runs_at_or_above)
{
    const processor_model& model = GetParam();
    if (paths().qemu_x86_64.empty() || VESKRUN_TEST_PROCESSOR != std::string("x86_64")) {
        GTEST_SKIP() << "needs qemu-x86_64 (Debian qemu-user) and an x86-64 build";
    }
    if (sanitized) {
        GTEST_SKIP() << "the sanitizers' run-time does not start under qemu-user";
    }
    const runtime_home home;
    run_options options;
    options.report_path = home.report();
    const run_result r = run_program(paths().qemu_x86_64,
                                     {paths().qemu_x86_64, "-cpu", model.cpu, "-0", "Veskrun", paths().veskrun, "s"},
                                     base_env(home), options);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    const std::string err = without_emulator_warnings(r.err);
    if (level_number(paths().level) <= model.highest_level) {
        EXPECT_EQ(r.status, 0) << err;
        EXPECT_EQ(err, "");
        ASSERT_TRUE(r.launched.has_value()) << "the launcher was not started";
        EXPECT_EQ(r.launched->argv, launcher_vector(home.launcher(), {"--file=s"}));
    } else {
        EXPECT_EQ(r.status, 127) << err;
        EXPECT_NE(err.find("CPU ISA level is lower than required"), std::string::npos) << err;
        EXPECT_FALSE(r.launched.has_value()) << "the launcher was started";
    }
}

INSTANTIATE_TEST_SUITE_P(qemu, processor_level, ::testing::ValuesIn(processor_models), case_name());

} // namespace
