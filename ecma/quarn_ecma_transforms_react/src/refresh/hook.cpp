/*
 * Finds the hook calls of functions and registers a signature of them for fast refresh. A scan
 * collects the hooks of a body, a `_s` handle is created and called at the start of that body, and
 * a second call of the handle receives the function and a key made from the hooks. That second
 * call is queued as a statement when the function has a name to refer to, and otherwise wraps the
 * function expression. Handles wait in `pending_handles_` until the enclosing block is done, which
 * then declares them together at its top.
 */
#include <algorithm>

#include "nodes.h"
#include "quarn/common/base64.h"
#include "quarn/common/sha1.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/ast/builder.h"
#include "refresh/refresh.h"

namespace quarn::transforms::react {

namespace {

using ast::Box;
using ast::Expr;

// Both ends are inclusive.
struct Range {
  char32_t lo, hi;
};
// Has to be sorted by `lo` without overlaps, as `is_uppercase` does a binary search in it.
constexpr Range kUppercase[] = {
#include "refresh/uppercase_table.inc"
};

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  // Finds the first range that starts after `c`, so only the range before it can hold `c`. If `c`
  // precedes the whole table there is no such range.
  auto it = std::upper_bound(std::begin(kUppercase), std::end(kUppercase), c,
                             [](char32_t v, const Range& r) { return v < r.lo; });
  return it != std::begin(kUppercase) && c <= (it - 1)->hi;
}

std::string source_text(const SourceMap& cm, Span span) {
  // A failed lookup gives empty text: the key then lacks that part, but the signature is still
  // made.
  auto text = cm.span_to_source(span);
  return text.is_ok() ? std::move(text).value() : std::string();
}

Box<Expr> call_without_args(const ast::Ident& id) {
  return nodes::boxed(nodes::call(Span(), nodes::ident_expr(id), {}));
}

// The key is the source of the binding pattern followed by the initial state in parentheses:
// `const [a, b] = useState(0)` gives `[a, b](0)`. `useReducer` uses its second argument, and other
// hooks have the pattern alone.
std::optional<HookUse> hook_use_of_call(const ast::CallExpr& call, const ast::Pat* pattern,
                                        const SourceMap& cm) {
  const Box<Expr>* callee = call.callee.get_expr();
  if (!callee) return std::nullopt;
  HookUse use;
  if (const ast::Ident* id = (*callee)->get_ident()) {
    use.callee = nodes::ident_expr(*id);
    use.name = id->sym;
  } else if (const ast::MemberExpr* m = (*callee)->get_member(); m && m->prop.is_ident()) {
    // For `obj.useFoo()` only `obj` is kept here; `build_signature_call` joins it with `name`
    // again when it lists the hook.
    use.callee = ast::clone(m->obj);
    use.member = true;
    use.name = m->prop.as_ident().sym;
  } else {
    return std::nullopt;
  }
  if (!is_hook_like_name(use.name.str())) return std::nullopt;
  if (pattern) use.key = source_text(cm, ast::span_of(*pattern));
  const ast::ExprOrSpread* arg = nullptr;
  if (use.name == "useState" && call.args.size() >= 1)
    arg = &call.args[0];
  else if (use.name == "useReducer" && call.args.size() >= 2)
    arg = &call.args[1];
  if (arg) use.key += "(" + source_text(cm, ast::span_of(*arg)) + ")";
  return use;
}

// The hook calls of one function body, not entering nested blocks or the
// bodies of nested functions.
class HookScanner final : public ast::Visit {
 public:
  explicit HookScanner(const SourceMap& cm) : cm_(cm) {}
  std::vector<HookUse> uses;

  // Handles a hook call that is the whole statement, return value or initializer. Once it is
  // recorded its children are skipped; going on would reach `visit_expr` and record the same call
  // twice.
  void visit_stmt(const ast::Stmt& n) override {
    if (const ast::ExprStmt* e = n.get_expr()) {
      if (record_call(*e->expr, nullptr)) return;
    } else if (const ast::ReturnStmt* r = n.get_return()) {
      if (r->arg && record_call(**r->arg, nullptr)) return;
    } else if (const ast::Decl* d = n.get_decl(); d && d->is_var()) {
      // Only here is a pattern known, so only a hook called directly as an initializer gets its
      // binding into the key.
      for (const ast::VarDeclarator& v : d->as_var()->decls)
        if (!v.init || !record_call(**v.init, &v.name)) ast::visit_children_with(v, *this);
      return;
    }
    ast::visit_children_with(n, *this);
  }
  void visit_expr(const ast::Expr& n) override {
    // Children go first, which matches evaluation order: `f(useA(useB()))` records `useB` and then
    // `useA`.
    ast::visit_children_with(n, *this);
    record_call(n, nullptr);
  }
  void visit_block_stmt(const ast::BlockStmt&) override {}
  void visit_function(const ast::Function& n) override {
    for (const ast::Param& p : n.params) ast::visit_with(p, *this);
  }
  // Default values in the parameters are scanned, but the body is not, even when it is a bare
  // expression.
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    for (const ast::Pat& p : n.params) ast::visit_with(p, *this);
  }

