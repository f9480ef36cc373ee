// The parenthesis fixer: its state, the roots, the moving of comments, and the
// rules for statements, declarations, functions, classes, object literals and
// patterns. Expressions are in fix_expr.cpp.

#include "quarn/ecma/transforms/base/fixer.h"

#include "fixer/fixer_impl.h"
#include "quarn/common/comments.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::transforms {

using namespace ast;
using fixer_detail::Fixer;

ParenFixer::ParenFixer(Comments* comments, bool removal_only, bool removal_pending)
    : ParenFixer(std::make_unique<Fixer>(comments, removal_only, removal_pending)) {}

// The base takes the raw pointer while `impl` still owns the object. Bases are initialised before
// members, so the move into impl_ comes second and get() does not see an emptied pointer.
ParenFixer::ParenFixer(std::unique_ptr<VisitMut> impl)
    : ForwardVisitMut(impl.get()), impl_(std::move(impl)) {}

// Moving hands over ownership but leaves the heap object where it is, so the pointer read from `o`
// for the base stays valid. `o` is left with a null impl_ and can only be destroyed or ignored.
ParenFixer::ParenFixer(ParenFixer&& o) noexcept
    : ForwardVisitMut(o.impl_.get()), impl_(std::move(o.impl_)) {}

ParenFixer::~ParenFixer() = default;

namespace fixer_detail {

// ---- the span map

void ParenSpanMap::insert(Span inner, Span paren) {
  // The index stored is the size of entries_ before the push below, which is the slot the new
  // entry will get. Both containers must therefore grow together.
  auto [it, fresh] = index_.try_emplace(key(inner), static_cast<uint32_t>(entries_.size()));
  if (!fresh) {
    // A span seen again keeps its first place in the order and only takes the new parentheses.
    // live_ stays as it is, since the slot was already counted.
    entries_[it->second].paren = paren;
    return;
  }
  entries_.push_back(Entry{inner, paren, true});
  ++live_;
}

// Gives back the recorded parentheses and forgets them, so a later drain does not move their
// comments. Returns nullopt for a span that was never recorded or was already taken.
std::optional<Span> ParenSpanMap::take(Span inner) {
  if (live_ == 0) return std::nullopt;
  auto it = index_.find(key(inner));
  if (it == index_.end()) return std::nullopt;
  Entry& e = entries_[it->second];
  // Erasing from the index does not touch entries_, so `e` stays valid. The dead slot is not
  // reused: inserting the same span again appends a fresh entry at the end.
  index_.erase(it);
  e.live = false;
  --live_;
  return e.paren;
}

void ParenSpanMap::clear() {
  index_.clear();
  entries_.clear();
  live_ = 0;
}

// ---- roots

void Fixer::move_comments() {
  // With no comments to move, the recorded spans are still dropped, so that a pass run over
  // another root does not start with them.
  if (comments_ == nullptr) {
    reset_spans();
    return;
  }
  // Outer parentheses were recorded before the ones inside them, so going in
  // that order carries the comments of `((a))` all the way to `a`; the other
  // way they would stay at the inner parenthesis, which no longer prints.
  auto move = [&](Span inner, Span paren) {
    // Position 0 stands for no position: nothing prints there.
    if (paren.lo != inner.lo && inner.lo.value != 0)
      comments_->move_leading_comments(paren.lo, inner.lo);
    // The ends are handled apart from the starts. For `((a))` at 1..6, with the inner pair at 2..5
    // and `a` at 3..4, leading comments go from 1 to 2 to 3 and trailing ones from 6 to 5 to 4. An
    // end shared with the inner span needs no move.
    if (paren.hi != inner.hi && inner.hi.value != 0)
      comments_->move_trailing_comments(paren.hi, inner.hi);
  };
  // The remover's moves come first, as they would have.
  removed_.drain(move);
  // Each drain also empties its map, so nothing is left to be moved twice.
  paren_spans_.drain(move);
}

void Fixer::visit_mut_module(Module& n) {
  TraceSpan span(TraceLevel::Trace, "quarn_ecma_transforms_base::fixer", "visit_mut_module");
  // One pass object may visit several roots, and the spans belong to a single tree. They fill up
  // during the walk, which is why move_comments comes only after the last item.
  reset_spans();
  for (ModuleItem& item : n.body) fix_module_item(item);
  move_comments();
}

void Fixer::visit_mut_script(Script& n) {
  TraceSpan span(TraceLevel::Trace, "quarn_ecma_transforms_base::fixer", "visit_mut_script");
  reset_spans();
  for (Stmt& s : n.body) visit_mut_stmt(s);
  move_comments();
}

}  // namespace fixer_detail

