// SPDX-License-Identifier: MIT
// What reaches a stream that is hard to write: the whole text, or a prefix of it that stops
// where writing failed, never a text with a hole; on a non-blocking descriptor the whole text,
// as on a blocking one; and nothing of it lost to a small stack.
#include <sys/syscall.h>
#include <unistd.h>

#include "callers.h"
#include "e2e.h"
#include "streams.h"

namespace {

// 40 arguments of 1000 bytes: a trace of several writes.
strings many_long_arguments()
{
    strings args;
    for (int i = 0; i < 40; ++i) {
        args.push_back(std::string(1000, static_cast<char>('A' + i)));
    }
    return args;
}

strings trace_entries(const strings& script_args)
{
    strings entries = {"--file=s", "--args"};
    entries.insert(entries.end(), script_args.begin(), script_args.end());
    return entries;
}

std::string with_launcher(std::string trace, const runtime_home& home)
{
    trace.replace(trace.find("@L"), 2, home.launcher());
    return trace;
}

// A later write of the trace fails, with standard error a file, as strace makes it fail.
struct failing_write {
    const char* name = "";
    const char* error = "";
    int when = 2;
    bool whole = false; // the whole trace arrives; otherwise a shorter prefix of it
};

// clang-format off
const failing_write failing_writes[] = {
    {.name = "second_write_eio", .error = "EIO"},
    {.name = "last_write_enospc", .error = "ENOSPC", .when = 5},
    // Not a failure: the descriptor is waited for, and the write made again.
    {.name = "second_write_eagain", .error = "EAGAIN", .whole = true},
};
// clang-format on

class later_write_fails : public ::testing::TestWithParam<failing_write> {};

TEST_P(later_write_fails, leaves_the_whole_trace_or_a_prefix)
{
    const failing_write& c = GetParam();
    if (!paths().emulator.empty()) {
        GTEST_SKIP() << "strace would trace the emulator";
    }
    strings argv = under_strace(c.error, c.when);
    if (argv.empty()) {
        GTEST_SKIP() << "needs strace, tracing allowed, and no sanitizer";
    }
    const runtime_home home;
    const strings script_args = many_long_arguments();
    argv.insert(argv.end(), {paths().veskrun, "--verbose", "s"});
    argv.insert(argv.end(), script_args.begin(), script_args.end());
    run_options options;
    options.report_path = home.report();
    options.stderr_file = home.path() + "/err";
    const run_result r = run_program(argv[0], argv, base_env(home), options);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(r.launched.has_value()) << "the launcher was not started";
    EXPECT_EQ(r.launched->argv, launcher_vector(home.launcher(), trace_entries(script_args)));

    const std::string trace = with_launcher(trace_of(trace_entries(script_args)), home);
    const std::string written = read_file(options.stderr_file);
    if (c.whole) {
        EXPECT_EQ(written, trace);
    } else {
        EXPECT_LT(written.size(), trace.size()) << "nothing was lost";
        EXPECT_EQ(written, trace.substr(0, written.size())) << "not a prefix of the trace";
    }
}

INSTANTIATE_TEST_SUITE_P(cases, later_write_fails, ::testing::ValuesIn(failing_writes), case_name());

// Streams left O_NONBLOCK by the caller, read only 50 ms after the start: a trace longer than
// a pipe holds, and texts written to a pipe that is full already. Each arrives whole, as the
// same run's does on a blocking pipe.
struct nonblocking_case {
    const char* name = "";
    strings args = {};
    bool launcher_missing = false;
    bool full = false;    // the pipes are full when Veskrun starts
    std::size_t room = 0; // but for this many bytes
    int status = 0;
    caller_state caller = {}; // what the caller takes away (a filter refusing the wait)
};

std::ostream& operator<<(std::ostream& os, const nonblocking_case& c)
{
    return os << c.name;
}

// The calls that wait for a descriptor: on a 32-bit architecture the old one and the one with
// 64-bit time.
const std::vector<kernel_call> ppoll_calls = {kernel_call::ppoll, kernel_call::ppoll_time64};

// clang-format off
const nonblocking_case nonblocking_cases[] = {
    {.name = "trace_longer_than_the_pipe", .args = {"--verbose", "s", std::string(100 * 1024, 'x')}},
    {.name = "help_to_a_full_pipe", .args = {"--help"}, .full = true},
    {.name = "message_to_a_full_pipe", .args = {"--vanilla"}, .full = true, .status = 1},
    // The line in one write: written in pieces, the short ones (": ", "\n") would go into the
    // room left and the rest wait, and the line would come after them.
    {.name = "exec_error_to_a_pipe_full_but_for_3_bytes",
     .args = {"s"},
     .launcher_missing = true,
     .full = true,
     .room = 3,
     .status = 255},
    {.name = "trace_and_exec_error_to_a_full_pipe",
     .args = {"--verbose", "s"},
     .launcher_missing = true,
     .full = true,
     .status = 255},
    // A filter that refuses ppoll: the wait is made all the same.
    {.name = "trace_longer_than_the_pipe_ppoll_refused",
     .args = {"--verbose", "s", std::string(100 * 1024, 'x')},
     .caller = {.name = "ppoll_refused", .refused_calls = ppoll_calls}},
    {.name = "trace_and_exec_error_to_a_full_pipe_ppoll_refused",
     .args = {"--verbose", "s"},
     .launcher_missing = true,
     .full = true,
     .status = 255,
     .caller = {.name = "ppoll_refused", .refused_calls = ppoll_calls}},
    // A 32-bit build on a kernel built without the old 32-bit time calls.
    {.name = "trace_longer_than_the_pipe_no_32_bit_time_calls",
     .args = {"--verbose", "s", std::string(100 * 1024, 'x')},
     .caller = {.name = "no_32_bit_time_calls",
                .refused_calls = {kernel_call::ppoll, kernel_call::rt_sigtimedwait},
                .refused_error = ENOSYS,
                .needs_time64_calls = true}},
};
// clang-format on

constexpr std::size_t pipe_capacity = 65536; // Linux's default

class nonblocking_stream : public ::testing::TestWithParam<nonblocking_case> {};

TEST_P(nonblocking_stream, gets_the_whole_text)
{
    const nonblocking_case& c = GetParam();
    const runtime_home home;
    if (c.launcher_missing) {
        std::remove(home.launcher().c_str());
    }
    const run_result plain = run_veskrun(home, c.args, base_env(home));
    ASSERT_TRUE(plain.exited);
    ASSERT_EQ(plain.status, c.status);

    if (const std::string why = caller_state_unavailable(c.caller); !why.empty()) {
        GTEST_SKIP() << why;
    }
    run_options options = with_caller(c.caller);
    options.nonblocking = true;
    options.prefill = c.full ? std::string(pipe_capacity - c.room, 'p') : "";
    options.while_unread = [](pid_t) { usleep(50000); };
    strings argv = {"Veskrun"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const run_result r = run_target(paths().veskrun, argv, base_env(home), options);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, options.prefill + plain.out);
    EXPECT_EQ(r.err, options.prefill + plain.err);
}

INSTANTIATE_TEST_SUITE_P(cases, nonblocking_stream, ::testing::ValuesIn(nonblocking_cases), case_name());

// Under a 16 KiB stack limit a run that writes still runs, every time: the stack's place and
// room vary from start to start, so it is tried many times.
TEST(small_stack, leaves_the_writing_runs_alone)
{
    if (!paths().emulator.empty()) {
        GTEST_SKIP() << "the emulator's own stack is what the limit would hold";
    }
    if (sanitized()) {
        GTEST_SKIP() << "the sanitizers' run-time needs a larger stack";
    }
    const runtime_home home;
    run_options options;
    options.stack_limit = 16 * 1024;
    options.report_path = home.report();
    for (const strings& args :
         {strings{"--verbose", "s"}, strings{"--verbose", "--default-packages=a", "s"}}) {
        const run_result plain = run_veskrun(home, args, base_env(home));
        strings argv = {"Veskrun"};
        argv.insert(argv.end(), args.begin(), args.end());
        for (int run = 0; run < 60; ++run) {
            const run_result r = run_target(paths().veskrun, argv, base_env(home), options);
            ASSERT_TRUE(r.exited) << "run " << run << " killed by signal " << r.signal;
            ASSERT_EQ(r.status, 0) << "run " << run;
            ASSERT_EQ(r.err, plain.err) << "run " << run;
            ASSERT_TRUE(r.launched.has_value()) << "run " << run;
        }
    }
}

} // namespace
