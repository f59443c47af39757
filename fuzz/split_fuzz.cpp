// SPDX-License-Identifier: MIT
// Splitting a combined first argument yields exactly the maximal runs of characters other than
// blank and tab, followed by the untouched later arguments; the caller's strings stay as they
// were; anything else leaves the vector alone.
#include <cstring>

#include "fuzz_support.h"
#include "launch_state.h"
#include "split.h"

namespace {

// The words, by a definition independent of the code under test.
std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    for (std::size_t at = text.find_first_not_of(" \t"); at != std::string::npos;
         at = text.find_first_not_of(" \t", at)) {
        const std::size_t end = text.find_first_of(" \t", at);
        words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> arguments = arguments_from(data, size);
    if (arguments.empty()) {
        return 0;
    }
    std::vector<std::string> caller = arguments; // the strings split_first_argument is handed
    char program[] = "Veskrun";
    std::vector<char*> argv = {program};
    for (std::string& argument : caller) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    launch_state state{};
    state.argc = argc;
    state.argv = argv.data();
    FUZZ_REQUIRE(split_first_argument(state) == nullptr);
    FUZZ_REQUIRE(caller == arguments); // never written to

    const std::vector<std::string> words = words_of(arguments[0]);
    if (!begins_with_two_dashes(arguments[0]) || words.size() < 2) {
        FUZZ_REQUIRE(state.argv == argv.data());
        FUZZ_REQUIRE(state.argc == argc);
        return 0;
    }

    const auto word_count = static_cast<int>(words.size());
    FUZZ_REQUIRE(state.argv != argv.data());
    FUZZ_REQUIRE(state.argc == word_count + argc - 1);
    FUZZ_REQUIRE(state.argv[0] == program);
    const char* const first_begin = caller[0].data();
    const char* const first_end = first_begin + caller[0].size();
    for (int i = 0; i < word_count; ++i) {
        const char* word = state.argv[1 + i];
        FUZZ_REQUIRE(words[static_cast<std::size_t>(i)] == word);
        FUZZ_REQUIRE(word < first_begin || word >= first_end); // in the copy, not the caller's string
    }
    for (int j = 2; j < argc; ++j) {
        FUZZ_REQUIRE(state.argv[word_count + j - 1] == argv[static_cast<std::size_t>(j)]); // shared
    }
    FUZZ_REQUIRE(state.argv[state.argc] == nullptr);

    // The first word starts the private copy, since the argument begins with two dashes.
    std::free(state.argv[1]);
    std::free(state.argv);
    return 0;
}
