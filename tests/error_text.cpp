// SPDX-License-Identifier: MIT
// Prints the C library's text for each error number given, one a line. Built for the target
// like Veskrun, so that the tests compare what Veskrun prints with its own C library's words.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::printf("%s\n", std::strerror(std::atoi(argv[i])));
    }
    return 0;
}
