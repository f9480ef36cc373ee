// The css prop: a JSX element with a css attribute becomes an element of a
// generated styled component; values the CSS takes from local scope are passed
// to it as $_css attributes and read back through the props parameter p. The
// module step places the component declarations and the library import.
#include <algorithm>

#include "passes.h"
#include "quarn/cached/regex.h"
#include "quarn/common/stack_guard.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "text.h"

namespace quarn::styled_components {

namespace {

namespace b = ast::build;
using ast::Box;
using ast::Expr;

using ast::build::boxed;

// Turns css attributes into generated styled components in two phases. run_module first collects
// the module's bindings, then has visit_mut_jsx_element rewrite the elements: the CSS value is
// taken out of the attribute, parts that depend on local scope move into new attributes, and a
// declaration statement is queued. After the walk, run_module rebuilds the module body and gives
// the queued statements their places. The binding sets are filled just before the walk and dropped
// right after it, so the scope tests are meaningful only in between. The helpers at the top build
// small syntax nodes, collect names and match tag names.
std::string jsx_object_text(const ast::JSXObject& o) {
  if (const ast::Ident* id = o.get_ident()) return id->sym.to_string();
  const ast::JSXMemberExpr& m = *o.as_jsx_member_expr();
  return ensure_sufficient_stack([&] { return jsx_object_text(m.obj); }) + m.prop.sym.to_string();
}

// Rebuilds the object of a JSX member name as an ordinary expression, innermost part first: for
// <a.b.c> the object a.b becomes the member expression a.b. The root identifier is cloned whole,
// so it still refers to the same binding. Recursion is as deep as the name is long, hence the
// stack guard.
Box<Expr> jsx_object_expr(const ast::JSXObject& o) {
  if (const ast::Ident* id = o.get_ident()) return boxed(Expr(ast::clone(*id)));
  const ast::JSXMemberExpr& m = *o.as_jsx_member_expr();
  Box<Expr> obj = ensure_sufficient_stack([&] { return jsx_object_expr(m.obj); });
  return boxed(b::expr_member(std::move(obj), b::member_prop_ident(m.prop.sym)));
}

// The base visitor does the walking, so overriding the span hook alone clears the positions of a
// whole statement.
class DropSpans final : public ast::VisitMut {
 public:
  void visit_mut_span(Span& s) override { s = Span(); }
};

// p.N
Box<Expr> props_member(const ast::Ident& p, Atom name, Span span) {
  return boxed(
      b::expr_member(boxed(Expr(ast::clone(p))), b::member_prop_ident(name, {.span = span})));
}

// The parameter is a clone of the identifier the body already reads. Both must come from the same
// p, since a private identifier matches only itself.
Box<Expr> arrow_of_p(const ast::Ident& p, Box<Expr> body) {
  ast::Vec<ast::Pat> params;
  params.push_back(b::pat_ident(ast::clone(p)));
  return boxed(
      b::expr_arrow(Box<ast::BlockStmtOrExpr>::make(b::block_stmt_or_expr_expr(std::move(body))),
                    {.params = std::move(params)}));
}

ast::JSXAttrOrSpread value_attr(Atom name, Box<Expr> value) {
  return b::jsx_attr_or_spread_jsx_attr(
      b::jsx_attr_name_ident(name),
      {.value = b::jsx_attr_value_jsx_expr_container(b::jsx_expr_expr(std::move(value)))});
}

// An empty name marks a css attribute that has been consumed. Spreads and namespaced attributes
// yield no plain name and are therefore kept.
bool is_removed(const ast::JSXAttrOrSpread& a) {
  const ast::JSXAttr* attr = a.get_jsx_attr();
  const ast::IdentName* name = attr ? attr->name.get_ident() : nullptr;
  return name && name->sym.empty();
}

// The bindings of a pattern, not through rest elements nor into defaults.
void pattern_ids(const ast::Pat& p, absl::flat_hash_set<ast::Id>& out) {
  // For `{ a, b: [c], d = 1 }` the result is a, c and d: a shorthand entry gives its key, a
  // key-value entry is followed into its value.
  switch (p.kind()) {
    case ast::Pat::Kind::Ident:
      out.insert(ast::to_id(p.as_ident()));
      break;
    case ast::Pat::Kind::Array:
      // A hole, as in `[, x]`, is a null element and binds nothing.
      for (const auto& e : p.as_array().elems)
        if (e) ensure_sufficient_stack([&] { pattern_ids(*e, out); });
      break;
    case ast::Pat::Kind::Object:
      for (const ast::ObjectPatProp& prop : p.as_object().props) {
        if (const ast::KeyValuePatProp* kv = prop.get_key_value())
          ensure_sufficient_stack([&] { pattern_ids(*kv->value, out); });
        else if (const ast::AssignPatProp* a = prop.get_assign())
          out.insert(ast::to_id(a->key));
      }
      break;
    case ast::Pat::Kind::Assign:
      ensure_sufficient_stack([&] { pattern_ids(*p.as_assign().left, out); });
      break;
    default:
      break;
  }
}

// Collects the names that a declaration placed at module level can refer to: import locals,
// functions, classes and variables. For `import { a as b }` that is b, the local name.
class TopLevelBindings final : public ast::Visit {
 public:
  explicit TopLevelBindings(absl::flat_hash_set<ast::Id>& out) : out_(out) {}
  void visit_import_specifier(const ast::ImportSpecifier& s) override {
    switch (s.kind()) {
      case ast::ImportSpecifier::Kind::Named:
        out_.insert(ast::to_id(s.as_named().local));
        break;
      case ast::ImportSpecifier::Kind::Default:
        out_.insert(ast::to_id(s.as_default().local));
        break;
      case ast::ImportSpecifier::Kind::Namespace:
        out_.insert(ast::to_id(s.as_namespace().local));
        break;
    }
  }
  void visit_fn_decl(const ast::FnDecl& n) override { out_.insert(ast::to_id(n.ident)); }
  void visit_class_decl(const ast::ClassDecl& n) override { out_.insert(ast::to_id(n.ident)); }
  void visit_var_declarator(const ast::VarDeclarator& n) override {
    pattern_ids(n.name, out_);
    if (n.init) visit_expr(**n.init);
  }
  // The empty overrides stop the walk at function boundaries, so parameters and variables inside a
  // function do not count as top level.
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}

