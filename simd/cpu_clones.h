// Hot byte and pixel loops are built twice, for AVX2 and for the x86-64
// baseline, and the loader picks one for the processor; both compute the same
// bits. The thread sanitizer cannot run the loader's choosers (they run before
// it is set up), so its builds keep the baseline alone; so do clang's (the
// fuzzers'), whose clones of a function called from another file do not
// link, and a build with RETRACE_BASELINE_ONLY, which the tests use to hold
// the two to one picture.
//
// A build with RETRACE_PLAIN runs the plain form of every pixel rule, one
// pixel after another as the rule reads, where the others run its fast twin;
// both forms are compiled in every build and give the same bits. It is the
// portable build: no CPU clones, no loop that needs a vector unit.
#pragma once

#ifdef RETRACE_PLAIN
constexpr bool kPlainForms = true;
#else
constexpr bool kPlainForms = false;
#endif

#if defined(__SANITIZE_THREAD__) || defined(__clang__) || defined(RETRACE_BASELINE_ONLY) || defined(RETRACE_PLAIN)
#define RETRACE_CPU_CLONES
#else
#define RETRACE_CPU_CLONES __attribute__((target_clones("avx2", "default")))
#endif