void fixer_visit_mut_module(ParenFixer& pass, ast::Module& module) {
  pass.visit_mut_module(module);
}

void fixer_visit_mut_script(ParenFixer& pass, ast::Script& script) {
  pass.visit_mut_script(script);
}

void fix_program(ast::Program& program, Comments* comments, bool removal_only,
                 bool removal_pending) {
  // The concrete visitor lives on the stack here, without the heap object and forwarding that
  // ParenFixer adds.
  Fixer pass(comments, removal_only, removal_pending);
  pass.visit_mut_program(program);
}

namespace fixer_detail {

void Fixer::visit_mut_export_default_expr(ExportDefaultExpr& n) {
  {
    Save s(*this);
    context_ = FixerContext::StatementStart;
    fix_expr(*n.expr);
  }
  // Tested on the expression as fix_expr leaves it. `export default (function f() {})` needs its
  // parentheses: bare, it would be a declaration that binds `f` in the module. A function or class
  // without a name may stay bare.
  Expr& e = *n.expr;
  if ((e.is_fn() && e.as_fn().ident) || (e.is_class() && e.as_class().ident) || e.is_seq() ||
      e.is_arrow())
    wrap_in_parens(e);
}

void Fixer::visit_mut_ts_export_assignment(TsExportAssignment& n) {
  fix_expr(*n.expr);
  // `export =` takes one assignment expression.
  if (n.expr->is_seq()) wrap_in_parens(*n.expr);
}

// ---- statements

// The commonest statements and declarations directly, their parts in the
// generic walk's order.
void Fixer::visit_mut_stmt(Stmt& n) {
  // Each statement starts from a free context whatever surrounds it, and the caller's state comes
  // back on every return path. in_for_head_ is not reset here: that happens in
  // visit_mut_block_stmt and at other bracketed constructs.
  Save s(*this);
  context_ = FixerContext::Free;
  switch (n.kind()) {
    case Stmt::Kind::Expr:
      visit_mut_expr_stmt(n.as_expr());
      return;
    case Stmt::Kind::Return:
      if (n.as_return().arg) fix_expr(**n.as_return().arg);
      return;
    case Stmt::Kind::Decl:
      deep([&] { fix_decl(n.as_decl()); });
      return;
    case Stmt::Kind::If:
      deep([&] { visit_mut_if_stmt(n.as_if()); });
      return;
    case Stmt::Kind::Block:
      deep([&] { visit_mut_block_stmt(n.as_block()); });
      return;
    default:
      visit_mut_children_with(n, *this);
      return;
  }
}

// Expects the caller to have set the context. For functions and classes the walk goes straight to
// the body-bearing part, as the declared name holds nothing to fix.
void Fixer::fix_decl(Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Var:
      for (VarDeclarator& v : d.as_var()->decls) visit_mut_var_declarator(v);
      return;
    case Decl::Kind::Fn:
      visit_mut_function(*d.as_fn().function);
      return;
    case Decl::Kind::Class:
      visit_mut_class(*d.as_class().class_);
      return;
    default:
      visit_mut_children_with(d, *this);
      return;
  }
}

void Fixer::fix_module_item(ModuleItem& item) {
  if (item.is_stmt()) {
    visit_mut_stmt(item.as_stmt());
    return;
  }
  ModuleDecl& m = item.as_module_decl();
  switch (m.kind()) {
    case ModuleDecl::Kind::ExportDecl:
      deep([&] { fix_decl(m.as_export_decl().decl); });
      return;
    case ModuleDecl::Kind::Import:
      visit_mut_import_decl(m.as_import());
      return;
    case ModuleDecl::Kind::ExportNamed:
      visit_mut_named_export(m.as_export_named());
      return;
    case ModuleDecl::Kind::ExportAll:
      visit_mut_export_all(m.as_export_all());
      return;
    default:
      visit_mut_module_decl(m);
      return;
  }
}

void Fixer::fix_stmts_free(Vec<Stmt>& stmts) {
  for (Stmt& s : stmts) visit_mut_stmt(s);
}

void Fixer::visit_mut_block_stmt(BlockStmt& n) {
  Save s(*this);
  // Braces end the reach of a `for` head: in `for (let f = () => { a in b; };;)` the `in` within
  // the body cannot be taken for that of a for-in.
  in_for_head_ = false;
  fix_stmts_free(n.stmts);
}

