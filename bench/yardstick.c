/* SPDX-License-Identifier: MIT */
/* The least a front-end can add to a start: one more process image that calls execv.
 * Started as: yardstick PATH ARGV0 ARGS..., it execs PATH with the vector ARGV0 ARGS... */
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 2;
    }
    execv(argv[1], argv + 2);
    return 127;
}
