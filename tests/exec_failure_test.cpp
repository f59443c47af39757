// SPDX-License-Identifier: MIT
// Every way the exec of the launcher can fail is reported with the system's text, status 255,
// after the whole trace when --verbose asked for one.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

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

class exec_failure : public ::testing::TestWithParam<broken_home> {};

TEST_P(exec_failure, is_reported_with_status_255_after_the_trace)
{
    const broken_home& c = GetParam();
    const scratch_dir dir;
    c.make(dir.path());
    // A home that is a regular file makes the path to the launcher go through a file.
    const std::string home = c.error == ENOTDIR ? dir.path() + "/file" : dir.path();

    for (const bool verbose : {false, true}) {
        strings args = {"-e", "x"};
        if (verbose) {
            args.insert(args.begin(), "--verbose");
        }
        strings argv = {"Veskrun"};
        argv.insert(argv.end(), args.begin(), args.end());
        const run_result r = run_target(paths().veskrun, argv, {"VESKHOME=" + home});
        std::string trace = verbose ? trace_of({"-e", "x"}) : "";
        if (verbose) {
            trace.replace(trace.find("@L"), 2, home + "/bin/VESK");
        }
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, trace + exec_error(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(cases, exec_failure, ::testing::ValuesIn(broken_homes), case_name());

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
