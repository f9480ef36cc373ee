/*
 * Defines each thread's CSS arena slot, which starts out null.
 */
#include "quarn/css/ast/arena.h"

template <>
QUARN_HOT_TLS constinit thread_local quarn::Arena* quarn::CurrentArena<quarn::css::CssTree>::slot = nullptr;
