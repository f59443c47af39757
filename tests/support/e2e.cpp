#include "e2e.h"

#include <cstring>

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
    return run_program(binary, argv, env, options);
}

namespace {

bool has_name(const std::string& entry, const std::string& name)
{
    return entry.compare(0, name.size() + 1, name + "=") == 0;
}

void expect_variable(const strings& received, const std::string& name,
                     const std::optional<std::string>& value)
{
    strings found;
    for (const std::string& entry : received) {
        if (has_name(entry, name)) {
            found.push_back(entry.substr(name.size() + 1));
        }
    }
    if (value) {
        EXPECT_EQ(found, strings{*value}) << name << " should be present once";
    } else {
        EXPECT_EQ(found, strings{}) << name << " should be absent";
    }
}

strings others(const strings& env)
{
    strings rest;
    for (const std::string& entry : env) {
        if (!has_name(entry, "VESK_DEFAULT_PACKAGES") && !has_name(entry, "VESK_ARCH")) {
            rest.push_back(entry);
        }
    }
    return rest;
}

} // namespace

std::string with_launcher(std::string text, const runtime_home& home)
{
    for (std::size_t at; (at = text.find("@L")) != std::string::npos;) {
        text.replace(at, 2, home.launcher());
    }
    return text;
}

void expect_environment(const strings& received, const strings& given,
                        const std::optional<std::string>& packages, const std::optional<std::string>& arch)
{
    expect_variable(received, "VESK_DEFAULT_PACKAGES", packages);
    expect_variable(received, "VESK_ARCH", arch);
    EXPECT_EQ(others(received), others(given)) << "the rest of the environment should pass unchanged";
}

void check_case(const e2e_case& c, const std::string& binary, const std::optional<std::string>& arch)
{
    const runtime_home home;
    strings env = base_env(home);
    env.insert(env.end(), c.env.begin(), c.env.end());
    const run_result r = run_veskrun(home, c.args, env, binary);

    ASSERT_EQ(r.exec_errno, 0) << std::strerror(r.exec_errno);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, with_launcher(c.out, home));
    EXPECT_EQ(r.err, with_launcher(c.err, home));
    if (!c.launched) {
        EXPECT_FALSE(r.launched.has_value()) << "the launcher should not have been started";
        return;
    }
    ASSERT_TRUE(r.launched.has_value()) << "the launcher was not started";
    const strings expected = launcher_vector(home.launcher(), *c.launched);
    EXPECT_EQ(r.launched->argv, expected)
        << "  got " << show(r.launched->argv) << "\n  want " << show(expected);
    expect_environment(r.launched->env, env, c.packages, arch);
}

std::string exec_error(int error)
{
    return std::string("Veskrun execution error: ") + std::strerror(error) + "\n";
}