 private:
  absl::flat_hash_set<ast::Id>& out_;
};

// Every binding of the module, nested ones included.
class AllBindings final : public ast::Visit {
 public:
  explicit AllBindings(absl::flat_hash_set<ast::Id>& out) : out_(out) {}
  void visit_var_declarator(const ast::VarDeclarator& n) override {
    pattern_ids(n.name, out_);
    ast::visit_children_with(n, *this);
  }
  void visit_fn_decl(const ast::FnDecl& n) override {
    out_.insert(ast::to_id(n.ident));
    ast::visit_children_with(n, *this);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    out_.insert(ast::to_id(n.ident));
    ast::visit_children_with(n, *this);
  }
  // A named function expression binds its name only inside itself, so the name is recorded here
  // although TopLevelBindings never sees it.
  void visit_fn_expr(const ast::FnExpr& n) override {
    if (n.ident) out_.insert(ast::to_id(*n.ident));
    ast::visit_children_with(n, *this);
  }
  void visit_class_expr(const ast::ClassExpr& n) override {
    if (n.ident) out_.insert(ast::to_id(*n.ident));
    ast::visit_children_with(n, *this);
  }
  void visit_param(const ast::Param& n) override {
    pattern_ids(n.pat, out_);
    ast::visit_children_with(n, *this);
  }
  // Arrow parameters are bare patterns rather than Param nodes, so visit_param would not see them.
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    for (const ast::Pat& p : n.params) pattern_ids(p, out_);
    ast::visit_children_with(n, *this);
  }
  void visit_catch_clause(const ast::CatchClause& n) override {
    if (n.param) pattern_ids(*n.param, out_);
    ast::visit_children_with(n, *this);
  }