 private:
  bool record_call(const ast::Expr& e, const ast::Pat* pattern) {
    const ast::CallExpr* call = e.get_call();
    if (!call) return false;
    std::optional<HookUse> use = hook_use_of_call(*call, pattern, cm_);
    if (!use) return false;
    uses.push_back(std::move(*use));
    return true;
  }
  const SourceMap& cm_;
};

std::optional<HookSignature> signature_of(std::vector<HookUse> uses) {
  if (uses.empty()) return std::nullopt;
  // Handles all carry the text `_s`; it is the private identifier that keeps them apart.
  return HookSignature{ast::ident_new_private(Atom("_s"), Span()), std::move(uses)};
}

void insert_handle_call(ast::BlockStmt& body, const ast::Ident& handle) {
  body.stmts.insert(0, nodes::expr_stmt(call_without_args(handle)));
}

// A true result guarantees that `callee` is an identifier, which `build_signature_call` relies on.
// Hence `a.b.useFoo()` is not custom, and neither is `React.useFoo()`. A standard name is ruled
// out whatever object it is read from.
bool is_custom_hook(const HookUse& use) {
  if (is_standard_hook_name(use.name.str())) return false;
  if (!use.member) return true;
  const ast::Ident* obj = use.callee->get_ident();
  return obj && obj->sym != "React";
}

}  // namespace

bool is_standard_hook_name(std::string_view name) {
  for (std::string_view s :
       {"useState", "useReducer", "useEffect", "useLayoutEffect", "useMemo", "useCallback",
        "useRef", "useContext", "useImperativeHandle", "useDebugValue"})
    if (name == s) return true;
  return false;
}

bool is_hook_like_name(std::string_view name) {
  if (!name.starts_with("use") || name.size() < 4) return false;
  size_t len = 0;
  // Decodes the whole character at byte 3, so a letter outside ASCII counts too. `useFoo` passes,
  // `used` does not, and `use` alone has already failed the length test.
  char32_t c = decode_utf8(name, 3, len);
  return len != 0 && is_uppercase(c);
}

std::optional<HookSignature> function_body_signature(ast::BlockStmt& body, const SourceMap& cm) {
  HookScanner scanner(cm);
  // Goes through the statements one by one, because `visit_block_stmt` ignores any block handed to
  // it, this body included.
  for (const ast::Stmt& s : body.stmts) scanner.visit_stmt(s);
  std::optional<HookSignature> sig = signature_of(std::move(scanner.uses));
  if (sig) insert_handle_call(body, sig->handle);
  return sig;
}

std::optional<HookSignature> arrow_body_signature(ast::BlockStmtOrExpr& body, const SourceMap& cm) {
  if (ast::BlockStmt* block = body.get_block_stmt()) return function_body_signature(*block, cm);
  Box<Expr>& expr = body.as_expr();
  HookScanner scanner(cm);
  scanner.visit_expr(*expr);
  std::optional<HookSignature> sig = signature_of(std::move(scanner.uses));
  if (!sig) return sig;
  // Read before the expression is moved into the return statement below. `() => useFoo()` becomes
  // `() => { _s(); return useFoo(); }`.
  Span span = ast::span_of(*expr);
  ast::Vec<ast::Stmt> stmts;
  stmts.push_back(nodes::expr_stmt(call_without_args(sig->handle)));
  stmts.push_back(ast::build::stmt_return({.span = span, .arg = std::move(expr)}));
  body = ast::build::block_stmt_or_expr_block_stmt({.span = span, .stmts = std::move(stmts)});
  return sig;
}

