// SPDX-License-Identifier: MIT
// Nothing lost at scale: very many arguments, a first argument at the kernel's per-string limit
// that splits into tens of thousands of words, and a large environment of every byte value.
#include <algorithm>

#include "e2e.h"

namespace {

// prefix followed by n (built by appending: g++ 12 warns falsely on "literal" + std::string&&)
std::string numbered(const char* prefix, int n)
{
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

// Room for several MiB of arguments: the kernel allows a quarter of the stack limit.
run_options roomy(const runtime_home& home)
{
    run_options options;
    options.report_path = home.report();
    options.stack_limit = 64L * 1024 * 1024;
    return options;
}

TEST(scale, hundred_thousand_script_arguments)
{
    const runtime_home home;
    strings args = {"Veskrun", "s"};
    strings expected = {"--file=s", "--args"};
    for (int i = 0; i < 100000; ++i) {
        args.push_back(numbered("a", i));
        expected.push_back(args.back());
    }
    const run_result r = run_target(paths().veskrun, args, base_env(home), roomy(home));
    ASSERT_TRUE(r.launched.has_value()) << r.err;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.launched->argv, launcher_vector(home.launcher(), expected));
}

TEST(scale, first_argument_at_the_string_limit_splits_into_every_word)
{
    // Options, a script name, then words for the script, to 131,071 bytes: the longest string
    // the kernel passes (131,072 with its terminator).
    std::string first;
    strings words;
    const auto add = [&](const std::string& separator, const std::string& word) {
        first.append(separator).append(word);
        words.push_back(word);
    };
    for (int i = 0; first.size() < 40000; ++i) {
        add(i == 0 ? "" : i % 3 == 0 ? "\t" : " ", numbered("--o", i));
    }
    add(" ", "script.vesk");
    for (int i = 0; first.size() < 131071 - 8; ++i) {
        std::string word; // short distinct words: i in letters
        for (int n = i; word.empty() || n > 0; n /= 26) {
            word += static_cast<char>('a' + n % 26);
        }
        add(i % 2 == 0 ? " \t" : " ", word);
    }
    add(" ", std::string(131071 - first.size() - 1, 'z'));
    ASSERT_EQ(first.size(), 131071U);
    ASSERT_GT(words.size(), 20000U);

    strings expected;
    for (const std::string& word : words) {
        if (word == "script.vesk") {
            expected.push_back("--file=script.vesk");
            expected.push_back("--args");
        } else {
            expected.push_back(word);
        }
    }
    expected.insert(expected.end(), {"later", "-e", "--x y"});

    const runtime_home home;
    const run_result r =
        run_target(paths().veskrun, {"Veskrun", first, "later", "-e", "--x y"}, base_env(home), roomy(home));
    ASSERT_TRUE(r.launched.has_value()) << r.err;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.launched->argv, launcher_vector(home.launcher(), expected));
}

TEST(scale, ten_thousand_variables_of_every_byte_value)
{
    const runtime_home home;
    strings env = base_env(home);
    for (int i = 0; i < 10000; ++i) {
        std::string value;
        for (int b = 0; b < 40; ++b) {
            value += static_cast<char>(1 + (i * 40 + b) % 255); // bytes 1 to 255, '=' among them
        }
        env.push_back(numbered("V", i).append("=").append(value));
    }
    env.push_back(std::string("\x01\xff name with blanks=\t\n"));
    const run_result r = run_target(paths().veskrun, {"Veskrun", "-e", "x"}, env, roomy(home));
    ASSERT_TRUE(r.launched.has_value()) << r.err;
    EXPECT_EQ(r.status, 0);
    strings received = r.launched->env;
    if (!paths().emulator.empty()) { // qemu-user passes the environment on in an order of its own
        std::sort(received.begin(), received.end());
        std::sort(env.begin(), env.end());
    }
    EXPECT_EQ(received, env) << "the environment was changed";
}

} // namespace