void Fixer::fix_body(Option<BlockStmt>& body) {
  if (body) visit_mut_block_stmt(*body);
}

namespace {

// A leading `{` would open a block, and a leading `function` or `class` a declaration. `{a} = b`
// has the same trouble through its pattern, so it must print as `({a} = b)`, while `[a] = b` may
// stay bare.
bool needs_parens_at_statement_start(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Object:
    case Expr::Kind::Fn:
    case Expr::Kind::Class:
      return true;
    case Expr::Kind::Assign: {
      const AssignTarget& t = e.as_assign().left;
      return t.is_pat() && t.as_pat().is_object();
    }
    default:
      return false;
  }
}

// Looks through any depth of parentheses, so `(("x"))` counts as well as `"x"`.
bool is_str_in_parens(const Expr& e) {
  const Expr* inner = &e;
  while (const ParenExpr* p = inner->get_paren()) inner = &*p->expr;
  return inner->is_lit() && inner->as_lit().is_str();
}

}  // namespace

void Fixer::fix_expr_stmt(Expr& e) {
  if (needs_parens_at_statement_start(e)) {
    wrap_in_parens(e);
    return;
  }
  if (SeqExpr* seq = e.get_seq()) {
    // Comparing i + 1 avoids the wrap-around that size - 1 would give on an empty list. With three
    // elements, indices 0 and 1 are tested.
    for (uint32_t i = 0; i + 1 < seq->exprs.size(); ++i)
      if (needs_parens_at_statement_start(*seq->exprs[i])) wrap_in_parens(*seq->exprs[i]);
  }
}

void Fixer::visit_mut_expr_stmt(ExprStmt& n) {
  // `("use strict");` is not a directive, and would become one without its parentheses: they
  // stay (one pair of them).
  if (ParenExpr* p = n.expr->get_paren(); p && is_str_in_parens(*p->expr)) {
    // Works on the content of the outermost pair, so `(("use strict"))` becomes `("use strict")`.
    // Returning here keeps fix_expr from seeing that last pair. This holds for every string, not
    // only known directives.
    remove_parens(*p->expr);
    return;
  }
  {
    Save s(*this);
    context_ = FixerContext::StatementStart;
    fix_expr(*n.expr);
  }
  // Must follow fix_expr, which can change the node: the decision has to rest on what will print.
  fix_expr_stmt(*n.expr);
}

// The branches are fixed before the `else` test, so nested `if`s have already put their own
// consequents into blocks when the outer one is examined.
void Fixer::visit_mut_if_stmt(IfStmt& n) {
  fix_expr(*n.test);
  visit_mut_stmt(*n.cons);
  if (n.alt) visit_mut_stmt(**n.alt);
  fix_if_stmt(n);
}

// An `if` without `else` at the end of the consequent would take the `else`
// of the outer one (or one added later): the consequent goes into a block.
void Fixer::fix_if_stmt(IfStmt& n) {
  // Applies even when `n` has no `else`: `if (a) if (b) x;` becomes `if (a) { if (b) x; }`.
  if (dangles_else(n)) replace_with_block(*n.cons);
}

// Follows the statement that prints last inside the consequent. For `if (a) while (b) if (c) x;
// else y;` it goes from the `while` to an `if` without `else`, and answers true. A block or a
// do-while ends with its own token, so the default case is false.
bool dangles_else(const IfStmt& n) {
  const Stmt* s = &*n.cons;
  while (true) {
    switch (s->kind()) {
      case Stmt::Kind::Labeled:
        s = &*s->as_labeled().body;
        continue;
      case Stmt::Kind::While:
        s = &*s->as_while().body;
        continue;
      case Stmt::Kind::With:
        s = &*s->as_with().body;
        continue;
      case Stmt::Kind::For:
        s = &*s->as_for().body;
        continue;
      case Stmt::Kind::ForIn:
        s = &*s->as_for_in().body;
        continue;
      case Stmt::Kind::ForOf:
        s = &*s->as_for_of().body;
        continue;
      case Stmt::Kind::If:
        // Only the `else` branch ends the text of a complete `if`, so its consequent is not
        // followed. In `if (b) x; else if (c) y;` the search ends at the second `if`, which is
        // open.
        if (s->as_if().alt) {
          s = &**s->as_if().alt;
          continue;
        }
        return true;
      default:
        return false;
    }
  }
}

