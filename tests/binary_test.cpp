// SPDX-License-Identifier: MIT
// What the shipped executable is made of: libc as its only run-time dependency, no static
// constructors, and the hardening distributions build with, as far as the ELF file shows it;
// and a static build that needs nothing at all.
#include <cstdlib>
#include <regex>
#include <sstream>

#include "e2e.h"

namespace {

// The soname of the target's C library, the one library a dynamic Veskrun needs.
std::string libc_soname()
{
    return paths().c_library == "musl" ? "libc.so" : "libc.so.6";
}

std::string tool_output(const strings& argv)
{
    const run_result r = run_program(argv[0], argv, {"LC_ALL=C"});
    EXPECT_EQ(r.exec_errno, 0) << argv[0];
    EXPECT_EQ(r.status, 0) << argv[0] << ": " << r.err;
    return r.out;
}

std::string readelf(const std::string& option, const std::string& binary = paths().veskrun)
{
    return tool_output({paths().readelf, "-W", option, binary});
}

strings matches(const std::string& text, const std::string& pattern)
{
    strings found;
    const std::regex re(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

TEST(binary, needs_libc_alone)
{
    if (sanitized()) {
        GTEST_SKIP() << "the sanitizers bring their own run-time libraries";
    }
    strings needed = matches(readelf("-d"), R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    // On some targets (aarch64, mips64el: the stack protector's guard) the C library's own
    // loader is needed by name too; it is part of the C library. Its name differs by target:
    // ld-linux-aarch64.so.1, ld-linux-armhf.so.3, ld64.so.2 (ppc64el), ld.so.1 (mips64el), ...
    const std::regex loader(R"(ld(64)?(-linux[-\w]*)?\.so\.\d)");
    std::erase_if(needed, [&](const std::string& name) { return std::regex_match(name, loader); });
    EXPECT_EQ(needed, static_build() ? strings{} : strings{libc_soname()});
    // Nothing of the C++ run-time, whose symbols are all mangled: a libc has none.
    const strings imported =
        matches(tool_output({paths().nm, "-D", "--undefined-only", paths().veskrun}), R"(\bU (\S+))");
    for (const std::string& symbol : imported) {
        EXPECT_NE(symbol.rfind("_Z", 0), 0U) << "imports the C++ run-time's " << symbol;
    }
}

// The static build, shipped or beside the dynamic one, is a static PIE: no interpreter, nothing
// to load, and it starts so.
TEST(binary, static_build_needs_nothing)
{
    const std::string binary = static_build() ? paths().veskrun : paths().other_linkage;
    if (binary.empty()) {
        GTEST_SKIP() << "no static build here";
    }
    EXPECT_NE(readelf("-h", binary).find("DYN (Position-Independent Executable file)"), std::string::npos)
        << "not PIE";
    EXPECT_EQ(readelf("-l", binary).find("INTERP"), std::string::npos) << "names an interpreter";
    EXPECT_EQ(readelf("-d", binary).find("(NEEDED)"), std::string::npos) << "needs a shared library";
    EXPECT_NE(tool_output({on_path("file"), "-b", binary}).find("static-pie linked"), std::string::npos);
    const run_result r = run_target(binary, {"Veskrun", "--version"}, {});
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(binary, has_no_static_constructors)
{
    if (sanitized()) {
        GTEST_SKIP() << "the sanitizers add constructors of their own";
    }
    // One .init_array entry, one address wide: the C runtime's own frame_dummy.
    const unsigned long entry_size = readelf("-h").find("ELF32") != std::string::npos ? 4 : 8;
    const strings sizes = matches(readelf("-S"), R"(\.init_array\s+INIT_ARRAY\s+\w+\s+\w+\s+(\w+))");
    ASSERT_EQ(sizes.size(), 1U);
    EXPECT_EQ(std::stoul(sizes[0], nullptr, 16), entry_size) << "more than one initialiser";
    const std::string symbols = tool_output({paths().nm, paths().veskrun});
    EXPECT_EQ(symbols.find("_GLOBAL__sub_I"), std::string::npos) << "a static constructor";
    EXPECT_EQ(symbols.find("_ZNSt"), std::string::npos) << "a standard library symbol";
}

TEST(binary, is_hardened)
{
    EXPECT_NE(readelf("-h").find("DYN (Position-Independent Executable file)"), std::string::npos)
        << "not PIE";
    const std::string dynamic = readelf("-d");
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << "no immediate binding";
    EXPECT_NE(readelf("-l").find("GNU_RELRO"), std::string::npos) << "no RELRO segment";

    const std::string symbols = tool_output(static_build() ? strings{paths().nm, paths().veskrun}
                                                           : strings{paths().nm, "-D", paths().veskrun});
    EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << "no stack protector";
    if (sanitized()) {
        return; // the sanitizers' prefix data leads main
    }
    // Control-flow protection: on x86 (-fcf-protection) every function starts with an
    // indirect-branch landing pad; on aarch64 (-mbranch-protection=standard) with a return
    // address signature or a branch target mark. Debian's C runtime objects carry no property
    // note for either, so the instruction is what can be checked. The compiler offers no such
    // protection on the other targets.
    const std::string processor = paths().processor;
    const std::string landing = processor == "x86_64"                             ? "endbr64"
                                : std::regex_match(processor, std::regex("i.86")) ? "endbr32"
                                : processor == "aarch64"                          ? "(paciasp|bti)"
                                                                                  : "";
    if (landing.empty()) {
        return;
    }
    const std::string code =
        tool_output({paths().objdump, "-d", "--no-show-raw-insn", "--disassemble=main", paths().veskrun});
    EXPECT_TRUE(std::regex_search(code, std::regex(R"(<main>:\s*\n\s*\w+:\s*)" + landing))) << code;
}

// Fortification leaves a mark in the ELF only where a copy cannot be proven in bounds when
// compiling, so the compile commands are what shows it. Which level a command gives is the
// preprocessor's to say, not the last -D on the line: a distribution's -Wp,-D_FORTIFY_SOURCE=3
// (Fedora's) takes effect after every plain -D and -U, and a compiler may define it itself
// (Ubuntu's). So each compile of main.cpp is run again from compile_commands.json, in its own
// directory, stopping after the preprocessor and listing the macros it defined.
TEST(binary, is_compiled_fortified)
{
    if (sanitized()) {
        GTEST_SKIP() << "not fortified under the sanitizers";
    }
    const std::string commands = read_file(paths().build_dir + "/compile_commands.json");
    const std::regex entry(
        R"re("directory": "((?:\\.|[^"\\])*)",\s*"command": "((?:\\.|[^"\\])*/src/main\.cpp)")re");
    const auto unescaped = [](const std::string& json) {
        return std::regex_replace(json, std::regex(R"(\\(.))"), "$1");
    };
    const char* path = std::getenv("PATH");
    int compiles = 0;
    for (std::sregex_iterator it(commands.begin(), commands.end(), entry), end; it != end; ++it, ++compiles) {
        const std::string directory = unescaped((*it)[1]);
        // The object and dependency files stay as the build made them: the macros go to
        // standard output.
        const std::string command =
            std::regex_replace(unescaped((*it)[2]), std::regex(" (-o|-MF|-MT|-MQ) [^ ]+| -MM?D"), "");
        const run_result r =
            run_program("/bin/sh", {"sh", "-c", "cd \"$1\" && " + command + " -dM -E", "sh", directory},
                        {"LC_ALL=C", std::string("PATH=") + (path ? path : "/usr/bin:/bin")});
        ASSERT_EQ(r.status, 0) << command << ": " << r.err;
        std::smatch level;
        ASSERT_TRUE(std::regex_search(r.out, level, std::regex(R"(#define _FORTIFY_SOURCE (\d+))")))
            << "main.cpp is compiled without _FORTIFY_SOURCE: " << command;
        EXPECT_GE(std::stoi(level[1]), 2)
            << "main.cpp is compiled with _FORTIFY_SOURCE=" << level[1] << ": " << command;
    }
    EXPECT_GT(compiles, 0) << "no compile command of src/main.cpp in compile_commands.json";
}

} // namespace