 private:
  absl::flat_hash_set<ast::Id>& out_;
};

// Gives `a` for the object of <a.b.c>. Walks with a loop, so a long name costs no stack.
const ast::Ident& root_of(const ast::JSXObject& o) {
  const ast::JSXObject* at = &o;
  while (!at->get_ident()) at = &at->as_jsx_member_expr()->obj;
  return *at->get_ident();
}

// The raw text of a template whose value is `text`: a JSX string has no
// escapes, so its backslashes, backticks and "${" would otherwise change or
// end the template.
std::string template_raw_of(std::string_view text) {
  std::string out;
  // A dollar sign is escaped only before a brace: `$5` stays as it is, while `${d}` becomes
  // `\${d}`. The length test keeps a dollar at the very end from reading past the text.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' || c == '`' || (c == '$' && i + 1 < text.size() && text[i + 1] == '{'))
      out += '\\';
    out += c;
  }
  return out;
}

// Matches lower-case names with at most one hyphenated part: div, h1 and my-tag match, Button,
// a-b-c and motion_div do not. The regex is made on the first call and kept for the life of the
// process.
const Regex& dom_tag_pattern() {
  static const std::shared_ptr<const Regex> re =
      cached_regex(R"(^[a-z][a-z\d]*(\-[a-z][a-z\d]*)?$)");
  return *re;
}
const Regex& trailing_numerics() {
  static const std::shared_ptr<const Regex> re = cached_regex(R"(\p{N}+$)");
  return *re;
}

}  // namespace

// Outside run_module the set is unset and the answer is false for every name.
bool CssPropRewriter::binds_at_top_level(const ast::Ident& id) const {
  return top_level_bindings_ && top_level_bindings_->contains(ast::to_id(id));
}

// nested_bindings_ holds declarations of all levels, so the top-level ones have to be taken out
// here. A name bound nowhere in the module is in neither set and counts as not nested.
bool CssPropRewriter::binds_in_nested_scope(const ast::Ident& id) const {
  return nested_bindings_.contains(ast::to_id(id)) && !binds_at_top_level(id);
}

// Tells whether an interpolation can stay in the template once that template stands at module
// level. Names local to a function, and names the module does not bind, give false, and the caller
// then moves the value to an attribute.
bool CssPropRewriter::is_static_css_expr(const Expr& start) const {
  // A computed property restarts the test on itself: a loop, as such chains
  // can be long.
  for (const Expr* at = &start;;) {
    const Expr& e = *at;
    // Walks down to the root of the chain: theme.colors.primary leads to theme, f(x) to f.
    const Expr* cur = &e;
    for (;;) {
      if (const ast::MemberExpr* m = cur->get_member()) {
        cur = &*m->obj;
      } else if (const ast::CallExpr* c = cur->get_call()) {
        const Box<Expr>* callee = c->callee.get_expr();
        if (!callee) return false;
        cur = &**callee;
      } else {
        break;
      }
    }
    if (cur->is_lit()) return true;
    const ast::Ident* root = cur->get_ident();
    if (!root || !binds_at_top_level(*root)) return false;
    // A plain property needs no further test. With theme[key] the key decides: the loop starts
    // again on key, and a local key makes the whole expression non-static.
    if (const ast::MemberExpr* m = e.get_member()) {
      const ast::ComputedPropName* k = m->prop.get_computed();
      if (!k) return true;
      at = &*k->expr;
      continue;
    }
    // theme.fn(color) has a top-level root, yet it is refused when color is local, because the
    // argument would be out of scope at module level.
    if (const ast::CallExpr* c = e.get_call()) {
      for (const ast::ExprOrSpread& a : c->args)
        if (!ensure_sufficient_stack([&] { return is_static_css_expr(*a.expr); })) return false;
    }
    return true;
  }
}