void Fixer::visit_mut_for_stmt(ForStmt& n) {
  if (n.init) {
    Save s(*this);
    // Only the initialiser is marked: there a bare `in` would make the statement read as a for-in.
    // The scope ends before the test, update and body, where `in` has no second meaning.
    in_for_head_ = true;
    VarDeclOrExpr& init = *n.init;
    if (init.is_var_decl())
      for (VarDeclarator& d : init.as_var_decl()->decls) visit_mut_var_declarator(d);
    else
      fix_expr(*init.as_expr());
  }
  if (n.test) fix_expr(**n.test);
  if (n.update) fix_expr(**n.update);
  visit_mut_stmt(*n.body);
}

void Fixer::visit_mut_for_in_stmt(ForInStmt& n) {
  {
    Save s(*this);
    in_for_head_ = true;
    visit_mut_for_head(n.left);
  }
  fix_expr(*n.right);
  visit_mut_stmt(*n.body);
}

void Fixer::visit_mut_for_of_stmt(ForOfStmt& n) {
  {
    Save s(*this);
    in_for_head_ = true;
    visit_mut_for_head(n.left);
  }
  fix_expr(*n.right);
  visit_mut_stmt(*n.body);
  fix_for_of_stmt(n);
}

void Fixer::fix_for_of_stmt(ForOfStmt& n) {
  // `for await (async of x)` is legal as it stands, hence the is_await test. removal_only_ is
  // checked here because replace_with_paren_target is a free function that knows nothing of the
  // pass's settings.
  if (!n.is_await && !removal_only_ && n.left.is_pat()) {
    // `for (async of x)` would read as the start of an async arrow.
    Pat& p = *n.left.as_pat();
    if (p.is_ident() && p.as_ident().id.sym.str() == "async") {
      // A copy, because `p` refers into n.left, which the next call replaces.
      Ident id = p.as_ident().id;
      replace_with_paren_target(n.left, id, id.span);
    } else if (p.is_expr() && p.as_expr()->is_ident() &&
               p.as_expr()->as_ident().sym.str() == "async") {
      wrap_in_parens(*p.as_expr());
    }
  }
  // The right side of for-of is one assignment expression, so `for (x of (a, b))` would not parse
  // without its parentheses.
  if (n.right->is_seq() || n.right->is_await()) wrap_in_parens(*n.right);
}

void Fixer::visit_mut_var_declarator(VarDeclarator& n) {
  visit_mut_pat(n.name);
  if (n.init) {
    Save s(*this);
    // A bare comma would start the next declarator: `var a = (b, c)` is not `var a = b, c`.
    // in_for_head_ is deliberately left alone, so an initialiser inside a `for` head still counts
    // as being there.
    context_ = FixerContext::NoComma;
    fix_expr(**n.init);
  }
}

void Fixer::visit_mut_ts_enum_member(TsEnumMember& n) {
  if (n.init) {
    // An initialiser is one assignment expression.
    Save s(*this);
    context_ = FixerContext::NoComma;
    fix_expr(**n.init);
  }
}

// ---- functions and classes

void Fixer::visit_mut_function(Function& n) {
  {
    Save s(*this);
    in_for_head_ = false;
    for (Param& p : n.params) {
      // The inner scope keeps NoComma to one parameter; the outer one restores in_for_head_ before
      // the decorators of the function itself are visited.
      Save ps(*this);
      context_ = FixerContext::NoComma;
      visit_mut_decorators(p.decorators);
      visit_mut_pat(p.pat);
    }
  }
  visit_mut_decorators(n.decorators);
  fix_body(n.body);
}

namespace {

// `extends` takes a left-hand-side expression.
bool super_class_needs_parens(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Unary:
    case Expr::Kind::Bin:
    case Expr::Kind::Assign:
    case Expr::Kind::Cond:
    case Expr::Kind::Seq:
    case Expr::Kind::Yield:
    case Expr::Kind::Await:
    case Expr::Kind::Arrow:
    case Expr::Kind::Update:
    case Expr::Kind::TsTypeAssertion:
    case Expr::Kind::TsInstantiation:  // `extends A<T>` gives the super class type arguments
      return true;
    default:
      // A literal with a negative value prints with a minus sign and so behaves like a unary
      // expression. -0 counts, as the sign bit is tested, while NaN does not.
      return is_ts_binary_like(e) || is_num_with_sign(e);
  }
}

}  // namespace

