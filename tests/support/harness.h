// SPDX-License-Identifier: MIT
// Running a program with an exact argument vector and environment, and reading what the
// stand-in launcher reported.
#pragma once

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "seccomp_deny.h"
#include "test_paths.h"

// What the stand-in launcher was started with.
struct launch_report {
    strings argv;
    strings env;
};

struct run_result {
    int exec_errno = 0; // non-zero: the program itself could not be started
    bool exited = false;
    int status = -1; // exit status when exited
    int signal = 0;  // terminating signal otherwise
    std::string out;
    std::string err;
    std::optional<launch_report> launched;
};

struct run_options {
    std::string report_path = {};         // read (and removed beforehand) when not empty
    long stack_limit = 0;                 // soft RLIMIT_STACK for the child when positive
    long file_size_limit = -1;            // soft RLIMIT_FSIZE in bytes for the child when not negative
    std::string stdout_file = {};         // standard output goes to this file instead of a pipe
    std::string stderr_file = {};         // the same for standard error
    bool dead_stdout = false;             // standard output is a pipe whose reader has gone
    bool dead_stderr = false;             // the same for standard error
    std::vector<int> blocked = {};        // signals the child starts with blocked
    std::vector<int> ignored = {};        // signals the child starts with ignored
    std::vector<int> pending = {};        // signals the child starts with pending for the whole process
                                          // (sent to itself before the exec; block them too, or they kill it)
    std::vector<int> thread_pending = {}; // the same, pending for its thread alone (raised at it)
    std::vector<int> thread_queued = {};  // the same, queued to its thread as kill()'s from no process
    int stdout_fd = -1;       // standard output is this descriptor (a socket, a file at an offset)
    int stderr_fd = -1;       // the same for standard error
    bool nonblocking = false; // the child's side of its stream pipes is O_NONBLOCK, as callers leave it
    // What a container, a chroot or a server at its limits leaves a program (caller_state):
    bool proc_masked = false;       // an empty file system over /proc, in a mount namespace of its own
    long open_files_limit = -1;     // soft RLIMIT_NOFILE when not negative (3: no descriptor free)
    call_filter refused_calls = {}; // system calls a seccomp filter fails with refused_error
    int refused_error = EPERM;      // EPERM as a container's filter, ENOSYS as a kernel without the call
    long queued_signals_limit = -1; // soft RLIMIT_SIGPENDING when not negative (0: none may be queued)
    int supplementary_groups = 0;   // that many supplementary groups (as root), which lengthen /proc's files
    std::string prefill = {};       // in each stream pipe before the child starts (so in out and err too)
    // Called once the child runs, before its output is read, so a full pipe holds it in a write.
    std::function<void(pid_t)> while_unread = {};
};

// Whether this process can give a child a /proc of its own to mask (root, and mount namespaces
// allowed); the reason when not.
std::string proc_masking_unavailable();

// Starts `path` with exactly `argv` (entry 0 included) and `env`, never the caller's own, with
// standard input from /dev/null, and SIGPIPE at its default unless `options` say otherwise.
run_result run_program(const std::string& path, const strings& argv, const strings& env,
                       const run_options& options = {});

// NAME itself when it holds a slash, else the first executable NAME in a directory of PATH.
std::string on_path(const std::string& name);

// The same for a program built for the target, which a cross build runs through the emulator.
run_result run_target(const std::string& path, const strings& argv, const strings& env,
                      const run_options& options = {});

std::optional<launch_report> read_report(const std::string& path);

// A scratch directory, removed with everything in it when the object goes.
class scratch_dir {
  public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A runtime home whose bin/VESK is the stand-in launcher, or another launcher.
class runtime_home {
  public:
    runtime_home();
    explicit runtime_home(const std::string& launcher_program);
    const std::string& path() const { return dir_.path(); }
    std::string launcher() const { return dir_.path() + "/bin/VESK"; }
    std::string report() const { return dir_.path() + "/report"; }

  private:
    scratch_dir dir_;
};

// What is under test and the tools around it (test_paths.h, generated from the rows in
// tests/CMakeLists.txt), handed over by CTest in the environment; run by hand, a test binary
// reads what its environment lacks from the file the build wrote beside it.
const test_paths& paths();
// Reads the paths; on a missing one, says which on standard error and returns false.
bool settle_paths();

// How the Veskrun under test is built (VESKRUN_BUILT_AS): "sanitized" (the sanitizers bring
// their own run-time libraries and malloc), "static" (no dynamic section, and no preloaded
// library), "checks-own-level".
inline bool built_as(const std::string& word)
{
    const strings& words = paths().built_as;
    return std::find(words.begin(), words.end(), word) != words.end();
}
inline bool sanitized()
{
    return built_as("sanitized");
}
inline bool static_build()
{
    return built_as("static");
}

// The target C library's text for an error number (strerror's, as Veskrun prints it), which
// need not be the test program's own C library.
std::string error_text(int error);

void write_file(const std::string& path, const std::string& text, unsigned mode = 0644);
std::string read_file(const std::string& path);

// The launcher's vector as Veskrun builds it: the launcher path, the two fixed options, rest.
strings launcher_vector(const std::string& launcher, const strings& rest);
