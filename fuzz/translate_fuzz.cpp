// SPDX-License-Identifier: MIT
// Translation hands every caller argument that it does not consume (--verbose and
// --default-packages= among the leading options) to the launcher once, in order, byte for byte:
// the caller's own string, or the script name behind "--file="; the vector never needs more than
// its room; and a failure is one of the fixed messages, for a command line that earns it.
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "launch_state.h"
#include "launcher_contract.h"
#include "messages.h"
#include "translate.h"

namespace {

// Static: putenv keeps a pointer to its package_setting for the rest of the process.
launch_state state;

bool consumed_option(const std::string& argument)
{
    return argument == "--verbose" || argument.rfind("--default-packages=", 0) == 0;
}

bool is_known_message(const char* error)
{
    for (const char* message :
         {missing_expression_message, missing_file_message, long_file_message, package_setting_message}) {
        if (error == message) {
            return true;
        }
    }
    return false;
}

// Translation writes "setting" lines under --verbose; keep them off the fuzzer's own output.
class stderr_silenced {
  public:
    stderr_silenced()
    {
        static const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved_ = dup(STDERR_FILENO);
        dup2(null_fd, STDERR_FILENO);
    }
    stderr_silenced(const stderr_silenced&) = delete;
    stderr_silenced& operator=(const stderr_silenced&) = delete;
    ~stderr_silenced()
    {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

  private:
    int saved_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments = arguments_from(data, size);
    if (arguments.empty()) {
        return 0;
    }
    char program[] = "Veskrun";
    std::vector<char*> argv = {program};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    state.argc = static_cast<int>(argv.size()) - 1;
    state.argv = argv.data();
    state.verbose = false;
    state.packages_set = false;
    const std::size_t room = launch_vector_room(state.argc);
    // Exactly the room Veskrun allocates: AddressSanitizer catches a write past it.
    state.launch_vector = static_cast<const char**>(std::malloc(room * sizeof(char*)));
    state.launch_vector[0] = "launcher";
    state.launch_vector[1] = no_echo_option;
    state.launch_vector[2] = no_restore_option;
    state.launch_count = 3;

    const char* error = nullptr;
    {
        const stderr_silenced quiet;
        error = translate_arguments(state);
    }
    FUZZ_REQUIRE(static_cast<std::size_t>(state.launch_count) < room);

    // The leading options: every argument up to the first that does not begin with two dashes.
    std::size_t options_end = 0;
    while (options_end < arguments.size() && begins_with_two_dashes(arguments[options_end])) {
        ++options_end;
    }

    if (error != nullptr) {
        FUZZ_REQUIRE(is_known_message(error));
        if (error == missing_file_message) {
            FUZZ_REQUIRE(options_end == arguments.size());
        }
        if (error == missing_expression_message) {
            FUZZ_REQUIRE(arguments.back() == "-e");
        }
        std::free(state.launch_vector);
        return 0;
    }

    FUZZ_REQUIRE(state.launch_vector[state.launch_count] == nullptr);
    bool verbose = false;
    bool packages = false;
    std::vector<std::size_t> expected; // indexes into argv of what must reach the launcher
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i < options_end && consumed_option(arguments[i])) {
            verbose = verbose || arguments[i] == "--verbose";
            packages = packages || arguments[i] != "--verbose";
        } else {
            expected.push_back(i + 1);
        }
    }
    FUZZ_REQUIRE(state.verbose == verbose);
    FUZZ_REQUIRE(state.packages_set == packages);

    std::size_t next = 0;
    int markers = 0;
    int files = 0;
    for (int at = 3; at < state.launch_count; ++at) {
        const char* entry = state.launch_vector[at];
        if (entry == script_args_marker) {
            ++markers;
            FUZZ_REQUIRE(next < expected.size()); // only ahead of script arguments
            continue;
        }
        FUZZ_REQUIRE(next < expected.size());
        const char* argument = argv[expected[next++]];
        if (entry == state.file_option) {
            ++files;
            FUZZ_REQUIRE(std::strncmp(entry, "--file=", 7) == 0 && std::strcmp(entry + 7, argument) == 0);
        } else {
            FUZZ_REQUIRE(entry == argument);
        }
    }
    FUZZ_REQUIRE(next == expected.size()); // nothing lost
    FUZZ_REQUIRE(markers <= 1 && files <= 1);
    std::free(state.launch_vector);
    return 0;
}
