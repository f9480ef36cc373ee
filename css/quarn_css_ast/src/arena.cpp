#include "quarn/css/ast/arena.h"

template <>
thread_local quarn::Arena* quarn::CurrentArena<quarn::css::CssTree>::slot = nullptr;