// Builds `handle(fn, key, force_reset, function() { return [hooks]; })`, leaving out the last two
// arguments when they are not needed. Adding, removing, renaming or reordering hooks changes the
// text behind the key, and so does editing a recorded pattern or initial state.
ast::Expr SignatureRegistrar::build_signature_call(const ast::Ident& handle, Box<Expr> fn,
                                                   const std::vector<HookUse>& uses) {
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(nodes::arg(std::move(fn)));
  std::string text;
  // One line per hook, in order: `const [a] = useState(0); useFoo();` gives `useState{[a](0)}` and
  // then `useFoo{}`.
  for (const HookUse& use : uses) {
    if (!text.empty()) text += '\n';
    text += use.name.str();
    text += '{';
    text += use.key;
    text += '}';
  }
  std::string key;
  if (options_.emit_full_signatures) {
    key = std::move(text);
  } else {
    std::array<uint8_t, 20> digest = sha1(text);
    base64_encode(key, std::string_view(reinterpret_cast<const char*>(digest.data()), 20));
  }
  args.push_back(nodes::arg(nodes::boxed(nodes::str_expr(Atom(key)))));

  bool force_reset = reset_requested_;
  std::vector<const HookUse*> retained;
  for (const HookUse& use : uses) {
    if (!is_custom_hook(use)) continue;
    const ast::Ident& id = use.callee->as_ident();
    // The list refers to hooks by name from where the call stands. A custom hook is listed only if
    // its context is that of a block being walked; any other one turns on `force_reset` instead.
    if (std::find(enclosing_scopes_.begin(), enclosing_scopes_.end(), id.ctxt) !=
        enclosing_scopes_.end())
      retained.push_back(&use);
    else
      force_reset = true;
  }
  // The hook list is the fourth argument, so the flag must be present before it even when it is
  // false.
  if (force_reset || !retained.empty())
    args.push_back(nodes::arg(nodes::boxed(nodes::bool_expr(force_reset))));
  if (!retained.empty()) {
    ast::Vec<ast::Option<ast::ExprOrSpread>> hooks;
    for (const HookUse* use : retained) {
      Box<Expr> e = ast::clone(use->callee);
      if (use->member)
        e = nodes::boxed(
            ast::build::expr_member(std::move(e), ast::build::member_prop_ident(use->name)));
      hooks.push_back(nodes::arg(std::move(e)));
    }
    ast::Vec<ast::Stmt> body;
    body.push_back(ast::build::stmt_return(
        {.arg = nodes::boxed(ast::build::expr_array({.elems = std::move(hooks)}))}));
    namespace b = ast::build;
    // Wrapped in a function so that the hooks are read when it is called, not while the signature
    // call itself is evaluated.
    auto function = ast::Box<ast::Function>::make(
        b::function({.body = b::block_stmt({.stmts = std::move(body)})}));
    args.push_back(nodes::arg(nodes::boxed(b::expr_fn(std::move(function)))));
  }
  return nodes::call(Span(), nodes::ident_expr(handle), std::move(args));
}

// Declares every waiting handle in one `var`, each initialized by its own call of the
// `refresh_sig` function, and empties the list.
ast::Stmt SignatureRegistrar::signature_handle_declaration() {
  ast::Vec<ast::VarDeclarator> decls;
  ast::Ident factory = nodes::ident(Atom(options_.refresh_sig));
  for (ast::Ident& handle : pending_handles_)
    decls.push_back(
        ast::VarDeclarator(Span(), nodes::binding(handle), call_without_args(factory), false));
  pending_handles_.clear();
  return ast::Stmt(ast::Decl(ast::Box<ast::VarDecl>::make(
      Span(), SyntaxContext::empty(), ast::VarDeclKind::Var, false, std::move(decls))));
}

void SignatureRegistrar::queue_signature_statement(const ast::Ident& name,
                                                   HookSignature signature) {
  pending_handles_.push_back(signature.handle);
  queued_statements_.push_back(nodes::expr_stmt(nodes::boxed(
      build_signature_call(signature.handle, nodes::ident_expr(name), signature.uses))));
}

