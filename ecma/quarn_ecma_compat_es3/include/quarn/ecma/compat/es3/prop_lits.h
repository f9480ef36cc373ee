#pragma once
// Object and class keys for ES3: `{ class: 1 }` becomes `{ "class": 1 }`
// (also for the words ES3 reserved for future use, `{ int: 1 }`), and a
// quoted key that is a plain identifier loses its quotes.

#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es3 {

class PropLitsHooks : public ast::HookMember {
 public:
  void exit_prop_name(ast::PropName& key);
};

using PropLits = ast::HooksPass<PropLitsHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline PropLits prop_lits() {
  return PropLits();
}

}  // namespace quarn::compat::es3