// Yields $_css, $_css2, $_css3 and so on. The counter is shared by all elements, so the second
// element with a moved value continues the numbering. styled-components does not pass props that
// start with a dollar sign on to the DOM.
Atom CssPropRewriter::next_css_value_name() {
  ++css_value_count_;
  return Atom(css_value_count_ > 1 ? "$_css" + std::to_string(css_value_count_) : "$_css");
}

// Parks the value in a new attribute and returns the matching read, p.$_cssN. `moved` tells the
// caller that the object now needs p and must be wrapped in an arrow.
Box<Expr> CssPropRewriter::move_value(Box<Expr> value, const ast::Ident& p,
                                      std::vector<ast::JSXAttrOrSpread>& extra, bool& moved) {
  moved = true;
  Atom name = next_css_value_name();
  // The span has to be read before the value is moved away on the next line.
  Span span = ast::span_of(*value);
  extra.push_back(value_attr(name, std::move(value)));
  return props_member(p, name, span);
}

// Rewrites the object in place, in source order, and the order sets the numbers: in `{ color: c,
// ...rest, [k]: 1 }` c becomes $_css, rest $_css2 and k $_css3. Unlike template values,
// non-literal values move even when they are bound at top level. Nested objects share p, extra and
// moved with the outer one.
void CssPropRewriter::rewrite_css_object_props(ast::ObjectLit& obj, const ast::Ident& p,
                                               std::vector<ast::JSXAttrOrSpread>& extra,
                                               bool& moved) {
  for (ast::PropOrSpread& entry : obj.props) {
    if (ast::SpreadElement* spread = entry.get_spread()) {
      if (ast::ObjectLit* inner = spread->expr->get_object())
        ensure_sufficient_stack([&] { rewrite_css_object_props(*inner, p, extra, moved); });
      else
        spread->expr = move_value(ast::take(spread->expr), p, extra, moved);
      continue;
    }
    ast::Prop& prop = *entry.as_prop();
    if (ast::KeyValueProp* kv = prop.get_key_value()) {
      if (ast::ComputedPropName* k = kv->key.get_computed()) {
        if (k->expr->is_ident() || k->expr->is_member() || k->expr->is_call())
          k->expr = move_value(ast::take(k->expr), p, extra, moved);
      }
      if (ast::ObjectLit* inner = kv->value->get_object())
        ensure_sufficient_stack([&] { rewrite_css_object_props(*inner, p, extra, moved); });
      else if (!kv->value->is_lit())
        kv->value = move_value(ast::take(kv->value), p, extra, moved);
    } else if (const ast::Ident* shorthand = prop.get_shorthand()) {
      // `{ c }` has to become `{ c: p.$_css }`, since a shorthand cannot hold a member access.
      // Name and span are kept for the key, while a clone of the identifier goes to the attribute.
      Atom name = shorthand->sym;
      Span span = shorthand->span;
      Box<Expr> value = move_value(boxed(Expr(ast::clone(*shorthand))), p, extra, moved);
      entry = b::prop_or_spread_prop(Box<ast::Prop>::make(
          b::prop_key_value(b::prop_name_ident(name, {.span = span}), std::move(value))));
    }
    // Getters, setters and methods have no form here and stay as written.
  }
}