void SignatureRegistrar::visit_mut_block_stmt(ast::BlockStmt& n) {
  // The outer lists are set aside so that this block declares and emits only what belongs to it,
  // and are put back at the end. The clears are needed because a moved-from vector has no
  // guaranteed content.
  std::vector<ast::Ident> saved_handles = std::move(pending_handles_);
  std::vector<ast::Stmt> saved_queue = std::move(queued_statements_);
  pending_handles_.clear();
  queued_statements_.clear();
  enclosing_scopes_.push_back(n.ctxt);
  ast::Vec<ast::Stmt> stmts;
  stmts.reserve(n.stmts.size());
  for (ast::Stmt& s : n.stmts) {
    visit_mut_stmt(s);
    stmts.push_back(std::move(s));
    // Right after the statement that defines the function, so the name passed to the handle has
    // its value by then.
    for (ast::Stmt& q : queued_statements_) stmts.push_back(std::move(q));
    queued_statements_.clear();
  }
  // The handles are known only after the loop, yet their declaration must come first, since the
  // statements below call them.
  if (!pending_handles_.empty()) stmts.insert(0, signature_handle_declaration());
  n.stmts = std::move(stmts);
  enclosing_scopes_.pop_back();
  pending_handles_ = std::move(saved_handles);
  queued_statements_ = std::move(saved_queue);
}

void SignatureRegistrar::walk_function(ast::Function& f) {
  for (ast::Param& p : f.params) visit_mut_param(p);
  for (ast::Decorator& d : f.decorators) visit_mut_decorator(d);
  if (f.body) visit_mut_block_stmt(*f.body);
}

void SignatureRegistrar::visit_mut_fn_decl(ast::FnDecl& n) {
  // Nested functions are finished before this one is scanned. The walk has also restored the outer
  // lists by now, so the handle queued below is declared by the block around this function and not
  // by its own body.
  walk_function(*n.function);
  if (!n.function->body) return;
  if (auto sig = function_body_signature(*n.function->body, *cm_))
    queue_signature_statement(n.ident, std::move(*sig));
}

void SignatureRegistrar::visit_mut_default_decl(ast::DefaultDecl& n) {
  ast::FnExpr* fn = n.get_fn();
  // Without a name there is nothing a later statement could pass to the handle, so only the
  // children are walked.
  if (!fn || !fn->ident) {
    ast::visit_mut_children_with(n, *this);
    return;
  }
  walk_function(*fn->function);
  if (!fn->function->body) return;
  if (auto sig = function_body_signature(*fn->function->body, *cm_))
    queue_signature_statement(*fn->ident, std::move(*sig));
}

void SignatureRegistrar::visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& n) {
  for (ast::VarDeclarator& d : n) {
    if (!d.name.is_ident() || !d.init) {
      ast::visit_mut_children_with(d, *this);
      continue;
    }
    const ast::Ident& name = d.name.as_ident().id;
    Expr& init = **d.init;
    std::optional<HookSignature> sig;
    // The bodies are walked directly, since `visit_mut_expr` on the initializer would wrap the
    // function in place. Having a name, it gets a separate statement: `const A = () => { useFoo();
    // }` is followed by `_s(A, ...)`.
    if (ast::FnExpr* fn = init.get_fn(); fn && fn->function->body) {
      visit_mut_block_stmt(*fn->function->body);
      sig = function_body_signature(*fn->function->body, *cm_);
    } else if (ast::ArrowExpr* arrow = init.get_arrow()) {
      if (ast::BlockStmt* block = arrow->body->get_block_stmt())
        visit_mut_block_stmt(*block);
      else
        visit_mut_expr(*arrow->body->as_expr());
      sig = arrow_body_signature(*arrow->body, *cm_);
    } else {
      visit_mut_expr(init);
      continue;
    }
    if (sig) queue_signature_statement(name, std::move(*sig));
  }
}

// Puts the signature call where the function stood, so `memo(() => { useFoo(); })` becomes
// `memo(_s(() => { _s(); useFoo(); }, ...))`. Returns false and leaves `n` alone if it is no
// function or has no hooks.
bool SignatureRegistrar::sign_expression(Expr& n) {
  std::optional<HookSignature> sig;
  if (ast::FnExpr* fn = n.get_fn(); fn && fn->function->body)
    sig = function_body_signature(*fn->function->body, *cm_);
  else if (ast::ArrowExpr* arrow = n.get_arrow())
    sig = arrow_body_signature(*arrow->body, *cm_);
  if (!sig) return false;
  pending_handles_.push_back(sig->handle);
  // Moved out first, because `n` is then overwritten by the call that holds the function.
  Expr fn = std::move(n);
  n = build_signature_call(sig->handle, nodes::boxed(std::move(fn)), sig->uses);
  return true;
}

void SignatureRegistrar::visit_mut_expr(Expr& n) {
  // Inner functions are signed first. The new call is not walked again, so the function inside it
  // is not signed twice.
  ast::visit_mut_children_with(n, *this);
  sign_expression(n);
}

}  // namespace quarn::transforms::react