void Fixer::visit_mut_class(Class& n) {
  {
    Save s(*this);
    context_ = FixerContext::StatementStart;
    {
      // Decorators and members drop in_for_head_, each in a scope of their own. The super class
      // between them keeps it, since no bracket separates it from a surrounding `for` head.
      Save ds(*this);
      in_for_head_ = false;
      visit_mut_decorators(n.decorators);
    }
    if (n.super_class) fix_expr(**n.super_class);
    {
      Save ms(*this);
      in_for_head_ = false;
      for (ClassMember& m : n.body) {
        switch (m.kind()) {
          case ClassMember::Kind::Method: {
            ClassMethod& method = m.as_method();
            deep([&] {
              visit_mut_prop_name(method.key);
              visit_mut_function(*method.function);
            });
            break;
          }
          case ClassMember::Kind::Constructor:
            deep([&] { visit_mut_constructor(m.as_constructor()); });
            break;
          case ClassMember::Kind::ClassProp:
            deep([&] { visit_mut_class_prop(m.as_class_prop()); });
            break;
          default:
            visit_mut_class_member(m);
            break;
        }
      }
    }
    // Judged after fix_expr has run on the super class, so the kind tested is the one that prints.
    // `extends (a, b)` is wrapped, `extends a.b` and `extends f()` are not.
    if (n.super_class && super_class_needs_parens(**n.super_class)) wrap_in_parens(**n.super_class);
  }
  remove_empty_class_members(n.body);
}

// Lone semicolons in the class body.
void Fixer::remove_empty_class_members(Vec<ClassMember>& body) {
  // Compacts in place and keeps the order. With `m`, `;`, `n`, `;` the member `n` moves from 2 to
  // 1 and the list is cut to 2. w never passes i, and the w != i test avoids moving a member onto
  // itself.
  uint32_t w = 0;
  for (uint32_t i = 0; i < body.size(); ++i) {
    if (body[i].is_empty()) continue;
    if (w != i) body[w] = std::move(body[i]);
    ++w;
  }
  body.truncate(w);
}

void Fixer::visit_mut_constructor(Constructor& n) {
  visit_mut_prop_name(n.key);
  for (ParamOrTsParamProp& p : n.params) {
    if (p.is_ts_param_prop()) {
      TsParamProp& pp = p.as_ts_param_prop();
      visit_mut_decorators(pp.decorators);
      Save s(*this);
      in_for_head_ = false;
      visit_mut_ts_param_prop_param(pp.param);
    } else {
      Param& pa = p.as_param();
      Save s(*this);
      context_ = FixerContext::NoComma;
      visit_mut_decorators(pa.decorators);
      visit_mut_pat(pa.pat);
    }
  }
  fix_body(n.body);
}

// A field's initialiser is one assignment expression.
void Fixer::fix_class_value(Option<Box<Expr>>& value) {
  // Callers run this after the walk of the value, so a sequence is looked for in its final form. A
  // field without an initialiser is left alone.
  if (value && (*value)->is_seq()) wrap_in_parens(**value);
}

void Fixer::visit_mut_class_prop(ClassProp& n) {
  visit_mut_prop_name(n.key);
  if (n.value) fix_expr(**n.value);
  visit_mut_decorators(n.decorators);
  fix_class_value(n.value);
}

void Fixer::visit_mut_private_prop(PrivateProp& n) {
  visit_mut_children_with(n, *this);
  fix_class_value(n.value);
}

void Fixer::visit_mut_auto_accessor(AutoAccessor& n) {
  visit_mut_children_with(n, *this);
  fix_class_value(n.value);
}

namespace {

// `@a.b.c` or `@a.b.c(...)`; anything else needs `@(...)`.
bool is_decorator_member_chain(const Expr& e) {
  // Walks from the outermost property down to the base, which must be a plain name. `a[b].c`
  // passes at `.c` and fails at `[b]`.
  const Expr* x = &e;
  while (const MemberExpr* m = x->get_member()) {
    if (m->prop.is_computed()) return false;
    x = &*m->obj;
  }
  return x->is_ident();
}

bool is_plain_decorator(const Expr& e) {
  // One call is allowed, and only outermost. `a.b()` passes, but `a.b().c` and `a()()` fail
  // because a call turns up where a name is needed.
  if (const CallExpr* c = e.get_call())
    return c->callee.is_expr() && is_decorator_member_chain(*c->callee.as_expr());
  return is_decorator_member_chain(e);
}

}  // namespace

void Fixer::visit_mut_decorator(Decorator& n) {
  fix_expr(*n.expr);
  // An expression that still has its parentheses is not given a second pair.
  if (!is_plain_decorator(*n.expr) && !n.expr->is_paren()) wrap_in_parens(*n.expr);
}

