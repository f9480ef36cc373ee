/*
 * Lists the ids a pattern binds, in the order the walk meets them, duplicates included.
 */
#include "quarn/ecma/utils/pat_ids.h"

namespace quarn::utils {

std::vector<ast::Id> collect_pat_binding_ids(const ast::Pat& pat) {
  std::vector<ast::Id> out;
  for_each_pat_binding_ident(pat, [&](const ast::Ident& id) { out.push_back(ast::to_id(id)); });
  return out;
}

}  // namespace quarn::utils
