// SPDX-License-Identifier: MIT
// The world as callers leave it: output nobody reads, signals a caller blocked or ignored,
// and a Veskrun installed with privileges.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "e2e.h"

namespace {

// A caller's signal state: what it blocks and what it ignores.
struct caller_signals {
    const char* name = "";
    std::vector<int> blocked = {};
    std::vector<int> ignored = {};
};

const caller_signals caller_states[] = {
    {.name = "defaults"},
    {.name = "pipe_ignored", .ignored = {SIGPIPE}},
    {.name = "pipe_blocked", .blocked = {SIGPIPE}},
    {.name = "interrupt_ignored_pipe_blocked", .blocked = {SIGPIPE}, .ignored = {SIGINT}},
};

// A run whose output goes to pipes that nobody reads.
struct dead_pipe_case {
    const char* name = "";
    strings args = {};
    bool dead_stdout = false;
    bool dead_stderr = false;
    bool launcher_missing = false; // the home has no launcher, so the exec fails
    int status = 0;                // as if the streams were read
    bool launches = false;
};

const dead_pipe_case dead_pipe_cases[] = {
    {.name = "trace", .args = {"--verbose", "s"}, .dead_stderr = true, .launches = true},
    {.name = "setting_and_trace", .args = {"--verbose", "--default-packages=a", "-e", "x"}, .dead_stderr = true,
     .launches = true},
    {.name = "trace_both_dead", .args = {"--verbose", "s", "x"}, .dead_stdout = true, .dead_stderr = true,
     .launches = true},
    {.name = "quiet_launch", .args = {"s"}, .dead_stdout = true, .dead_stderr = true, .launches = true},
    {.name = "help", .args = {"--help"}, .dead_stdout = true},
    {.name = "version", .args = {"--version"}, .dead_stdout = true},
    {.name = "usage_of_no_arguments", .dead_stdout = true, .status = 1},
    {.name = "message", .args = {"--vanilla"}, .dead_stderr = true, .status = 1},
    {.name = "setting_then_message", .args = {"--verbose", "--default-packages=a"}, .dead_stderr = true, .status = 1},
    {.name = "exec_failure", .args = {"--verbose", "s"}, .dead_stderr = true, .launcher_missing = true,
     .status = 255},
};

struct dead_pipe_run {
    dead_pipe_case run;
    caller_signals caller;
};

std::ostream& operator<<(std::ostream& os, const dead_pipe_run& c)
{
    return os << c.run.name << "/" << c.caller.name;
}

std::vector<dead_pipe_run> every_dead_pipe_run()
{
    std::vector<dead_pipe_run> runs;
    for (const dead_pipe_case& run : dead_pipe_cases) {
        for (const caller_signals& caller : caller_states) {
            runs.push_back({run, caller});
        }
    }
    return runs;
}

class dead_pipe : public ::testing::TestWithParam<dead_pipe_run> {};

// The signal state a launcher starts with when the caller starts it directly.
std::string signals_of_a_direct_start(const caller_signals& caller, const std::string& report)
{
    run_options options;
    options.blocked = caller.blocked;
    options.ignored = caller.ignored;
    const run_result r = run_program(paths().signal_launcher, {"VESK"}, {"SIGNAL_REPORT=" + report}, options);
    EXPECT_EQ(r.status, 0);
    return read_file(report);
}

TEST_P(dead_pipe, ends_as_if_read_and_leaves_the_signals_as_the_caller_had_them)
{
    const dead_pipe_case& c = GetParam().run;
    const caller_signals& caller = GetParam().caller;
    const runtime_home home(paths().signal_launcher);
    const std::string report = home.path() + "/signals";
    const std::string direct = signals_of_a_direct_start(caller, report);
    std::remove(report.c_str());
    if (c.launcher_missing) {
        std::remove(home.launcher().c_str());
    }

    strings argv = {"Veskrun"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    run_options options;
    options.dead_stdout = c.dead_stdout;
    options.dead_stderr = c.dead_stderr;
    options.blocked = caller.blocked;
    options.ignored = caller.ignored;
    const run_result r =
        run_target(paths().veskrun, argv, {"VESKHOME=" + home.path(), "SIGNAL_REPORT=" + report}, options);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, c.status);
    if (!c.launches) {
        EXPECT_NE(access(report.c_str(), F_OK), 0) << "the launcher was started";
        return;
    }
    ASSERT_EQ(access(report.c_str(), F_OK), 0) << "the launcher was not started";
    if (!paths().emulator.empty()) {
        return; // qemu-user keeps signal dispositions of its own, which the launcher inherits
    }
    EXPECT_EQ(read_file(report), direct) << "the launcher's signal state differs from a direct start's";
}

std::string dead_pipe_run_name(const ::testing::TestParamInfo<dead_pipe_run>& run)
{
    return std::string(run.param.run.name) + "_" + run.param.caller.name;
}

INSTANTIATE_TEST_SUITE_P(cases, dead_pipe, ::testing::ValuesIn(every_dead_pipe_run()), dead_pipe_run_name);

// A setuid or setgid Veskrun runs in secure-execution mode: it must not let the user who starts
// it choose, through VESKHOME, the program that gets its privileges. Run as root, each copy is
// started by another user.
struct privileged_copy {
    const char* name = "";
    mode_t mode = 0755;
    bool honours_veskhome = false;
};

std::ostream& operator<<(std::ostream& os, const privileged_copy& c)
{
    return os << c.name;
}

class privileged : public ::testing::TestWithParam<privileged_copy> {};

TEST_P(privileged, run_by_another_user)
{
    const privileged_copy& c = GetParam();
    if (sanitized) {
        GTEST_SKIP() << "the sanitizers' run-time behaves otherwise in secure-execution mode";
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to make a setuid copy and to start it as another user";
    }
    if (access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs setpriv (Debian util-linux)";
    }
    if (!paths().emulator.empty()) {
        GTEST_SKIP() << "the emulator cannot run a program setuid";
    }
    const scratch_dir dir;
    struct statvfs fs{};
    ASSERT_EQ(statvfs(dir.path().c_str(), &fs), 0);
    if ((fs.f_flag & ST_NOSUID) != 0) {
        GTEST_SKIP() << dir.path() << " is mounted nosuid";
    }
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string copy = dir.path() + "/Veskrun";
    write_file(copy, read_file(paths().veskrun), 0755);
    ASSERT_EQ(chmod(copy.c_str(), c.mode), 0) << std::strerror(errno);

    // The home need not exist: the trace shows which launcher is tried, then the exec fails.
    const std::string veskhome = "/nonexistent/chosen-by-the-caller";
    const strings argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", copy, "--verbose", "s"};
    const run_result r = run_program(argv[0], argv, {"VESKHOME=" + veskhome});
    const std::string launcher = (c.honours_veskhome ? veskhome : DEFAULT_HOME) + std::string("/bin/VESK");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
    std::string expected = trace_of({"--file=s"}) + exec_error(ENOENT);
    expected.replace(expected.find("@L"), 2, launcher);
    EXPECT_EQ(r.err, expected);
}

const privileged_copy privileged_copies[] = {
    {.name = "ordinary_copy_honours_veskhome", .mode = 0755, .honours_veskhome = true},
    {.name = "setuid_copy_ignores_veskhome", .mode = 04755},
    {.name = "setgid_copy_ignores_veskhome", .mode = 02755},
};

INSTANTIATE_TEST_SUITE_P(cases, privileged, ::testing::ValuesIn(privileged_copies), case_name());

} // namespace