void Fixer::visit_mut_computed_prop_name(ComputedPropName& n) {
  {
    Save s(*this);
    context_ = FixerContext::Free;
    fix_expr(*n.expr);
  }
  // The brackets take one assignment expression, so `[(a, b)]` keeps its parentheses even though
  // the expression was fixed as free.
  if (n.expr->is_seq()) wrap_in_parens(*n.expr);
}

// ---- object literals and patterns

void Fixer::fix_prop(Prop& p) {
  switch (p.kind()) {
    case Prop::Kind::Shorthand:
      return;
    case Prop::Kind::KeyValue: {
      KeyValueProp& kv = p.as_key_value();
      visit_mut_prop_name(kv.key);
      fix_expr(*kv.value);
      // A bare comma would end the property: `{a: (b, c)}` would turn into `a: b` followed by a
      // shorthand `c`.
      if (kv.value->is_seq()) wrap_in_parens(*kv.value);
      return;
    }
    case Prop::Kind::Assign: {
      AssignProp& a = p.as_assign();
      fix_expr(*a.value);
      // A default value is one assignment expression.
      if (a.value->is_seq()) wrap_in_parens(*a.value);
      return;
    }
    case Prop::Kind::Getter: {
      GetterProp& g = p.as_getter();
      visit_mut_prop_name(g.key);
      fix_body(g.body);
      return;
    }
    case Prop::Kind::Setter: {
      SetterProp& s = p.as_setter();
      visit_mut_prop_name(s.key);
      if (s.this_param) visit_mut_pat(*s.this_param);
      visit_mut_pat(*s.param);
      fix_body(s.body);
      return;
    }
    case Prop::Kind::Method: {
      MethodProp& m = p.as_method();
      visit_mut_prop_name(m.key);
      visit_mut_function(*m.function);
      return;
    }
  }
}

void Fixer::visit_mut_object_lit(ObjectLit& n) {
  Save s(*this);
  in_for_head_ = false;
  for (PropOrSpread& p : n.props) {
    if (p.is_spread()) {
      // NoComma is limited to the spread, so the next property is again fixed in the context the
      // literal came with. Key-value properties do not set it and wrap a sequence themselves in
      // fix_prop.
      Save ss(*this);
      context_ = FixerContext::NoComma;
      fix_expr(*p.as_spread().expr);
    } else {
      fix_prop(*p.as_prop());
    }
  }
}

void Fixer::visit_mut_assign_pat(AssignPat& n) {
  {
    Save s(*this);
    in_for_head_ = false;
    visit_mut_pat(*n.left);
    fix_expr(*n.right);
  }
  // In `[a = (b, c)]` the bare comma would end the element and make `c` a binding of its own.
  if (n.right->is_seq()) wrap_in_parens(*n.right);
}

void Fixer::visit_mut_assign_pat_prop(AssignPatProp& n) {
  if (!n.value) return;
  Save s(*this);
  context_ = FixerContext::NoComma;
  in_for_head_ = false;
  fix_expr(**n.value);
}

}  // namespace fixer_detail

// Anything the sequence rules could drop, splice or unwrap: a sequence of
// one, a parenthesised or nested element, and any element but the last that
// is a literal, a function, an arrow or a unary (`void f`) expression.
bool remover_reshapes(const SeqExpr& n) {
  // A cautious test on the direct elements only. An empty list answers true, like a list of one.
  // `1, a` is true because of its leading literal, `a, 1` is false since the last element gives
  // the value, and `a, (b)` is true wherever the parentheses stand.
  const uint32_t size = n.exprs.size();
  if (size < 2) return true;
  for (uint32_t i = 0; i < size; ++i) {
    switch (n.exprs[i]->kind()) {
      case Expr::Kind::Paren:
      case Expr::Kind::Seq:
        return true;
      case Expr::Kind::Lit:
      case Expr::Kind::Fn:
      case Expr::Kind::Arrow:
      case Expr::Kind::Unary:
        if (i + 1 < size) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// Shares its test with fix_if_stmt, so the two agree on which shapes need a block.
bool remover_reshapes(const IfStmt& n) {
  return fixer_detail::dangles_else(n);
}

bool remover_reshapes(const Class& n) {
  // The members looked for are those that remove_empty_class_members drops; one is enough.
  for (const ClassMember& m : n.body)
    if (m.is_empty()) return true;
  return false;
}

}  // namespace quarn::transforms
