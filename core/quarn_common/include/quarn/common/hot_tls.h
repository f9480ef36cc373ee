#pragma once
// The thread-locals read on hot paths (the atom cache, the node arena, the
// scoped slots, the stack limit) use the initial-exec model: an offset from
// the thread pointer instead of a call per access. The add-on is a library
// loaded at run time, so its whole thread-local block then lives in the few
// hundred bytes of static space the C library keeps spare for such
// libraries: large per-thread data goes on the heap behind one pointer.
#define QUARN_HOT_TLS __attribute__((tls_model("initial-exec")))
