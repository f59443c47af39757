// SPDX-License-Identifier: MIT
// A processor below the level Veskrun was compiled for must be refused, not met with an illegal
// instruction. A dynamic build linked by a linker that marks the level in its ELF notes is
// refused by glibc's loader ("CPU ISA level is lower than required", status 127) before any of
// its code runs. A static build has no loader, some linkers leave the mark out, and some loaders
// (musl's) ignore it, so those builds make the same check themselves, first thing, from code
// compiled for the baseline.
#pragma once

#ifdef VESKRUN_CHECKS_LEVEL
// Returns when the processor has every feature of the level in required_level.h (generated
// from the level table); otherwise says so on standard error and exits with status 127, as the
// loader does.
void refuse_a_processor_below_the_level();
#else
inline void refuse_a_processor_below_the_level() {}
#endif
