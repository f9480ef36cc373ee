/*
 * Runs when Node.js loads the add-on, delegating to `register_exports`.
 */
#include "quarn/binding/module.h"

NAPI_MODULE_INIT() {
  return quarn::binding::register_exports(env, exports);
}