void CssPropRewriter::visit_mut_jsx_element(ast::JSXElement& el) {
  // Children go first, so inner elements take the lower numbers and their declarations are queued
  // before the outer one.
  ast::visit_mut_children_with(el, *this);
  std::vector<ast::JSXAttrOrSpread> extra;
  for (ast::JSXAttrOrSpread& a : el.opening.attrs) {
    ast::JSXAttr* attr = a.get_jsx_attr();
    const ast::IdentName* attr_name = attr ? attr->name.get_ident() : nullptr;
    if (!attr_name || attr_name->sym != "css") continue;
    // A namespaced element name has no component form: the attribute stays.
    if (el.opening.name.is_jsx_namespaced_name()) continue;
    // The declaration goes to module level, where a component bound in a
    // function does not exist: such an element stays as written.
    if (binds_in_nested_scope(el.opening.name.is_ident()
                                  ? el.opening.name.as_ident()
                                  : root_of(el.opening.name.as_jsx_member_expr().obj)))
      continue;

    ast::Ident callee;
    // An existing default binding of the library is used as the callee, with its context so that
    // it resolves to the import. Otherwise one private _styled is made and cloned for later
    // elements; run_module sees it set and adds the import.
    if (std::optional<ast::Id> d = state_->local_binding_of("default")) {
      callee = b::ident(d->sym, {.ctxt = d->ctxt});
    } else {
      if (!styled_local_) styled_local_ = ast::ident_new_private("_styled", Span());
      callee = ast::clone(*styled_local_);
    }

    ast::Ident name;
    if (const ast::Ident* id = el.opening.name.get_ident()) {
      name = ast::clone(*id);
    } else {
      // <motion.div> gives motion_div. The underscore keeps a member name from matching the DOM
      // tag pattern and marks a word boundary, so the component is called _StyledMotionDiv.
      const ast::JSXMemberExpr& m = el.opening.name.as_jsx_member_expr();
      name =
          b::ident(Atom(jsx_object_text(m.obj) + "_" + m.prop.sym.to_string()), {.span = m.span});
    }
    std::string class_name = to_class_case(name.sym.str());
    // Trailing digits go before counting, so that names ending in digits share a counter with the
    // bare name. h1 and h2 both become H: the first is _StyledH, the second _StyledH2. Otherwise a
    // second H and a first h2 would both be called _StyledH2.
    if (auto tail = trailing_numerics().find(class_name)) class_name.resize(tail->first);
    uint32_t number = ++component_counts_[Atom(class_name)];
    ast::Ident component =
        b::ident(Atom("_Styled" + class_name + (number > 1 ? std::to_string(number) : "")),
                 {.span = name.span});

    bool dom_tag = dom_tag_pattern().is_match(name.sym.str());
    ast::Vec<ast::ExprOrSpread> styled_args;
    if (dom_tag) {
      styled_args.push_back(b::expr_or_spread(boxed(b::expr_lit(b::lit_str(name.sym)))));
    } else if (el.opening.name.is_ident()) {
      styled_args.push_back(b::expr_or_spread(boxed(Expr(ast::clone(name)))));
    } else {
      const ast::JSXMemberExpr& m = el.opening.name.as_jsx_member_expr();
      styled_args.push_back(b::expr_or_spread(
          boxed(b::expr_member(jsx_object_expr(m.obj), b::member_prop_ident(m.prop.sym)))));
    }
    Box<Expr> styled = boxed(b::expr_call(b::callee_expr(boxed(Expr(std::move(callee)))),
                                          {.args = std::move(styled_args)}));

    // The CSS value, by the attribute's value.
    Box<Expr> css;
    // From here to the last `continue` the attribute may still be left as written: its name is
    // blanked and the element renamed only after a CSS value has been found.
    if (!attr->value) continue;
    ast::JSXAttrValue& value = *attr->value;
    if (ast::Lit* lit = value.get_lit()) {
      const ast::Str* s = lit->get_str();
      if (!s) continue;
      ast::Vec<ast::TplElement> quasis;
      // The raw text is escaped while the cooked text is the plain value, so the two still
      // describe the same string.
      quasis.push_back(b::tpl_element(Atom(template_raw_of(s->value.str())),
                                      {.tail = true, .cooked = s->value}));
      css = boxed(b::expr_tpl({.quasis = std::move(quasis)}));
    } else if (ast::JSXExprContainer* c = value.get_jsx_expr_container()) {
      Box<Expr>* inner = c->expr.get_expr();
      if (!inner) continue;
      if ((*inner)->is_tpl() || (*inner)->is_object()) {
        css = ast::take(*inner);
      } else if (ast::TaggedTpl* t = (*inner)->get_tagged_tpl();
                 t && t->tag->is_ident() && t->tag->as_ident().sym == "css") {
        css = boxed(Expr::adopt(ast::take(t->tpl)));
      } else {
        ast::Vec<ast::TplElement> quasis;
        // A template has one more quasi than expressions, so a single value needs an empty one on
        // each side: css={styles} becomes `${styles}`.
        quasis.push_back(b::tpl_element(Atom(""), {.cooked = Atom("")}));
        quasis.push_back(b::tpl_element(Atom(""), {.tail = true, .cooked = Atom("")}));
        ast::Vec<Box<Expr>> exprs;
        exprs.push_back(ast::take(*inner));
        css = boxed(b::expr_tpl({.exprs = std::move(exprs), .quasis = std::move(quasis)}));
      }
    } else {
      continue;
    }

    // Removal waits until the loop is over, since erasing here would shift the attributes being
    // iterated. The opening and closing names must change together to keep the element well
    // formed.
    attr->name = b::jsx_attr_name_ident(Atom());
    el.opening.name = b::jsx_element_name_ident(component.sym, {.span = component.span});
    if (el.closing)
      el.closing->name = b::jsx_element_name_ident(component.sym, {.span = component.span});

    Box<Expr> init;
    if (ast::ObjectLit* obj = css->get_object()) {
      // Private, so that no two of them count as one binding (each stands in
      // an arrow of its own and prints as p).
      ast::Ident p = ast::ident_new_private("p", Span());
      std::vector<ast::JSXAttrOrSpread> own;
      bool moved = false;
      rewrite_css_object_props(*obj, p, own, moved);
      for (auto& x : own) extra.push_back(std::move(x));
      // The driver runs no parenthesis fixer yet, and an object body must
      // not read as a block.
      if (moved) css = arrow_of_p(p, boxed(b::expr_paren(std::move(css))));
      ast::Vec<ast::ExprOrSpread> args;
      args.push_back(b::expr_or_spread(std::move(css)));
      init = boxed(b::expr_call(b::callee_expr(std::move(styled)), {.args = std::move(args)}));
    } else {
      // Any value that is not an object has been turned into a template above, so this access
      // holds.
      ast::Tpl& tpl = css->as_tpl();
      for (Box<Expr>& e : tpl.exprs) {
        // Functions already receive the props when the component renders, so they stay, as do
        // static expressions. The rest is swapped for an arrow: `${color}` becomes `${(p) =>
        // p.$_css}` and the element gets $_css={color}.
        if (e->is_fn() || e->is_arrow() || is_static_css_expr(*e)) continue;
        Atom n = next_css_value_name();
        Span span = ast::span_of(*e);
        extra.push_back(value_attr(n, ast::take(e)));
        ast::Ident p = ast::ident_new_private("p", Span());
        e = arrow_of_p(p, props_member(p, n, span));
      }
      init = boxed(b::expr_tagged_tpl(std::move(styled), (*css).release<ast::Tpl>()));
    }

    ast::Vec<ast::VarDeclarator> decls;
    decls.push_back(
        b::var_declarator(b::pat_ident(ast::clone(component)), {.init = std::move(init)}));
    ast::Stmt decl = b::stmt_decl(b::decl_var(
        Box<ast::VarDecl>::make(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)}))));
    // The declaration stands apart from the element: with the positions of
    // the element's parts it would take the comments written before them
    // (the pure annotations of the element calls).
    DropSpans().visit_mut_stmt(decl);
    // Only a plain component name bound at top level is tied to the place of its binding. DOM
    // tags, member names and unbound names go to the end of the module.
    if (!dom_tag && el.opening.name.is_ident() && binds_at_top_level(name))
      decls_by_binding_[ast::to_id(name)].push_back(std::move(decl));
    else
      appended_decls_.push_back(std::move(decl));
  }
  ast::Vec<ast::JSXAttrOrSpread>& attrs = el.opening.attrs;
  // Compacts in place, keeping the order. The moved values are added only now, because growing the
  // vector inside the loop above would invalidate its iteration.
  size_t keep = 0;
  for (size_t i = 0; i < attrs.size(); ++i)
    if (!is_removed(attrs[i])) attrs[keep++] = std::move(attrs[i]);
  attrs.truncate(keep);
  for (auto& x : extra) attrs.push_back(std::move(x));
}

