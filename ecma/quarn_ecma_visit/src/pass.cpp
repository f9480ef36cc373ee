// The pass combinators are templates; this unit checks that the header stands
// on its own.
#include "quarn/ecma/visit/pass.h"
