// Running a program with an exact argument vector and environment, and reading what the
// stand-in launcher reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

using strings = std::vector<std::string>;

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
    std::string report_path; // read (and removed beforehand) when not empty
    long stack_limit = 0;    // soft RLIMIT_STACK for the child when positive
};

// Starts `path` with exactly `argv` (entry 0 included) and `env`, never the caller's own, with
// standard input from /dev/null.
run_result run_program(const std::string& path, const strings& argv, const strings& env,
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

// A runtime home whose bin/VESK is the stand-in launcher.
class runtime_home {
  public:
    runtime_home();
    const std::string& path() const { return dir_.path(); }
    std::string launcher() const { return dir_.path() + "/bin/VESK"; }
    std::string report() const { return dir_.path() + "/report"; }

  private:
    scratch_dir dir_;
};

// Paths handed to the test binary by CTest.
struct test_paths {
    std::string veskrun;          // the Veskrun under test
    std::string archtest_veskrun; // the same level, built with a BUILD_ARCH
    std::string standin;          // the stand-in launcher
    std::string fault_library;    // the allocation-failure interposer
    std::string level;            // x86-64-v2 or x86-64-v3
    std::string build_dir;
};
const test_paths& paths();

void write_file(const std::string& path, const std::string& text, unsigned mode = 0644);
std::string read_file(const std::string& path);

// The launcher's vector as Veskrun builds it: the launcher path, the two fixed options, rest.
strings launcher_vector(const std::string& launcher, const strings& rest);

// Readable rendering of a vector in failure messages: every byte that could hide shown escaped.
std::string show(const strings& vector);
