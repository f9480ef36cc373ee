#pragma once
// The identifiers a binding pattern binds.

#include <vector>

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

// Calls `f` with each binding identifier of `pat` in source order: an
// identifier pattern's identifier, array elements (holes skipped), object
// values and shorthand keys, rest arguments and the left sides of defaults.
// Expression and invalid patterns bind nothing. `P` is `Pat` or `const Pat`;
// `f` receives `Ident&` or `const Ident&` to match.
template <class P, class F>
void for_each_pat_binding_ident(P& pat, F&& f) {
  ast::deep([&] {
    if (pat.is_ident()) {
      f(pat.as_ident().id);
    } else if (pat.is_array()) {
      for (auto& elem : pat.as_array().elems)
        if (elem) for_each_pat_binding_ident<P>(*elem, f);
    } else if (pat.is_object()) {
      for (auto& prop : pat.as_object().props) {
        if (prop.is_key_value())
          for_each_pat_binding_ident<P>(*prop.as_key_value().value, f);
        else if (prop.is_assign())
          f(prop.as_assign().key.id);
        else
          for_each_pat_binding_ident<P>(*prop.as_rest().arg, f);
      }
    } else if (pat.is_rest()) {
      for_each_pat_binding_ident<P>(*pat.as_rest().arg, f);
    } else if (pat.is_assign()) {
      for_each_pat_binding_ident<P>(*pat.as_assign().left, f);
    }
  });
}

// The identifier keys of the binding identifiers of `pat`, in source order.
std::vector<ast::Id> collect_pat_binding_ids(const ast::Pat& pat);

}  // namespace quarn::utils
