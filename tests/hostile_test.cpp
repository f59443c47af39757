// SPDX-License-Identifier: MIT
// The world as callers leave it: output nobody reads, signals a caller blocked or ignored,
// and a Veskrun installed with privileges.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <regex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "callers.h"
#include "e2e.h"
#include "options.h"
#include "streams.h"

namespace {

// The calls that take a pending signal without waiting: on a 32-bit architecture the old one
// and the one with 64-bit time.
const std::vector<kernel_call> take_calls = {kernel_call::rt_sigtimedwait,
                                             kernel_call::rt_sigtimedwait_time64};

// The callers every unwritable output is tried under (tests/support/callers.h).
// clang-format off
const caller_state caller_states[] = {
    {.name = "defaults"},
    {.name = "pipe_ignored", .ignored = {SIGPIPE}},
    {.name = "pipe_blocked", .blocked = {SIGPIPE}},
    {.name = "interrupt_ignored_pipe_blocked", .blocked = {SIGPIPE}, .ignored = {SIGINT}},
    {.name = "file_size_ignored", .ignored = {SIGXFSZ}},
    // Already pending for the process: Veskrun's own must not come on top of it.
    {.name = "pipe_blocked_and_pending", .blocked = {SIGPIPE}, .pending = {SIGPIPE}},
    {.name = "file_size_blocked_and_pending", .blocked = {SIGXFSZ}, .pending = {SIGXFSZ}},
    // Pending for the thread: a failed write of Veskrun's raises nothing on top of it.
    {.name = "pipe_blocked_and_thread_pending", .blocked = {SIGPIPE}, .thread_pending = {SIGPIPE}},
    {.name = "file_size_blocked_and_thread_pending", .blocked = {SIGXFSZ}, .thread_pending = {SIGXFSZ}},
    // Details shaped as a probe of Veskrun's own could be (kill()'s code from no process): the
    // caller's all the same.
    {.name = "pipe_blocked_and_thread_queued_from_no_process", .blocked = {SIGPIPE}, .thread_queued = {SIGPIPE}},
    {.name = "both_blocked_pipe_pending_for_both",
     .blocked = {SIGPIPE, SIGXFSZ},
     .pending = {SIGPIPE},
     .thread_pending = {SIGPIPE}},
    // Another pid namespace, Veskrun its pid 1 (no pending signal passes the fork into it).
    {.name = "other_pid_namespace", .other_pid_namespace = true},
    {.name = "pipe_blocked_other_pid_namespace", .blocked = {SIGPIPE}, .other_pid_namespace = true},
    // Real-time signals queue: each of the caller's comes through, with its details.
    {.name = "realtime_blocked_and_queued_twice",
     .blocked = {SIGRTMIN + 1},
     .pending = {SIGRTMIN + 1, SIGRTMIN + 1}},
    {.name = "realtime_and_pipe_blocked_and_pending",
     .blocked = {SIGRTMIN, SIGPIPE},
     .pending = {SIGRTMIN, SIGPIPE},
     .thread_pending = {SIGRTMIN}},
    // What a container, a chroot or a server at its limits takes away. A signal pending for the
    // process stays the process's alone however the thread's own set is told from it: with
    // /proc/self/status longer than a page before its SigPnd line, /proc unreadable, no
    // descriptor free.
    {.name = "pipe_blocked_and_pending_1000_groups",
     .blocked = {SIGPIPE},
     .pending = {SIGPIPE},
     .supplementary_groups = 1000},
    {.name = "pipe_blocked_and_pending_proc_masked", .blocked = {SIGPIPE}, .pending = {SIGPIPE}, .proc_masked = true},
    {.name = "file_size_blocked_and_pending_no_descriptor_free",
     .blocked = {SIGXFSZ},
     .pending = {SIGXFSZ},
     .open_files_limit = 3},
    // No room to queue a signal with its details, as when the user's RLIMIT_SIGPENDING is used up.
    {.name = "pipe_blocked_and_pending_no_queue_room",
     .blocked = {SIGPIPE},
     .pending = {SIGPIPE},
     .queued_signals_limit = 0},
    {.name = "pipe_blocked_and_thread_pending_no_queue_room",
     .blocked = {SIGPIPE},
     .thread_pending = {SIGPIPE},
     .queued_signals_limit = 0},
    // A filter that refuses the guard's calls, one at a time: the run ends as it would, the
    // launcher starts with the caller's mask and dispositions, and only what is pending may
    // differ.
    {.name = "mask_refused", .refused_calls = {kernel_call::rt_sigprocmask}},
    {.name = "pipe_ignored_mask_refused", .ignored = {SIGPIPE}, .refused_calls = {kernel_call::rt_sigprocmask}},
    {.name = "pipe_blocked_and_pending_mask_refused",
     .blocked = {SIGPIPE},
     .pending = {SIGPIPE},
     .refused_calls = {kernel_call::rt_sigprocmask}},
    {.name = "pipe_blocked_pending_refused", .blocked = {SIGPIPE}, .refused_calls = {kernel_call::rt_sigpending}},
    {.name = "pipe_blocked_and_pending_pending_refused",
     .blocked = {SIGPIPE},
     .pending = {SIGPIPE},
     .refused_calls = {kernel_call::rt_sigpending}},
    {.name = "take_refused", .refused_calls = take_calls},
    {.name = "pipe_blocked_take_refused", .blocked = {SIGPIPE}, .refused_calls = take_calls},
    {.name = "queue_refused", .refused_calls = {kernel_call::rt_tgsigqueueinfo}},
    {.name = "pipe_blocked_queue_refused", .blocked = {SIGPIPE}, .refused_calls = {kernel_call::rt_tgsigqueueinfo}},
    // A 32-bit build on a kernel built without the old 32-bit time calls.
    {.name = "no_32_bit_time_calls",
     .refused_calls = {kernel_call::rt_sigtimedwait, kernel_call::ppoll},
     .refused_error = ENOSYS,
     .needs_time64_calls = true},
    {.name = "pipe_blocked_and_pending_no_32_bit_time_calls",
     .blocked = {SIGPIPE},
     .pending = {SIGPIPE},
     .refused_calls = {kernel_call::rt_sigtimedwait, kernel_call::ppoll},
     .refused_error = ENOSYS,
     .needs_time64_calls = true},
};
// clang-format on

// How output cannot be written: to a pipe whose reader has gone (EPIPE, SIGPIPE); to a file
// past the caller's size limit (EFBIG, SIGXFSZ; the limit lets a few bytes through first); to a
// socket whose peer reset it (ECONNRESET, then EPIPE and SIGPIPE); to a file at its file
// system's largest offset (EFBIG without a signal); to a dead pipe whose first write fails
// otherwise, as strace makes it (EIO, or EAGAIN and then EPIPE).
enum class unwritable {
    dead_pipe,
    file_past_limit,
    reset_socket,
    file_at_largest_offset,
    dead_pipe_first_write_eio,
    dead_pipe_first_write_eagain
};
constexpr unwritable every_way[] = {unwritable::dead_pipe,
                                    unwritable::file_past_limit,
                                    unwritable::reset_socket,
                                    unwritable::file_at_largest_offset,
                                    unwritable::dead_pipe_first_write_eio,
                                    unwritable::dead_pipe_first_write_eagain};
constexpr long file_size_limit = 16;

const char* name_of(unwritable how)
{
    switch (how) {
    case unwritable::dead_pipe:
        return "dead_pipe";
    case unwritable::file_past_limit:
        return "file_past_limit";
    case unwritable::reset_socket:
        return "reset_socket";
    case unwritable::file_at_largest_offset:
        return "file_at_largest_offset";
    case unwritable::dead_pipe_first_write_eio:
        return "dead_pipe_first_write_eio";
    case unwritable::dead_pipe_first_write_eagain:
        return "dead_pipe_first_write_eagain";
    }
    return "";
}

// The error strace makes the first write fail with, or none.
std::string injected_error(unwritable how)
{
    return how == unwritable::dead_pipe_first_write_eio      ? "EIO"
           : how == unwritable::dead_pipe_first_write_eagain ? "EAGAIN"
                                                             : "";
}

// 40 arguments of 1000 bytes: a trace of five writes.
strings long_trace_args()
{
    strings args = {"--verbose", "s"};
    for (int i = 0; i < 40; ++i) {
        args.push_back(std::string(1000, static_cast<char>('A' + i)));
    }
    return args;
}

// A run whose output cannot be written.
struct output_case {
    const char* name = "";
    strings args = {};
    bool stdout_unwritable = false;
    bool stderr_unwritable = false;
    bool launcher_missing = false; // the home has no launcher, so the exec fails
    int status = 0;                // as if the streams were written
    bool launches = false;
    bool writes = true; // false: nothing is written, so strace's failing write would be the launcher's
};

// clang-format off
const output_case output_cases[] = {
    {.name = "trace", .args = {"--verbose", "s"}, .stderr_unwritable = true, .launches = true},
    {.name = "long_trace", .args = long_trace_args(), .stderr_unwritable = true, .launches = true},
    {.name = "setting_and_trace",
     .args = {"--verbose", "--default-packages=a", "-e", "x"},
     .stderr_unwritable = true,
     .launches = true},
    {.name = "trace_both_unwritable",
     .args = {"--verbose", "s", "x"},
     .stdout_unwritable = true,
     .stderr_unwritable = true,
     .launches = true},
    {.name = "quiet_launch",
     .args = {"s"},
     .stdout_unwritable = true,
     .stderr_unwritable = true,
     .launches = true,
     .writes = false},
    {.name = "help", .args = {"--help"}, .stdout_unwritable = true},
    {.name = "version", .args = {"--version"}, .stdout_unwritable = true},
    {.name = "usage_of_no_arguments", .stdout_unwritable = true, .status = 1},
    {.name = "message", .args = {"--vanilla"}, .stderr_unwritable = true, .status = 1},
    {.name = "setting_then_message",
     .args = {"--verbose", "--default-packages=a"},
     .stderr_unwritable = true,
     .status = 1},
    {.name = "exec_failure",
     .args = {"--verbose", "s"},
     .stderr_unwritable = true,
     .launcher_missing = true,
     .status = 255},
};
// clang-format on

struct output_run {
    output_case run;
    unwritable how;
    caller_state caller;
};

std::ostream& operator<<(std::ostream& os, const output_run& c)
{
    return os << c.run.name << "/" << c.caller.name;
}

std::vector<output_run> every_output_run()
{
    std::vector<output_run> runs;
    for (const output_case& run : output_cases) {
        for (const unwritable how : every_way) {
            if (!run.writes && !injected_error(how).empty()) {
                continue;
            }
            for (const caller_state& caller : caller_states) {
                runs.push_back({run, how, caller});
            }
        }
    }
    return runs;
}

// The signal state a launcher starts with when the caller starts it directly; through
// `wrapper` (strace) when Veskrun is run so.
std::string signals_of_a_direct_start(const caller_state& caller, const std::string& report,
                                      const strings& wrapper = {})
{
    strings argv = wrapper;
    argv.push_back(paths().signal_launcher);
    const run_result r = run_program(argv[0], argv, {"SIGNAL_REPORT=" + report}, with_caller(caller));
    EXPECT_EQ(r.status, 0);
    const std::string signals = read_file(report);
    std::remove(report.c_str());
    return signals;
}

// Whether the Veskrun under test starts with no descriptor free: a dynamic build's loader
// needs one to open the C library.
bool starts_without_a_free_descriptor()
{
    static const bool starts = [] {
        run_options options;
        options.open_files_limit = 3;
        const run_result r = run_target(paths().veskrun, {"Veskrun", "--version"}, {}, options);
        return r.exited && r.status == 0;
    }();
    return starts;
}

// The SigBlk and SigIgn lines of a launcher's report: what a filter refusing the guard's calls
// leaves as the caller had it, where what is pending may differ.
std::string mask_and_dispositions(const std::string& report)
{
    std::string kept;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = std::min(report.find('\n', at), report.size() - 1) + 1;
        const std::string line = report.substr(at, end - at);
        if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:")) {
            kept += line;
        }
        at = end;
    }
    return kept;
}

