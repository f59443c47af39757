// SPDX-License-Identifier: MIT
// On a processor below its level Veskrun refuses cleanly (a message, status 127, no launch),
// never with an illegal instruction; at or above its level it runs as ever. The processors are
// qemu-user's models of older and newer x86-64 chips; both linkages of the level are run, since
// the loader refuses for one and the program itself for the other.
#include <algorithm>
#include <unistd.h>

#include "e2e.h"

namespace {

struct processor_model {
    const char* name = "";
    const char* cpu = "";           // qemu's -cpu
    const char* highest_level = ""; // the highest level the model runs
};

// qemu-user 7.2 emulates no AVX-512, so no model runs x86-64-v4.
// clang-format off
const processor_model processor_models[] = {
    {.name = "qemu64", .cpu = "qemu64", .highest_level = "x86-64"},
    {.name = "nehalem", .cpu = "Nehalem", .highest_level = "x86-64-v2"},
    {.name = "westmere", .cpu = "Westmere", .highest_level = "x86-64-v2"},
    {.name = "sandy_bridge_has_avx_but_not_avx2", .cpu = "SandyBridge", .highest_level = "x86-64-v2"},
    {.name = "haswell", .cpu = "Haswell", .highest_level = "x86-64-v3"},
    {.name = "skylake_server_without_emulated_avx512", .cpu = "Skylake-Server", .highest_level = "x86-64-v3"},
};
// clang-format on

// The level's place in the level table, lowest first.
std::size_t rank_of(const std::string& level)
{
    const strings& known = paths().known_levels;
    return static_cast<std::size_t>(std::find(known.begin(), known.end(), level) - known.begin());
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

struct level_run {
    processor_model model;
    bool other_linkage = false;
};

std::ostream& operator<<(std::ostream& os, const level_run& c)
{
    return os << c.model.name << (c.other_linkage ? "/other_linkage" : "/shipped");
}

class processor_level : public ::testing::TestWithParam<level_run> {};

TEST_P(processor_level, is_refused_below_and_runs_at_or_above)
{
    const processor_model& model = GetParam().model;
    if (paths().processor != "x86_64") {
        GTEST_SKIP() << "the x86-64 processor models do not apply to the " << paths().processor
                     << " build, which has one level, the toolchain's default";
    }
    if (paths().qemu_x86_64.empty()) {
        GTEST_SKIP() << "needs qemu-x86_64 (Debian qemu-user)";
    }
    if (sanitized()) {
        GTEST_SKIP() << "the sanitizers' run-time does not start under qemu-user";
    }
    const std::string veskrun = GetParam().other_linkage ? paths().other_linkage : paths().veskrun;
    if (veskrun.empty()) {
        GTEST_SKIP() << "no build of the other linkage";
    }
    const runtime_home home;
    const auto run_on_the_model = [&](run_options options) {
        options.report_path = home.report();
        return run_program(paths().qemu_x86_64,
                           {paths().qemu_x86_64, "-cpu", model.cpu, "-0", "Veskrun", veskrun, "s"},
                           base_env(home), options);
    };
    const run_result r = run_on_the_model({});
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    const std::string err = without_emulator_warnings(r.err);
    if (rank_of(paths().level) <= rank_of(model.highest_level)) {
        EXPECT_EQ(r.status, 0) << err;
        EXPECT_EQ(err, "");
        ASSERT_TRUE(r.launched.has_value()) << "the launcher was not started";
        EXPECT_EQ(r.launched->argv, launcher_vector(home.launcher(), {"--file=s"}));
    } else {
        EXPECT_EQ(r.status, 127) << err;
        EXPECT_NE(err.find("CPU ISA level is lower than required"), std::string::npos) << err;
        EXPECT_FALSE(r.launched.has_value()) << "the launcher was started";
        // A build that refuses by itself (a static one; a dynamic one where the loader does not
        // enforce the level) keeps its own status even when standard error is a pipe nobody
        // reads, and waits, as for the rest of its output, where standard error is a full
        // non-blocking pipe read later. (glibc's loader's refusal is out of reach.) Only on
        // models qemu warns nothing about: qemu's own warning would meet the same stream.
        const bool is_static = GetParam().other_linkage != static_build();
        if ((is_static || built_as("checks-own-level")) && err == r.err) {
            run_options dead_pipe;
            dead_pipe.dead_stderr = true;
            const run_result dead = run_on_the_model(dead_pipe);
            ASSERT_TRUE(dead.exited) << "with standard error unread, killed by signal " << dead.signal;
            EXPECT_EQ(dead.status, 127) << "with standard error unread";

            run_options full_pipe;
            full_pipe.nonblocking = true;
            full_pipe.prefill = std::string(65536, 'p'); // Linux's default pipe capacity
            full_pipe.while_unread = [](pid_t) { usleep(50000); };
            const run_result full = run_on_the_model(full_pipe);
            ASSERT_TRUE(full.exited) << "with standard error full, killed by signal " << full.signal;
            EXPECT_EQ(full.status, 127) << "with standard error full";
            EXPECT_EQ(full.err, full_pipe.prefill + r.err) << "with standard error full";
        }
    }
}

std::vector<level_run> every_level_run()
{
    std::vector<level_run> runs;
    for (const bool other : {false, true}) {
        for (const processor_model& model : processor_models) {
            runs.push_back({model, other});
        }
    }
    return runs;
}

std::string level_run_name(const ::testing::TestParamInfo<level_run>& run)
{
    return std::string(run.param.model.name) + (run.param.other_linkage ? "_other_linkage" : "_shipped");
}

INSTANTIATE_TEST_SUITE_P(qemu, processor_level, ::testing::ValuesIn(every_level_run()), level_run_name);

} // namespace
