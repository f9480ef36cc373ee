// Static blocks rewritten as static private fields.

#include "quarn/ecma/compat/es2022/static_blocks.h"

#include <string>

#include <absl/container/flat_hash_set.h>
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::compat::es2022 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Every private name the class spells, declared or read: a new one must
// differ from all of them.
class PrivateNames : public ast::NoTypesVisit {
 public:
  absl::flat_hash_set<std::string> names;
  void visit_private_name(const ast::PrivateName& n) override { names.insert(n.name.to_string()); }
};

}  // namespace

StaticBlocks static_blocks() {
  return StaticBlocks();
}

void StaticBlocks::visit_mut_class(ast::Class& c) {
  // Children go first, so a class nested in this one already has its blocks rewritten. The names
  // it gained are then found by the PrivateNames walk and not reused: an inner _ makes this class
  // start at _2.
  ast::NoTypesVisitMut::visit_mut_class(c);
  bool any = false;
  for (const ast::ClassMember& m : c.body)
    if (m.is_static_block()) any = true;
  if (!any) return;
  PrivateNames used;
  ast::visit_with(c, used);
  int next = 1;
  // Tries _, _2, _3 and so on. A failed insert means the name is taken, and a successful one also
  // reserves it: with #_ in the class, two blocks get _2 and _3.
  auto fresh = [&] {
    for (;;) {
      std::string name = next == 1 ? "_" : "_" + std::to_string(next);
      ++next;
      if (used.names.insert(name).second) return name;
    }
  };
  for (ast::ClassMember& m : c.body) {
    if (!m.is_static_block()) continue;
    ast::StaticBlock& block = m.as_static_block();
    Span span = block.span;
    ast::Expr arrow = b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(
        b::block_stmt_or_expr_block_stmt({.stmts = std::move(block.body.stmts)})));
    ast::Expr call = b::expr_call(b::callee_expr(boxed(std::move(arrow))));
    // Overwrites the member that block refers into, so the span and statements are taken out
    // first. Reusing the slot keeps the order of static initializers, and the arrow keeps the
    // block's this.
    m = b::class_member_private_prop(
        b::private_name(Atom(fresh())),
        {.span = span, .value = boxed(std::move(call)), .is_static = true});
  }
}

}  // namespace quarn::compat::es2022