// A direct start's report as Veskrun may give it with no room to queue a signal's details: a
// SIGPIPE or SIGXFSZ the caller had pending for its thread was taken out to tell where it was,
// and the kernel queued it back as kill()'s from no sender. (The one limit on the signal state.)
std::string details_past_the_queue_limit(const caller_state& caller, std::string report)
{
    if (caller.queued_signals_limit != 0) {
        return report;
    }
    for (const int signal : caller.thread_pending) {
        const std::string from =
            "Signal " + std::to_string(signal) + ": code " + std::to_string(SI_TKILL) + ", from self\n";
        if (const std::size_t at = report.find(from); at != std::string::npos) {
            report.replace(at, from.size(), "Signal " + std::to_string(signal) + ": code 0, from 0\n");
        }
    }
    return report;
}

class unwritable_output : public ::testing::TestWithParam<output_run> {};

TEST_P(unwritable_output, ends_as_if_written_and_leaves_the_signals_as_the_caller_had_them)
{
    const output_case& c = GetParam().run;
    const caller_state& caller = GetParam().caller;
    const unwritable how = GetParam().how;
    const std::string error = injected_error(how);
    if (const std::string why = caller_state_unavailable(caller); !why.empty()) {
        GTEST_SKIP() << why;
    }
    if (caller.open_files_limit >= 0 && !starts_without_a_free_descriptor()) {
        GTEST_SKIP() << "a dynamic build's loader cannot start it without a free descriptor";
    }
    if (how == unwritable::reset_socket && !reset_socket::unavailable().empty()) {
        GTEST_SKIP() << reset_socket::unavailable();
    }
    strings wrapper;
    strings direct_wrapper;
    if (caller.other_pid_namespace) {
        // unshare forks the child that runs in the namespace, as its pid 1; the direct start is
        // made so too.
        if (!paths().emulator.empty() || !error.empty()) {
            GTEST_SKIP() << "unshare would start the emulator, or strace, in the namespace";
        }
        wrapper = {"/usr/bin/unshare", "--pid", "--fork", "--kill-child"};
        direct_wrapper = wrapper;
    }
    if (!error.empty()) {
        // strace starts its own child, to which no signal pending for the caller passes; the
        // direct start is made through strace too, without a failing write.
        if (!paths().emulator.empty()) {
            GTEST_SKIP() << "strace would trace the emulator";
        }
        if (caller.open_files_limit >= 0) {
            GTEST_SKIP() << "strace needs descriptors of its own";
        }
        wrapper = under_strace(error);
        if (wrapper.empty()) {
            GTEST_SKIP() << "needs strace, tracing allowed, and no sanitizer";
        }
        direct_wrapper = under_strace();
    }
    const runtime_home home(paths().signal_launcher);
    const std::string report = home.path() + "/signals";
    const std::string direct = signals_of_a_direct_start(caller, report, direct_wrapper);
    if (c.launcher_missing) {
        std::remove(home.launcher().c_str());
    }

    strings argv = {"Veskrun"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    run_options options = with_caller(caller);
    std::optional<reset_socket> out_socket;
    std::optional<reset_socket> err_socket;
    std::optional<file_at_largest_offset> out_file;
    std::optional<file_at_largest_offset> err_file;
    switch (how) {
    case unwritable::dead_pipe:
    case unwritable::dead_pipe_first_write_eio:
    case unwritable::dead_pipe_first_write_eagain:
        options.dead_stdout = c.stdout_unwritable;
        options.dead_stderr = c.stderr_unwritable;
        break;
    case unwritable::file_past_limit:
        options.file_size_limit = file_size_limit;
        options.stdout_file = c.stdout_unwritable ? home.path() + "/out" : "";
        options.stderr_file = c.stderr_unwritable ? home.path() + "/err" : "";
        break;
    case unwritable::reset_socket:
        options.stdout_fd = c.stdout_unwritable ? out_socket.emplace().fd() : -1;
        options.stderr_fd = c.stderr_unwritable ? err_socket.emplace().fd() : -1;
        break;
    case unwritable::file_at_largest_offset:
        if (c.stdout_unwritable) {
            options.stdout_fd = out_file.emplace(home.path() + "/out").fd();
        }
        if (c.stderr_unwritable) {
            options.stderr_fd = err_file.emplace(home.path() + "/err").fd();
        }
        break;
    }
    const strings env = {"VESKHOME=" + home.path(), "SIGNAL_REPORT=" + report};
    run_result r;
    if (wrapper.empty()) {
        r = run_target(paths().veskrun, argv, env, options);
    } else {
        argv = wrapper;
        argv.push_back(paths().veskrun);
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        r = run_program(argv[0], argv, env, options);
    }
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
    const std::string started = read_file(report);
    if (!caller.refused_calls.empty()) {
        EXPECT_EQ(mask_and_dispositions(started), mask_and_dispositions(direct));
    } else if (started != direct) {
        EXPECT_EQ(started, details_past_the_queue_limit(caller, direct))
            << "the launcher's signal state differs from a direct start's";
    }
}

std::string output_run_name(const ::testing::TestParamInfo<output_run>& run)
{
    return std::string(run.param.run.name) + "_" + name_of(run.param.how) + "_" + run.param.caller.name;
}

INSTANTIATE_TEST_SUITE_P(cases, unwritable_output, ::testing::ValuesIn(every_output_run()), output_run_name);

// Each option that Veskrun takes or answers itself writes something: every one is run above
// with its output unwritable, in one row or more.
TEST(unwritable_output_cases, run_every_option_of_veskruns_own)
{
    for (const std::string option : options::veskruns_own) {
        const bool run =
            std::any_of(std::begin(output_cases), std::end(output_cases), [&](const output_case& c) {
                return std::any_of(c.args.begin(), c.args.end(), [&](const std::string& arg) {
                    return option.back() == '=' ? arg.starts_with(option) : arg == option;
                });
            });
        EXPECT_TRUE(run) << option << " is in no row of output_cases";
    }
}

// The number of write in the target's system call table, which /proc/<pid>/syscall shows: this
// program's own, but for a 32-bit x86 Veskrun on an x86-64 host (__NR_write of asm/unistd_32.h).
long target_write_call()
{
#ifdef __x86_64__
    if (std::regex_match(paths().processor, std::regex("i.86"))) {
        return 4;
    }
#endif
    return SYS_write;
}

// Waits until Veskrun waits in a write to standard error.
void wait_in_write_to_stderr(pid_t pid)
{
    const std::string in_write = std::to_string(target_write_call()) + " 0x2 ";
    for (int tries = 0; tries < 10000; ++tries) { // at most ten seconds
        std::string call;
        try {
            call = read_file("/proc/" + std::to_string(pid) + "/syscall");
        } catch (const std::exception&) {
        }
        if (call.rfind(in_write, 0) == 0) {
            return;
        }
        usleep(1000);
    }
    ADD_FAILURE() << "Veskrun did not wait in a write to standard error";
}

// A SIGPIPE sent from outside to the process while Veskrun waits in a write is the caller's
// business, not Veskrun's own, whether the write then goes through (a full pipe, drained) or
// fails with EPIPE raising nothing (a SOCK_SEQPACKET socket, shut down): it takes effect as it
// would for a direct start. Held blocked by the caller, the launcher starts with it pending; at
// its default, it ends Veskrun.
struct waiting_write {
    const char* name = "";
    bool fails = false;         // the write ends with EPIPE, which raises nothing
    bool to_the_thread = false; // sent with tgkill, pending for the thread alone
    bool raises = false;        // the write ends with EPIPE and raises its own SIGPIPE
};

std::ostream& operator<<(std::ostream& os, const waiting_write& c)
{
    return os << c.name;
}

// clang-format off
const waiting_write waiting_writes[] = {
    {.name = "to_a_full_pipe_then_drained"},
    {.name = "to_a_full_seqpacket_socket_then_shut_down", .fails = true},
    {.name = "to_the_thread_at_a_full_pipe_then_drained", .to_the_thread = true},
    // The write's own SIGPIPE merges into the outsider's, which came first: that one, with
    // tgkill's code and its sender, is what the launcher gets.
    {.name = "to_the_thread_at_a_full_pipe_whose_reader_then_goes", .to_the_thread = true, .raises = true},
};
// clang-format on

class outside_signal : public ::testing::TestWithParam<waiting_write> {};

TEST_P(outside_signal, during_a_waiting_write_is_the_callers)
{
    if (!paths().emulator.empty()) {
        GTEST_SKIP() << "the emulator's own calls stand between the signal and the write";
    }
    if (access("/proc/self/syscall", R_OK) != 0) {
        GTEST_SKIP() << "needs /proc/<pid>/syscall, to see Veskrun wait in its write";
    }
    for (const bool caller_blocks_it : {true, false}) {
        SCOPED_TRACE(caller_blocks_it ? "SIGPIPE blocked by the caller" : "SIGPIPE at its default");
        const runtime_home home(paths().signal_launcher);
        const std::string report = home.path() + "/signals";
        caller_state caller{.name = "", .blocked = {}, .ignored = {}, .pending = {SIGPIPE}};
        if (caller_blocks_it) {
            caller.blocked = {SIGPIPE};
        }
        if (GetParam().to_the_thread) {
            std::swap(caller.pending, caller.thread_pending);
        }
        std::string direct = caller_blocks_it ? signals_of_a_direct_start(caller, report) : "";
        { // sent by this process, not by the caller to itself
            const std::string self = "from self\n";
            if (const std::size_t at = direct.find(self); at != std::string::npos) {
                direct.replace(at, self.size(), "from " + std::to_string(getpid()) + "\n");
            }
        }
        caller.pending.clear();
        caller.thread_pending.clear();

        run_options options = with_caller(caller);
        const full_seqpacket_socket socket;
        if (GetParam().fails) {
            options.stderr_fd = socket.writer();
        }
        int pipe_ends[2] = {-1, -1};
        if (GetParam().raises) {
            ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
            options.stderr_fd = pipe_ends[1];
        }
        options.while_unread = [&](pid_t pid) {
            wait_in_write_to_stderr(pid);
            if (GetParam().to_the_thread) {
                syscall(SYS_tgkill, pid, pid, SIGPIPE);
            } else {
                kill(pid, SIGPIPE);
            }
            if (GetParam().fails || GetParam().raises) {
                usleep(10000); // the signal is pending before the write ends
            }
            if (GetParam().fails) {
                socket.shut_down();
            }
            if (GetParam().raises) {
                close(pipe_ends[0]);
            }
        };
        // A trace longer than a pipe holds, so that the write waits for the reader.
        const run_result r =
            run_target(paths().veskrun, {"Veskrun", "--verbose", "s", std::string(100000, 'x')},
                       {"VESKHOME=" + home.path(), "SIGNAL_REPORT=" + report}, options);
        if (pipe_ends[1] >= 0) {
            close(pipe_ends[1]);
        }
        if (caller_blocks_it) {
            ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
            EXPECT_EQ(r.status, 0);
            ASSERT_EQ(access(report.c_str(), F_OK), 0) << "the launcher was not started";
            EXPECT_EQ(read_file(report), direct) << "the launcher should start with the SIGPIPE pending";
        } else {
            EXPECT_FALSE(r.exited) << "the SIGPIPE was swallowed";
            EXPECT_EQ(r.signal, SIGPIPE);
            EXPECT_NE(access(report.c_str(), F_OK), 0) << "the launcher was started";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(cases, outside_signal, ::testing::ValuesIn(waiting_writes), case_name());

// A write that waits on a full blocking socket with a send timeout, its writer stopped there and
// continued (as a shell's job control does): the kernel ends the write with EINTR, though
// Veskrun has no handler. It is made again, and everything arrives.
struct interrupted_case {
    const char* name = "";
    strings args = {};
    bool launcher_missing = false;
    int status = 0;
};

// clang-format off
const interrupted_case interrupted_cases[] = {
    {.name = "trace_longer_than_the_socket", .args = {"--verbose", "s", std::string(100000, 'x')}},
    {.name = "message", .args = {"--vanilla"}, .status = 1},
    {.name = "exec_error", .args = {"s"}, .launcher_missing = true, .status = 255},
};
// clang-format on

std::ostream& operator<<(std::ostream& os, const interrupted_case& c)
{
    return os << c.name;
}

class interrupted_write : public ::testing::TestWithParam<interrupted_case> {};

TEST_P(interrupted_write, is_made_again)
{
    const interrupted_case& c = GetParam();
    if (!paths().emulator.empty()) {
        GTEST_SKIP() << "the emulator's own calls stand between the stop and the write";
    }
    if (access("/proc/self/syscall", R_OK) != 0) {
        GTEST_SKIP() << "needs /proc/<pid>/syscall, to see Veskrun wait in its write";
    }
    const runtime_home home;
    if (c.launcher_missing) {
        std::remove(home.launcher().c_str());
    }
    const run_result plain = run_veskrun(home, c.args, base_env(home));
    ASSERT_TRUE(plain.exited);
    ASSERT_EQ(plain.status, c.status);
    ASSERT_FALSE(plain.err.empty());

    full_socket_with_timeout socket;
    std::string received;
    run_options options;
    options.stderr_fd = socket.writer();
    options.while_unread = [&](pid_t pid) {
        wait_in_write_to_stderr(pid);
        int status = 0;
        kill(pid, SIGSTOP);
        EXPECT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        EXPECT_TRUE(WIFSTOPPED(status));
        kill(pid, SIGCONT);
        received = socket.close_writer_and_read();
    };
    strings argv = {"Veskrun"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const run_result r = run_target(paths().veskrun, argv, base_env(home), options);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(received.size(), socket.prefill().size() + plain.err.size());
    EXPECT_TRUE(received == socket.prefill() + plain.err) << "not what a blocking pipe gets";
}

INSTANTIATE_TEST_SUITE_P(cases, interrupted_write, ::testing::ValuesIn(interrupted_cases), case_name());

// A call that a tracer or a filter fails each time it is made: Veskrun gives up after a bounded
// number of tries, never spinning and never waiting for ever, and ends the run as it would.
struct endless_fault {
    const char* name = "";
    strings injected = {}; // strace's tampering, every time the call is made
    strings args = {"--verbose", "s"};
    bool dead_stderr = false;
    bool launcher_missing = false;
    int status = 0;
};

std::ostream& operator<<(std::ostream& os, const endless_fault& c)
{
    return os << c.name;
}

// clang-format off
const endless_fault endless_faults[] = {
    {.name = "trace_write_interrupted", .injected = {"inject=write:error=EINTR:when=1+"}},
    {.name = "trace_write_to_a_full_stream", .injected = {"inject=write:error=EAGAIN:when=1+"}},
    {.name = "version_write_interrupted", .injected = {"inject=write:error=EINTR:when=1+"}, .args = {"--version"}},
    {.name = "message_write_to_a_full_stream",
     .injected = {"inject=write:error=EAGAIN:when=1+"},
     .args = {"--vanilla"},
     .status = 1},
    {.name = "exec_error_write_interrupted",
     .injected = {"inject=write:error=EINTR:when=1+"},
     .launcher_missing = true,
     .status = 255},
    // The take of a failed write's signal interrupted: the C library's sigtimedwait in musl
    // would retry it without end.
    {.name = "trace_to_a_dead_pipe_take_interrupted",
     .injected = {"inject=/^rt_sigtimedwait:error=EINTR:when=1+"},
     .dead_stderr = true},
    {.name = "trace_to_a_dead_pipe_take_and_write_interrupted",
     .injected = {"inject=/^rt_sigtimedwait:error=EINTR:when=1+", "inject=write:error=EINTR:when=3+"},
     .dead_stderr = true},
};
// clang-format on

// Waits up to five seconds for `pid` (strace) to end; kills it and its tracee where it does not.
void end_within_seconds(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int tries = 0; tries < 5000; ++tries) {
        std::string stat;
        try {
            stat = read_file(proc + "/stat");
        } catch (const std::exception&) {
            return;
        }
        if (const std::size_t at = stat.rfind(')');
            at != std::string::npos && stat.substr(at + 2, 1) == "Z") {
            return;
        }
        usleep(1000);
    }
    ADD_FAILURE() << "still running after five seconds: killed";
    std::string children;
    try {
        children = read_file(proc + "/task/" + std::to_string(pid) + "/children");
    } catch (const std::exception&) {
    }
    kill(pid, SIGKILL);
    for (std::size_t at = 0; at < children.size(); at = children.find(' ', at) + 1) {
        kill(static_cast<pid_t>(std::stol(children.substr(at))), SIGKILL);
        if (children.find(' ', at) == std::string::npos) {
            break;
        }
    }
}

class endless : public ::testing::TestWithParam<endless_fault> {};

TEST_P(endless, fault_ends_after_a_bounded_number_of_tries)
{
    const endless_fault& c = GetParam();
    if (!paths().emulator.empty()) {
        GTEST_SKIP() << "strace would trace the emulator";
    }
    strings argv = under_strace();
    if (argv.empty()) {
        GTEST_SKIP() << "needs strace, tracing allowed, and no sanitizer";
    }
    for (const std::string& tampering : c.injected) {
        argv.insert(argv.end(), {"-e", tampering});
    }
    const runtime_home home;
    if (c.launcher_missing) {
        std::remove(home.launcher().c_str());
    }
    argv.push_back(paths().veskrun);
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    run_options options;
    options.report_path = home.report();
    options.dead_stderr = c.dead_stderr;
    options.while_unread = end_within_seconds;
    const run_result r = run_program(argv[0], argv, base_env(home), options);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.launched.has_value(), c.status == 0 && c.args[0] != "--version");
}

INSTANTIATE_TEST_SUITE_P(cases, endless, ::testing::ValuesIn(endless_faults), case_name());

// Under a filter that refuses the guard's calls, the exec's failure is still told by the exec's
// own error, after a trace whose writes went through.
class refused_calls : public ::testing::TestWithParam<caller_state> {};

TEST_P(refused_calls, leave_the_exec_error_named)
{
    const caller_state& caller = GetParam();
    if (const std::string why = caller_state_unavailable(caller); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const runtime_home home;
    std::remove(home.launcher().c_str());
    const run_result r =
        run_target(paths().veskrun, {"Veskrun", "--verbose", "s"}, base_env(home), with_caller(caller));
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(r.err.ends_with(exec_error(ENOENT))) << r.err;
    EXPECT_TRUE(r.err.starts_with("running\n")) << r.err;
}

std::vector<caller_state> callers_with_refused_calls()
{
    std::vector<caller_state> callers;
    std::copy_if(std::begin(caller_states), std::end(caller_states), std::back_inserter(callers),
                 [](const caller_state& c) { return !c.refused_calls.empty(); });
    return callers;
}

INSTANTIATE_TEST_SUITE_P(cases, refused_calls, ::testing::ValuesIn(callers_with_refused_calls()),
                         [](const ::testing::TestParamInfo<caller_state>& c) {
                             return std::string(c.param.name);
                         });

// A setuid or setgid Veskrun runs in secure-execution mode: it must not let the user who starts
// it choose, through VESKHOME, the program that gets its privileges. Run as root, each copy is
// started by another user, who must reach whatever it runs: the copy, the caller's home and the
// stand-in it starts live in a scratch directory open to every user, since the build tree may
// lie below a directory closed to others (a root's home, a directory made by mktemp -d).
constexpr uid_t other_user = 65534;
const std::string as_other_user[] = {"/usr/bin/setpriv", "--reuid=" + std::to_string(other_user),
                                     "--regid=" + std::to_string(other_user), "--clear-groups"};
struct privileged_copy {
    const char* name = "";
    mode_t mode = 0755;
    bool honours_veskhome = false;
};

std::ostream& operator<<(std::ostream& os, const privileged_copy& c)
{
    return os << c.name;
}

class privileged : public ::testing::TestWithParam<privileged_copy> {
  protected:
    void SetUp() override
    {
        if (sanitized()) {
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
        struct statvfs fs {};
        ASSERT_EQ(statvfs(dir_.path().c_str(), &fs), 0);
        if ((fs.f_flag & ST_NOSUID) != 0) {
            GTEST_SKIP() << dir_.path() << " is mounted nosuid";
        }
        // The other user runs the copy from here, and the launcher may write its report here.
        ASSERT_EQ(chmod(dir_.path().c_str(), 01777), 0);
    }

    // A copy of `binary` in the scratch directory, with the row's mode.
    std::string copy_of(const std::string& binary)
    {
        const std::string copy = dir_.path() + "/Veskrun";
        write_file(copy, read_file(binary), 0755);
        EXPECT_EQ(chmod(copy.c_str(), GetParam().mode), 0) << std::strerror(errno);
        return copy;
    }
    // A copy of the stand-in launcher in the scratch directory, which the other user can run.
    std::string standin_copy()
    {
        const std::string copy = dir_.path() + "/standin";
        if (access(copy.c_str(), X_OK) != 0) {
            write_file(copy, read_file(paths().standin), 0755);
        }
        return copy;
    }
    // The first directory on the way to `path` that the row's copy, started by the other user,
    // cannot search (as that user, or as root where the copy is setuid, with the group root
    // where it is setgid); empty when there is none.
    std::string closed_on_the_way(const std::string& path) const
    {
        std::vector<std::size_t> ends; // where each directory on the way ends in `path`
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            ends.push_back(slash);
        }
        ends.push_back(path.size());
        const pid_t pid = fork();
        if (pid == 0) {
            const gid_t group = (GetParam().mode & S_ISGID) != 0 ? 0 : other_user;
            const uid_t user = (GetParam().mode & S_ISUID) != 0 ? 0 : other_user;
            if (setgroups(0, nullptr) != 0 || setresgid(group, group, group) != 0 ||
                setresuid(user, user, user) != 0) {
                _exit(255);
            }
            for (std::size_t n = 0; n < ends.size() && n < 254; ++n) {
                if (access(path.substr(0, ends[n]).c_str(), X_OK) != 0) {
                    _exit(static_cast<int>(n));
                }
            }
            _exit(254);
        }
        int status = 0;
        const bool probed = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
        EXPECT_TRUE(probed && WEXITSTATUS(status) != 255) << "cannot take the other user's identity";
        const auto n = static_cast<std::size_t>(WEXITSTATUS(status));
        return n < ends.size() ? path.substr(0, ends[n]) : "";
    }
    const std::string& dir() const { return dir_.path(); }

  private:
    scratch_dir dir_;
};

TEST_P(privileged, run_by_another_user)
{
    const privileged_copy& c = GetParam();
    const std::string copy = copy_of(paths().veskrun);

    // The home need not exist: the trace shows which launcher is tried, then the exec fails.
    const std::string veskhome = "/nonexistent/chosen-by-the-caller";
    strings argv(std::begin(as_other_user), std::end(as_other_user));
    argv.insert(argv.end(), {copy, "--verbose", "s"});
    const run_result r = run_program(argv[0], argv, {"VESKHOME=" + veskhome});
    const std::string launcher = (c.honours_veskhome ? veskhome : DEFAULT_HOME) + std::string("/bin/VESK");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
    std::string expected = trace_of({"--file=s"}) + exec_error(ENOENT);
    expected.replace(expected.find("@L"), 2, launcher);
    EXPECT_EQ(r.err, expected);
}

// clang-format off
const privileged_copy privileged_copies[] = {
    {.name = "ordinary_copy_honours_veskhome", .mode = 0755, .honours_veskhome = true},
    {.name = "setuid_copy_ignores_veskhome", .mode = 04755},
    {.name = "setgid_copy_ignores_veskhome", .mode = 02755},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(cases, privileged, ::testing::ValuesIn(privileged_copies), case_name());

// What a privileged Veskrun hands its launcher, which runs with the privileges: under secure
// execution neither the caller's VESKHOME nor the caller's VESK_ARCH, but the home it used and
// the build's own architecture, or none, and no entry of either name without a value. The
// test-only builds are used, whose built-in home has the stand-in in it, one with an
// architecture name and one without. An ordinary copy passes the caller's values on.
TEST_P(privileged, hands_the_launcher_no_variable_of_the_callers)
{
    const privileged_copy& c = GetParam();
    // The test-only builds have their home compiled in, in the build tree. Where a directory on
    // the way there is closed to the other user, the copy runs in a mount namespace of its own,
    // in which a scratch tree open to every user covers that directory and holds a copy of the
    // stand-in at the built-in home's path.
    strings opening; // what starts setpriv in that namespace
    const scratch_dir cover;
    const std::string closed = c.honours_veskhome ? "" : closed_on_the_way(paths().archtest_home + "/bin");
    if (!closed.empty()) {
        if (dir().starts_with(closed + "/")) {
            GTEST_SKIP() << "the scratch directory " << dir() << " lies below " << closed
                         << ", which is closed to user " << other_user;
        }
        if (run_program("/usr/bin/unshare", {"unshare", "--mount", "/bin/true"}, {}).status != 0) {
            GTEST_SKIP() << "user " << other_user << " cannot reach the built-in home "
                         << paths().archtest_home << " (" << closed << " is closed to others), and no "
                         << "mount namespace can be had to open the way (unshare, Debian util-linux)";
        }
        const std::string bin = cover.path() + paths().archtest_home.substr(closed.size()) + "/bin";
        std::filesystem::create_directories(bin);
        for (std::filesystem::path d = bin; d.string().size() >= cover.path().size(); d = d.parent_path()) {
            ASSERT_EQ(chmod(d.c_str(), 0755), 0) << d;
        }
        write_file(bin + "/VESK", read_file(paths().standin), 0755);
        // The shell adds variables of its own and reorders the rest, so env(1) sets the caller's
        // environment afresh, in its order, after it.
        opening = {"/usr/bin/unshare",
                   "--mount",
                   "--propagation",
                   "private",
                   "/bin/sh",
                   "-c",
                   R"(mount --bind "$0" "$1" && shift && exec "$@")",
                   cover.path(),
                   closed,
                   "/usr/bin/env",
                   "-i"};
    }
    for (const bool names_arch : {true, false}) {
        SCOPED_TRACE(names_arch ? "a build with an architecture name" : "a build without one");
        const std::string copy = copy_of(names_arch ? paths().archtest_veskrun : paths().homed_veskrun);
        const runtime_home callers_home(standin_copy()); // where an ordinary copy finds its launcher
        ASSERT_EQ(chmod(callers_home.path().c_str(), 0755), 0);
        const std::string callers_arch = "/../.." + callers_home.path();
        const std::string report = dir() + "/report";
        // Entries of the two names without a value, which no getenv finds, come along where the
        // caller starts the copy itself; env(1), which opens the way in a namespace, sets only
        // entries with a value.
        const strings env = {"VESKHOME", "VESKHOME=" + callers_home.path(), "VESK_ARCH=" + callers_arch,
                             "VESK_ARCH", "STANDIN_REPORT=" + report};
        strings argv = opening;
        for (const std::string& entry : opening.empty() ? strings() : env) {
            if (entry.find('=') != std::string::npos) {
                argv.push_back(entry);
            }
        }
        argv.insert(argv.end(), std::begin(as_other_user), std::end(as_other_user));
        argv.insert(argv.end(), {copy, "s"});
        run_options options;
        options.report_path = report;
        const run_result r = run_program(argv[0], argv, env, options);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(r.launched.has_value()) << r.err;
        const std::string home = c.honours_veskhome ? callers_home.path() : paths().archtest_home;
        EXPECT_EQ(r.launched->argv, launcher_vector(home + "/bin/VESK", {"--file=s"}));
        strings expected = {"VESKHOME", "VESKHOME=" + home, "VESK_ARCH=" + callers_arch, "VESK_ARCH",
                            "STANDIN_REPORT=" + report};
        if (!c.honours_veskhome) {
            expected = {"VESKHOME=" + home, "VESK_ARCH=/" VESKRUN_TEST_BUILD_ARCH,
                        "STANDIN_REPORT=" + report};
            if (!names_arch) {
                expected.erase(expected.begin() + 1);
            }
        }
        EXPECT_EQ(r.launched->env, expected);
    }
}

// Whether a run is privileged is the kernel's word (AT_SECURE), not something the environment
// shows: an ordinary run whose environment holds no entry with a value, only names, hands every
// one of them on. (The stand-in, reporting on standard output without STANDIN_REPORT, lists the
// VESK names; OTHER is there so that no entry has a value.)
TEST(ordinary_run, hands_on_entries_without_a_value)
{
    if (!paths().emulator.empty()) {
        GTEST_SKIP() << "qemu-user makes the emulated program's environment itself";
    }
    const std::string launcher = paths().archtest_home + "/bin/VESK";
    const run_result r =
        run_target(paths().homed_veskrun, {"Veskrun", "s"}, {"VESKHOME", "VESK_ARCH", "OTHER"});
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string arguments =
        "  argv[0] = '" + launcher +
        "'\n  argv[1] = '--no-echo'\n  argv[2] = '--no-restore'\n  argv[3] = '--file=s'\n";
    EXPECT_EQ(r.out, "The VESK launcher stand-in was started with 4 arguments:\n" + arguments +
                         "and these VESK variables in its environment:\n"
                         "  VESKHOME (no '=', so no value)\n"
                         "  VESK_ARCH (no '=', so no value)\n");
}

} // namespace