void CssPropRewriter::run_module(ast::Module& m) {
  // Both sets are complete before the first element is rewritten, because an element may use a
  // component that is declared further down.
  top_level_bindings_.emplace();
  {
    TopLevelBindings collect(*top_level_bindings_);
    for (const ast::ModuleItem& item : m.body) collect.visit_module_item(item);
    AllBindings all(nested_bindings_);
    for (const ast::ModuleItem& item : m.body) all.visit_module_item(item);
  }
  visit_mut_module_items(m.body);
  top_level_bindings_.reset();
  nested_bindings_.clear();

  ast::Vec<ast::ModuleItem> body;
  // Directives work only at the start of a module, so the new import must follow them: "use
  // client" stays the first statement.
  size_t directives = 0;
  auto is_directive = [](const ast::ModuleItem& item) {
    const ast::Stmt* s = item.get_stmt();
    const ast::ExprStmt* e = s ? s->get_expr() : nullptr;
    const ast::Lit* lit = e ? e->expr->get_lit() : nullptr;
    return lit && lit->is_str();
  };
  while (directives < m.body.size() && is_directive(m.body[directives])) ++directives;
  for (size_t i = 0; i < directives; ++i) body.push_back(std::move(m.body[i]));
  if (styled_local_) {
    ast::Ident local = std::move(*styled_local_);
    styled_local_.reset();
    // Recorded so that later passes take calls of _styled for the library's factory. The id is
    // read before the identifier moves into the specifier.
    state_->write()->default_import = ast::to_id(local);
    ast::Vec<ast::ImportSpecifier> specs;
    specs.push_back(b::import_specifier_default(std::move(local)));
    body.push_back(b::module_item_module_decl(
        b::module_decl_import(Box<ast::Str>::make(b::str("styled-components")),
                              ast::ImportPhase::Evaluation, {.specifiers = std::move(specs)})));
  }
  for (size_t i = directives; i < m.body.size(); ++i) {
    ast::ModuleItem item = std::move(m.body[i]);
    // The names are read before the item is moved. Only plain variable statements with identifier
    // patterns qualify; exports, imports, functions, classes and destructured names are left for
    // the sorted remainder below.
    std::vector<ast::Id> declared;
    if (const ast::Stmt* s = item.get_stmt())
      if (const ast::Decl* d = s->get_decl())
        if (const Box<ast::VarDecl>* v = d->get_var())
          for (const ast::VarDeclarator& decl : (*v)->decls)
            if (const ast::BindingIdent* id = decl.name.get_ident())
              declared.push_back(ast::to_id(*id));
    body.push_back(std::move(item));
    for (const ast::Id& id : declared) {
      auto it = decls_by_binding_.find(id);
      if (it == decls_by_binding_.end()) continue;
      // Reverse order puts the latest declaration right after the binding: _StyledButton2 comes
      // before _StyledButton.
      for (auto s = it->second.rbegin(); s != it->second.rend(); ++s)
        body.push_back(b::module_item_stmt(std::move(*s)));
      decls_by_binding_.erase(it);
    }
  }
  std::vector<std::pair<ast::Id, std::vector<ast::Stmt>>> rest;
  for (auto& [id, stmts] : decls_by_binding_) rest.emplace_back(id, std::move(stmts));
  decls_by_binding_.clear();
  // The hash map has no stable iteration order. Sorting by name, then by context for equal names,
  // makes the output the same on every run.
  std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) {
    if (a.first.sym.str() != b.first.sym.str()) return a.first.sym.str() < b.first.sym.str();
    return a.first.ctxt.value < b.first.ctxt.value;
  });
  for (auto& [id, stmts] : rest)
    for (ast::Stmt& s : stmts) body.push_back(b::module_item_stmt(std::move(s)));
  // Declarations tied to no binding come last, in the order they were made.
  for (ast::Stmt& s : appended_decls_) body.push_back(b::module_item_stmt(std::move(s)));
  appended_decls_.clear();
  m.body = std::move(body);
}

}  // namespace quarn::styled_components
