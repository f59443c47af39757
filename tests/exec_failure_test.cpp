// SPDX-License-Identifier: MIT
// Every way the exec of the launcher can fail is reported with the system's text for the exec's
// own error, status 255, after the whole trace when --verbose asked for one, whatever state
// the caller leaves Veskrun in.
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "callers.h"
#include "e2e.h"

namespace {

struct broken_home {
    const char* name = "";
    void (*make)(const std::string& home) = nullptr; // lays out a home with a launcher that cannot start
    int error = 0;
};

void make_dir(const std::string& path)
{
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

// clang-format off
const broken_home broken_homes[] = {
    {.name = "launcher_missing", .make = [](const std::string& home) { make_dir(home + "/bin"); }, .error = ENOENT},
    {.name = "bin_missing", .make = [](const std::string&) {}, .error = ENOENT},
    {.name = "launcher_not_executable",
     .make = [](const std::string& home) {
         make_dir(home + "/bin");
         write_file(home + "/bin/VESK", "#!/bin/sh\n", 0644);
     },
     .error = EACCES},
    {.name = "launcher_is_a_directory",
     .make = [](const std::string& home) {
         make_dir(home + "/bin");
         make_dir(home + "/bin/VESK");
     },
     .error = EACCES},
    {.name = "home_is_a_regular_file",
     .make = [](const std::string& home) { write_file(home + "/file", "", 0644); },
     .error = ENOTDIR},
    {.name = "launcher_is_a_link_loop",
     .make = [](const std::string& home) {
         make_dir(home + "/bin");
         ASSERT_EQ(symlink("VESK", (home + "/bin/VESK").c_str()), 0);
     },
     .error = ELOOP},
    {.name = "launcher_is_no_executable_format",
     .make = [](const std::string& home) {
         make_dir(home + "/bin");
         write_file(home + "/bin/VESK", std::string("\x7f" "ELF but not really\0\1\2", 23), 0755);
     },
     .error = ENOEXEC},
};
// clang-format on

// What is reported is the exec's own error, whatever the caller leaves Veskrun to work with:
// with a SIGPIPE blocked and pending, writing stderr makes Veskrun look at its signals, and
// none of what it does then (reading /proc, asking for a descriptor, setting its mask) may put
// its own error in the line.
// clang-format off
const caller_state exec_failure_callers[] = {
    {.name = "defaults"},
    {.name = "pipe_blocked_and_pending_proc_masked", .blocked = {SIGPIPE}, .pending = {SIGPIPE}, .proc_masked = true},
    {.name = "pipe_blocked_and_pending_no_descriptor_free",
     .blocked = {SIGPIPE}, .pending = {SIGPIPE}, .open_files_limit = 3},
    {.name = "pipe_blocked_and_pending_signal_mask_refused",
     .blocked = {SIGPIPE}, .pending = {SIGPIPE}, .refused_calls = {kernel_call::rt_sigprocmask}},
};
// clang-format on

struct exec_failure_run {
    broken_home home;
    caller_state caller;
};

std::ostream& operator<<(std::ostream& os, const exec_failure_run& c)
{
    return os << c.home.name << "/" << c.caller.name;
}

class exec_failure : public ::testing::TestWithParam<exec_failure_run> {};

TEST_P(exec_failure, is_reported_with_status_255_after_the_trace)
{
    const broken_home& c = GetParam().home;
    const caller_state& caller = GetParam().caller;
    if (const std::string reason = caller_state_unavailable(caller); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
    const scratch_dir dir;
    c.make(dir.path());
    // A home that is a regular file makes the path to the launcher go through a file.
    const std::string home = c.error == ENOTDIR ? dir.path() + "/file" : dir.path();

    // Both linkages: a dynamic build's loader cannot start it without a free descriptor.
    int started = 0;
    for (const std::string& veskrun : {paths().veskrun, paths().other_linkage}) {
        if (veskrun.empty()) {
            continue;
        }
        SCOPED_TRACE(veskrun);
        for (const bool verbose : {false, true}) {
            strings args = {"-e", "x"};
            if (verbose) {
                args.insert(args.begin(), "--verbose");
            }
            strings argv = {"Veskrun"};
            argv.insert(argv.end(), args.begin(), args.end());
            const run_result r = run_target(veskrun, argv, {"VESKHOME=" + home}, with_caller(caller));
            if (caller.open_files_limit >= 0 && r.status == 127 &&
                r.err.find("error while loading shared libraries") != std::string::npos) {
                break; // the loader needed the descriptor
            }
            started += verbose ? 0 : 1;
            std::string trace = verbose ? trace_of({"-e", "x"}) : "";
            if (verbose) {
                trace.replace(trace.find("@L"), 2, home + "/bin/VESK");
            }
            ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, trace + exec_error(c.error));
        }
    }
    if (started == 0) {
        GTEST_SKIP() << "the dynamic loader needs a free descriptor to open the C library, and there is "
                        "no static build here";
    }
}

std::vector<exec_failure_run> every_exec_failure_run()
{
    std::vector<exec_failure_run> runs;
    for (const broken_home& home : broken_homes) {
        for (const caller_state& caller : exec_failure_callers) {
            runs.push_back({home, caller});
        }
    }
    return runs;
}

std::string exec_failure_run_name(const ::testing::TestParamInfo<exec_failure_run>& run)
{
    return std::string(run.param.home.name) + "_" + run.param.caller.name;
}

INSTANTIATE_TEST_SUITE_P(cases, exec_failure, ::testing::ValuesIn(every_exec_failure_run()),
                         exec_failure_run_name);

// A command line that the kernel just admits for Veskrun, but not once the launcher's fixed
// entries are added. The limit is found by probing, not assumed: with a small stack limit the
// kernel allows 32 pages of strings and pointers, so one argument of growing size crosses it.
TEST(exec_failure, command_line_grown_past_the_kernel_limit)
{
    if (!paths().emulator.empty()) {
        GTEST_SKIP() << "the emulator's own arguments and limits would be probed instead";
    }
    const runtime_home home;
    run_options options;
    options.report_path = home.report();
    options.stack_limit = 256 * 1024;
    const auto run_with = [&](std::size_t size) {
        return run_target(paths().veskrun, {"Veskrun", "s", std::string(size, 'x')}, base_env(home), options);
    };

    // The largest argument the kernel lets Veskrun itself start with.
    std::size_t fits = 1;
    std::size_t too_big = 131072; // one string's own limit, terminator included
    ASSERT_EQ(run_with(fits).exec_errno, 0);
    while (too_big - fits > 1) {
        const std::size_t middle = fits + (too_big - fits) / 2;
        (run_with(middle).exec_errno == 0 ? fits : too_big) = middle;
    }

    const run_result at_limit = run_with(fits);
    ASSERT_EQ(at_limit.exec_errno, 0);
    EXPECT_EQ(at_limit.status, 255);
    EXPECT_EQ(at_limit.err, exec_error(E2BIG));
    EXPECT_FALSE(at_limit.launched.has_value());

    // Well inside the limit the same command line is launched whole.
    const run_result inside = run_with(fits - 4096);
    ASSERT_TRUE(inside.launched.has_value()) << inside.err;
    EXPECT_EQ(inside.launched->argv,
              launcher_vector(home.launcher(), {"--file=s", "--args", std::string(fits - 4096, 'x')}));
}

} // namespace
