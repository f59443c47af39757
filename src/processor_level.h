// SPDX-License-Identifier: MIT
// A processor below the level Veskrun was compiled for must be refused, not met with an illegal
// instruction. The dynamic builds carry the level in their ELF notes, and the loader refuses
// ("CPU ISA level is lower than required", status 127) before any of their code runs. A static
// build has no loader, so it makes the same check itself, first thing, from code compiled for
// the baseline.
#pragma once

#ifdef VESKRUN_REQUIRED_LEVEL
// Returns when the processor has every feature of VESKRUN_REQUIRED_LEVEL ("x86-64-v3"; its
// version, 3, is VESKRUN_REQUIRED_VERSION); otherwise says so on
// standard error and exits with status 127, as the loader does.
void refuse_a_processor_below_the_level();
#else
inline void refuse_a_processor_below_the_level() {}
#endif
