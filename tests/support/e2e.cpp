// SPDX-License-Identifier: MIT
#include "e2e.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char test_arch[] = VESKRUN_TEST_BUILD_ARCH;

bool has_name(const std::string& entry, const std::string& name)
{
    return entry.compare(0, name.size() + 1, name + "=") == 0;
}

// qemu-user hands the emulated program its environment in an order of its own, so under an
// emulator entries are compared without their order.
strings values_of(const strings& env, const std::string& name)
{
    strings found;
    for (const std::string& entry : env) {
        if (has_name(entry, name)) {
            found.push_back(entry.substr(name.size() + 1));
        }
    }
    if (!paths().emulator.empty()) {
        std::sort(found.begin(), found.end());
    }
    return found;
}

void expect_variable(const strings& received, const std::string& name,
                     const std::optional<std::string>& value)
{
    if (value) {
        EXPECT_EQ(values_of(received, name), strings{*value}) << name << " should be present once";
    } else {
        EXPECT_EQ(values_of(received, name), strings{}) << name << " should be absent";
    }
}

// The entries other than the two Veskrun may set.
strings others(const strings& env)
{
    strings rest;
    for (const std::string& entry : env) {
        if (!has_name(entry, "VESK_DEFAULT_PACKAGES") && !has_name(entry, "VESK_ARCH")) {
            rest.push_back(entry);
        }
    }
    if (!paths().emulator.empty()) {
        std::sort(rest.begin(), rest.end());
    }
    return rest;
}

std::string replaced(std::string text, const std::string& marker, const std::string& by)
{
    for (std::size_t at = 0; (at = text.find(marker, at)) != std::string::npos; at += by.size()) {
        text.replace(at, marker.size(), by);
    }
    return text;
}

// A Veskrun run with neither VESK_ARCH nor BUILD_ARCH hands on none; a caller's value always
// passes unchanged (the first of the name is the one that counts).
std::optional<std::string> expected_arch(const e2e_case& c)
{
    const strings callers = values_of(c.env, "VESK_ARCH");
    if (!callers.empty()) {
        return callers.front();
    }
    if (c.binary == build::archtest) {
        return std::string("/") + test_arch;
    }
    return std::nullopt;
}

// "setting '...'" for every package option that --verbose, put in front, sees: those among the
// options before the script file or the first -e.
std::string settings_seen_by_verbose(const strings& args)
{
    std::string lines;
    for (const std::string& arg : args) {
        if (arg == "-e" || arg.rfind("--", 0) != 0) {
            break;
        }
        if (arg.rfind("--default-packages=", 0) == 0) {
            lines += expected::setting(arg.substr(19));
        }
    }
    return lines;
}

} // namespace

std::vector<e2e_case> launching(const std::vector<e2e_case>& table)
{
    std::vector<e2e_case> rows;
    for (const e2e_case& c : table) {
        if (c.launched) {
            rows.push_back(c);
        }
    }
    return rows;
}

std::string trace_of(const strings& entries)
{
    std::string trace = "running\n  '@L --no-echo --no-restore";
    for (const std::string& entry : entries) {
        trace += " " + entry;
    }
    return trace + "'\n\n";
}

strings base_env(const runtime_home& home)
{
    return {"VESKHOME=" + home.path(), "STANDIN_REPORT=" + home.report()};
}

run_result run_veskrun(const runtime_home& home, const strings& args, const strings& env,
                       const std::string& binary)
{
    strings argv = {"Veskrun"};
    argv.insert(argv.end(), args.begin(), args.end());
    run_options options;
    options.report_path = home.report();
    return run_target(binary, argv, env, options);
}

void expect_environment(const strings& received, const strings& given,
                        const std::optional<std::string>& packages, const std::optional<std::string>& arch)
{
    expect_variable(received, "VESK_DEFAULT_PACKAGES", packages);
    expect_variable(received, "VESK_ARCH", arch);
    EXPECT_EQ(others(received), others(given)) << "the rest of the environment should pass unchanged";
}

void check_case(const e2e_case& c)
{
    if (c.callers_packages_pass && !paths().emulator.empty()) {
        GTEST_SKIP() << "qemu-user hands the emulated program one entry of each name";
    }
    const runtime_home home;
    const auto expand = [&](const std::string& text) { return replaced(text, "@H", home.path()); };
    strings env;
    std::string veskhome;
    if (c.home) {
        veskhome = expand(*c.home);
        env.push_back("VESKHOME=" + veskhome);
    }
    env.push_back("STANDIN_REPORT=" + home.report());
    for (const std::string& entry : c.env) {
        env.push_back(expand(entry));
    }
    const bool archtest = c.binary == build::archtest;
    const std::string default_home = archtest ? paths().archtest_home : DEFAULT_HOME;
    const std::string launcher = (veskhome.empty() ? default_home : veskhome) + "/bin/VESK";
    const auto expected = [&](const std::string& text) { return replaced(expand(text), "@L", launcher); };

    const run_result r =
        run_veskrun(home, c.args, env, archtest ? paths().archtest_veskrun : paths().veskrun);
    ASSERT_EQ(r.exec_errno, 0) << std::strerror(r.exec_errno);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, expected(c.out));
    EXPECT_EQ(r.err, expected(c.err));
    if (!c.launched) {
        EXPECT_FALSE(r.launched.has_value()) << "the launcher should not have been started";
        return;
    }
    ASSERT_TRUE(r.launched.has_value()) << "the launcher was not started";
    strings entries;
    for (const std::string& entry : *c.launched) {
        entries.push_back(expand(entry));
    }
    EXPECT_EQ(r.launched->argv, launcher_vector(launcher, entries));
    if (c.callers_packages_pass) {
        EXPECT_EQ(values_of(r.launched->env, "VESK_DEFAULT_PACKAGES"),
                  values_of(env, "VESK_DEFAULT_PACKAGES"))
            << "the caller's VESK_DEFAULT_PACKAGES entries should pass as given";
        expect_variable(r.launched->env, "VESK_ARCH", expected_arch(c));
        EXPECT_EQ(others(r.launched->env), others(env))
            << "the rest of the environment should pass unchanged";
    } else {
        expect_environment(r.launched->env, env, c.packages, expected_arch(c));
    }
}

std::string exec_error(int error)
{
    return expected::exec_error_prefix + error_text(error) + "\n";
}

TEST_P(e2e, runs_as_the_row_says)
{
    check_case(GetParam());
}

TEST_P(e2e_verbose, launches_the_same_and_traces)
{
    e2e_case c = GetParam();
    c.err = settings_seen_by_verbose(c.args) + trace_of(*c.launched);
    c.args.insert(c.args.begin(), "--verbose");
    check_case(c);
}

// A test binary without case tables (the processor-level one) instantiates neither.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(e2e);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(e2e_verbose);
