/*
 * Rewrites styled-jsx `<style jsx>` elements and `css` templates in a syntax tree into processed
 * CSS. An element or fragment with such styles among its direct children opens a scope: the styles
 * are read and a class name is built first, then the children are folded to gain the class or be
 * replaced, then the scope is closed. Templates become `new String(css)` or a `resolve` object,
 * and a hash they leave is written as a `__hash` assignment by the enclosing statement list. The
 * module fold drops the css import and adds the style component's import. These folds share state
 * through members, so their order matters.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "quarn/common/handler.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/minifier/evaluator.h"
#include "quarn/ecma/usage_analyzer/marks.h"
#include "quarn/styled_jsx/styled_jsx.h"
#include "quarn/styled_jsx/transform_css.h"
#include "quarn/styled_jsx/utils.h"

namespace quarn::styled_jsx {
namespace {

namespace b = ast::build;

constexpr std::string_view kDocs = "https://quarn.dev/docs/messages/";

// The byte length of the Unicode White_Space character at s[i], 0 for none.
size_t white_space_at(std::string_view s, size_t i) {
  // The lead byte is read unchecked, so i must be below s.size().
  unsigned char c = s[i];
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ') return 1;
  // Bytes past the end read as 0, which matches none of the trailing bytes tested below, so a
  // sequence cut off by the end of s does not count as white space.
  auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  // U+0085 and U+00A0, the two-byte cases.
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  // A last byte of 80 to 8A gives U+2000 to U+200A; A8, A9 and AF give U+2028, U+2029 and U+202F.
  if (c == 0xE2 && at(1) == 0x80 &&
      ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
    return 3;
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  return 0;
}

// An empty string passes. The index advances by whole characters, so it does not stop inside a
// multi-byte space.
bool only_white_space(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = white_space_at(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string_view trim_white_space(std::string_view s) {
  while (!s.empty()) {
    size_t n = white_space_at(s, 0);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  // The start of the last character is unknown, so a round tries the last 1, 2 and 3 bytes and
  // accepts a length only if the white space found there reaches exactly to the end. For text
  // ending in C2 A0, k = 1 sees A0 and fails, while k = 2 sees the pair and removes it. A round
  // that removes nothing ends the loop.
  for (bool trimmed = true; trimmed && !s.empty();) {
    trimmed = false;
    for (size_t k = 1; k <= 3 && k <= s.size(); ++k)
      if (white_space_at(s, s.size() - k) == k) {
        s.remove_suffix(k);
        trimmed = true;
        break;
      }
  }
  return s;
}

// Matches plain attribute names and ignores the value, so `global` and `global={false}` both
// count. Names brought in by a spread are not looked into.
bool has_attr(const ast::JSXOpeningElement& el, std::string_view name) {
  for (const ast::JSXAttrOrSpread& a : el.attrs) {
    const ast::JSXAttr* attr = a.get_jsx_attr();
    if (!attr) continue;
    const ast::IdentName* id = attr->name.get_ident();
    if (id && id->sym == name) return true;
  }
  return false;
}

// The `jsx` attribute is required in any case. The name is compared when it is a plain identifier;
// another form of name passes on the attribute alone.
bool is_style_element(const ast::JSXElement& el) {
  if (!has_attr(el.opening, "jsx")) return false;
  const ast::Ident* name = el.opening.name.get_ident();
  return !name || name->sym == "style";
}

// An uppercase first character: ASCII A-Z or a letter with the Uppercase
// property (the common ranges of Latin, Greek and Cyrillic).
bool starts_uppercase(std::string_view s) {
  if (s.empty()) return false;
  unsigned char c = s[0];
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  if (s.size() < 2) return false;
  // Decodes a two-byte sequence: C3 89 gives (3 << 6) | 9 = 0xC9, which is in the Latin range.
  // Lead bytes from E0 up become 0 and so fail the ranges below. 0xD7 is left out there because it
  // is the multiplication sign, not a letter.
  uint32_t cp = c >= 0xE0 ? 0 : ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[1]) & 0x3F);
  return (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3AB) ||
         (cp >= 0x400 && cp <= 0x42F);
}

using IdKey = std::pair<Atom, uint32_t>;

// The name alone is not enough: two bindings with the same spelling but different syntax contexts
// must stay different keys.
IdKey key_of(const ast::Ident& id) {
  return {id.sym, id.ctxt.value};
}

// Every identifier a function declares, nested functions and classes included.
class BindingCollector final : public ast::Visit {
 public:
  // The set is filled in place and must outlive the collector.
  explicit BindingCollector(absl::flat_hash_set<IdKey>& out) : out_(out) {}
  void visit_binding_ident(const ast::BindingIdent& n) override { out_.insert(key_of(n.id)); }
  // The name of a declaration is an Ident rather than a BindingIdent, so it is inserted here; the
  // base call then goes on into the parameters and body.
  void visit_fn_decl(const ast::FnDecl& n) override {
    out_.insert(key_of(n.ident));
    ast::Visit::visit_fn_decl(n);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    out_.insert(key_of(n.ident));
    ast::Visit::visit_class_decl(n);
  }

 private:
  absl::flat_hash_set<IdKey>& out_;
};

// Without a handler set for the current run the message is dropped, so callers must not rely on it
// to stop the fold.
void report(Span span, const std::string& message) {
  if (HANDLER.is_set()) HANDLER.get().struct_span_err(span, message).emit();
}

void report_nested_style(Span span) {
  report(span, "Detected nested styled-jsx tag.\nRead more: " + std::string(kDocs) +
                   "nested-styled-jsx-tags");
}

ast::Expr logical(ast::BinaryOp op, ast::Expr l, ast::Expr r) {
  return make_binary(op, std::move(l), std::move(r));
}

// Holds the state of one module. The import list and the flags that decide on the added import are
// not reset between modules, so an instance is meant for a single file.
class StyledJsxTransformer final : public ast::Fold {
 public:
  StyledJsxTransformer(std::optional<std::string> file_name, StyledJsxConfig config,
                       CssPostProcessor css_post_processor)
      : file_name_(std::move(file_name)),
        config_(std::move(config)),
        css_post_processor_(std::move(css_post_processor)) {}

  // Sets up what the other folds need before they run: the evaluator and the import name. When the
  // fold is entered some other way, as for a script, both stay empty, and the methods that use
  // them test for that.
  ast::Module fold_module(ast::Module n) override {
    // A copy taken before anything is rewritten; the evaluator compresses it on
    // first need.
    evaluator_.emplace(ast::clone(n), usage_analyzer::Marks::make());
    style_import_name_ = "_JSXStyle";
    n.body = fold_module_items(std::move(n.body));
    // The flag is known only after the whole body has been folded, so this check has to come last.
    if (uses_css_resolve_ && file_name_ && file_name_->ends_with(".ts") && HANDLER.is_set())
      HANDLER.get()
          .struct_err(*file_name_ +
                      " uses `css.resolve`, but ends with `.ts`. The file extension needs to be "
                      "`.tsx` so that the jsx injected by `css.resolve` will be transformed.")
          .emit();
    return n;
  }

  ast::Vec<ast::ModuleItem> fold_module_items(ast::Vec<ast::ModuleItem> items) override {
    // Also the items of a namespace block: the import goes only into the module's.
    ++item_lists_;
    // Hashes left by an enclosing list are put aside, so that this list writes none but its own;
    // they are restored after the loop.
    std::vector<PendingHash> outer = std::exchange(pending_hashes_, {});
    ast::Vec<ast::ModuleItem> n;
    for (ast::ModuleItem& item : items) {
      ast::ModuleItem folded = fold_module_item(std::move(item));
      // A default export has no name to hang a hash on, so fold_export_default_expr leaves its
      // value here. The order written is `const _defaultExport = new String(...)`, then
      // `_defaultExport.__hash = "..."`, then the export itself, because a const cannot be read
      // before its declaration has run.
      if (pending_default_export_) {
        auto [key, expr] = std::move(*pending_default_export_);
        pending_default_export_.reset();
        ast::Vec<ast::VarDeclarator> decls;
        decls.push_back(
            b::var_declarator(b::pat_ident(ident_of(key)), {.init = b::boxed(std::move(expr))}));
        n.push_back(b::module_item_stmt(b::var_stmt(ast::VarDeclKind::Const, std::move(decls))));
        place_hashes([&](ast::Stmt s) { n.push_back(b::module_item_stmt(std::move(s))); });
      }
      // The styled-jsx/css import is dropped, as its tags have been replaced. For other items the
      // hashes follow the item that declares the binding.
      if (!is_css_import(folded)) n.push_back(std::move(folded));
      place_hashes([&](ast::Stmt s) { n.push_back(b::module_item_stmt(std::move(s))); });
    }
    pending_hashes_ = std::move(outer);
    // The counter is lowered first in either case, so it stays balanced. An inner list ends here,
    // and so does a module that needs no style component.
    if (--item_lists_ != 0 || !(file_has_styled_jsx_ || uses_css_resolve_)) return n;
    ast::Vec<ast::ImportSpecifier> specifiers;
    specifiers.push_back(b::import_specifier_default(b::ident(Atom(*style_import_name_))));
    ast::ModuleItem import = b::module_item_module_decl(
        b::module_decl_import(ast::Box<ast::Str>::make(b::str("styled-jsx/style")),
                              ast::ImportPhase{}, {.specifiers = std::move(specifiers)}));
    // Leading string statements such as "use client" are directives only while they come first, so
    // the import goes after them.
    size_t at = 0;
    while (at < n.size()) {
      const ast::Stmt* s = n[at].get_stmt();
      const ast::ExprStmt* e = s ? s->get_expr() : nullptr;
      const ast::Lit* lit = e ? e->expr->get_lit() : nullptr;
      if (!lit || !lit->get_str()) break;
      ++at;
    }
    ast::Vec<ast::ModuleItem> out;
    for (size_t i = 0; i < n.size(); ++i) {
      if (i == at) out.push_back(std::move(import));
      out.push_back(std::move(n[i]));
    }
    // The loop never reaches `at` when the module is empty or holds nothing but directives; the
    // import is then the last item.
    if (at == n.size()) out.push_back(std::move(import));
    return out;
  }

  // Remembers the local names bound by default and named specifiers, with their contexts, so that
  // is_css_tag can recognise them even when renamed. The declaration itself is removed later by
  // fold_module_items.
  ast::ImportDecl fold_import_decl(ast::ImportDecl n) override {
    if (n.src->value != "styled-jsx/css") return n;
    for (const ast::ImportSpecifier& spec : n.specifiers) {
      if (const ast::ImportDefaultSpecifier* d = spec.get_default())
        css_imports_.push_back(key_of(d->local));
      else if (const ast::ImportNamedSpecifier* named = spec.get_named())
        css_imports_.push_back(key_of(named->local));
    }
    return n;
  }

  // Children are folded first, so expressions inside the template are already rewritten when it is
  // processed. If processing gives nothing, the tagged template stays in place.
  ast::Expr fold_expr(ast::Expr n) override {
    n = ast::Fold::fold_expr(std::move(n));
    ast::TaggedTpl* tagged = n.get_tagged_tpl();
    if (!tagged || !is_css_tag(*tagged->tag)) return n;
    std::optional<ast::Expr> out = process_css_template(*tagged->tag, *tagged->tpl);
    return out ? std::move(*out) : std::move(n);
  }

  // The hash a css template leaves goes to the binding its initialiser gives
  // a value: only a hash made inside this initialiser, and one per declarator.
  ast::VarDeclarator fold_var_declarator(ast::VarDeclarator n) override {
    n.name = fold_pat(std::move(n.name));
    // The enclosing declarator's hash is put aside and given back after the initialiser. Without
    // this, in `const a = f(() => { const b = css`...`; })` the hash meant for b would also be
    // given to a.
    std::optional<std::string> outer = std::exchange(last_css_hash_, std::nullopt);
    if (n.init) **n.init = fold_expr(std::move(**n.init));
    std::optional<std::string> hash = std::exchange(last_css_hash_, std::move(outer));
    // A destructuring pattern offers no single binding to assign to, so its hash is dropped.
    if (const ast::BindingIdent* id = n.name.get_ident(); hash && id)
      pending_hashes_.push_back({key_of(id->id), std::move(*hash)});
    return n;
  }

  // Gives a css template that is exported directly a name, since `__hash` can only be set through
  // one. An expression that leaves no hash, `css.resolve` among them, is exported unchanged.
  ast::ExportDefaultExpr fold_export_default_expr(ast::ExportDefaultExpr n) override {
    std::optional<std::string> outer = std::exchange(last_css_hash_, std::nullopt);
    *n.expr = fold_expr(std::move(*n.expr));
    std::optional<std::string> hash = std::exchange(last_css_hash_, std::move(outer));
    if (!hash) return n;
    // Hygiene keeps the name apart from anything the author wrote.
    const IdKey key{Atom("_defaultExport"), SyntaxContext::empty().apply_mark(Mark::make()).value};
    pending_hashes_.push_back({key, std::move(*hash)});
    // fold_module_items takes both parts right after this item is folded: the value for the const
    // and the key for the hash. The export then refers to the const through the same key.
    pending_default_export_.emplace(key, std::move(*n.expr));
    *n.expr = b::expr_ident(key.first, {.ctxt = SyntaxContext(key.second)});
    return n;
  }

  ast::BlockStmt fold_block_stmt(ast::BlockStmt n) override {
    // A hash assignment goes after the statement that declared the binding,
    // in the block that holds it.
    std::vector<PendingHash> outer = std::exchange(pending_hashes_, {});
    // For `const s = css`a{}`;` the new list gets the folded declaration and then `s.__hash =
    // "..."`. Flushing after each statement, rather than once at the end, makes the hash available
    // to the statements that follow.
    ast::Vec<ast::Stmt> stmts;
    for (ast::Stmt& stmt : n.stmts) {
      stmts.push_back(fold_stmt(std::move(stmt)));
      place_hashes([&](ast::Stmt s) { stmts.push_back(std::move(s)); });
    }
    n.stmts = std::move(stmts);
    pending_hashes_ = std::move(outer);
    return n;
  }

  // The statements of a case are a list of their own: a binding declared
  // there is out of scope after the switch.
  ast::SwitchCase fold_switch_case(ast::SwitchCase n) override {
    if (n.test) **n.test = fold_expr(std::move(**n.test));
    // The list is swapped after the test is folded, so it collects hashes from the case's own
    // statements and no others.
    std::vector<PendingHash> outer = std::exchange(pending_hashes_, {});
    ast::Vec<ast::Stmt> stmts;
    for (ast::Stmt& stmt : n.cons) {
      stmts.push_back(fold_stmt(std::move(stmt)));
      place_hashes([&](ast::Stmt s) { stmts.push_back(std::move(s)); });
    }
    n.cons = std::move(stmts);
    pending_hashes_ = std::move(outer);
    return n;
  }

  // A binding of a for head is out of scope after the loop, where the
  // assignment would go: it gets none.
  ast::ForStmt fold_for_stmt(ast::ForStmt n) override {
    const size_t before = pending_hashes_.size();
    if (n.init) *n.init = fold_var_decl_or_expr(std::move(*n.init));
    // Cuts off what the head added and keeps the hashes that were already waiting for the
    // enclosing list.
    pending_hashes_.resize(before);
    if (n.test) **n.test = fold_expr(std::move(**n.test));
    if (n.update) **n.update = fold_expr(std::move(**n.update));
    *n.body = fold_stmt(std::move(*n.body));
    return n;
  }

  // A shorthand pattern property is left as written, its default value too.
  ast::AssignPatProp fold_assign_pat_prop(ast::AssignPatProp n) override { return n; }

  // Collects the function's bindings before folding its body, because receives_class looks names
  // up in that set while the body is folded. The set replaces the outer one instead of extending
  // it, and the outer one comes back at the end. The depth tells make_template_style that it is
  // inside a function.
  ast::Function fold_function(ast::Function n) override {
    ++function_depth_;
    absl::flat_hash_set<IdKey> outer = std::move(scope_bindings_);
    // A moved-from set has an unspecified content, so it is cleared before it is filled again.
    scope_bindings_.clear();
    BindingCollector collector(scope_bindings_);
    collector.visit_function(n);
    n.params = fold_params(std::move(n.params));
    if (n.body) n.body = fold_block_stmt(std::move(*n.body));
    scope_bindings_ = std::move(outer);
    --function_depth_;
    return n;
  }

  // Works as fold_function does, but an arrow's body may be a bare expression, so parameters and
  // body are collected and folded separately.
  ast::ArrowExpr fold_arrow_expr(ast::ArrowExpr n) override {
    ++function_depth_;
    absl::flat_hash_set<IdKey> outer = std::move(scope_bindings_);
    scope_bindings_.clear();
    BindingCollector collector(scope_bindings_);
    for (const ast::Pat& p : n.params) collector.visit_pat(p);
    collector.visit_block_stmt_or_expr(*n.body);
    n.params = fold_pats(std::move(n.params));
    n.body = ast::Box<ast::BlockStmtOrExpr>::make(fold_block_stmt_or_expr(std::move(*n.body)));
    scope_bindings_ = std::move(outer);
    --function_depth_;
    return n;
  }

  // Handles four cases. A plain element inside a scope is folded as nested; outside one, it first
  // looks for styles among its direct children. A style element is an error when nested, and
  // otherwise is replaced, opening a scope of its own if it has no parent scope.
  ast::JSXElement fold_jsx_element(ast::JSXElement n) override {
    if (!is_style_element(n)) {
      if (has_styled_jsx_) {
        in_nested_element_ = true;
        n = ast::Fold::fold_jsx_element(std::move(n));
        in_nested_element_ = false;
        return n;
      }
      // Collecting must come before folding, because the element's own opening tag already needs
      // the class name. When no style is found this still returns true, the scope stays closed,
      // and a deeper element can open one: in `<div><p><style jsx>` it is p that does.
      if (!collect_scope_styles(nullptr, n.children)) return n;
      n = ast::Fold::fold_jsx_element(std::move(n));
      close_scope();
      return n;
    }
    if (in_nested_element_) {
      report_nested_style(n.span);
      return n;
    }
    // True for a style element that is the root of its JSX. The scope then consists of that one
    // style and is closed again here; otherwise the parent that opened it closes it.
    const bool opened = !has_styled_jsx_;
    if (opened && !collect_scope_styles(&n, n.children)) return n;
    ast::JSXElement out = replace_style_element(std::move(n));
    if (opened) close_scope();
    return out;
  }

  // Follows the plain element cases of fold_jsx_element. A fragment has no attributes, so the
  // class goes to the elements below it and not to the fragment.
  ast::JSXFragment fold_jsx_fragment(ast::JSXFragment n) override {
    if (has_styled_jsx_) {
      in_nested_element_ = true;
      n.children = fold_jsx_element_childs(std::move(n.children));
      in_nested_element_ = false;
      return n;
    }
    if (!collect_scope_styles(nullptr, n.children)) return n;
    n.children = fold_jsx_element_childs(std::move(n.children));
    close_scope();
    return n;
  }

  // Attributes are folded first, so JSX and templates inside their values are rewritten before
  // with_class_name copies a class expression.
  ast::JSXOpeningElement fold_jsx_opening_element(ast::JSXOpeningElement n) override {
    n = ast::Fold::fold_jsx_opening_element(std::move(n));
    if (!has_styled_jsx_ || !receives_class(n)) return n;
    return with_class_name(std::move(n));
  }

 private:
  // A hash on its way from the declarator that made it to the statement list that will write the
  // assignment.
  struct PendingHash {
    IdKey key;
    std::string hash;
  };

  // Restores the syntax context together with the name, so the identifier refers to the binding
  // the key was taken from.
  static ast::Ident ident_of(const IdKey& key) {
    return b::ident(key.first, {.ctxt = SyntaxContext(key.second)});
  }

  // <binding>.__hash = "<hash>";
  static ast::Stmt hash_assignment_stmt(const IdKey& key, std::string_view hash) {
    return b::stmt_expr(b::boxed(
        b::expr_assign(ast::AssignOp::Assign,
                       b::assign_target_simple(b::simple_assign_target_member(
                           b::boxed(b::expr_ident(key.first, {.ctxt = SyntaxContext(key.second)})),
                           b::member_prop_ident(Atom("__hash")))),
                       b::boxed(make_string_literal(hash)))));
  }

  // Emptying the list after writing ensures that a hash is assigned once, after the statement that
  // produced it.
  template <class Place>
  void place_hashes(Place&& place) {
    for (PendingHash& p : pending_hashes_) place(hash_assignment_stmt(p.key, p.hash));
    pending_hashes_.clear();
  }

  static bool is_css_import(const ast::ModuleItem& item) {
    const ast::ModuleDecl* decl = item.get_module_decl();
    const ast::ImportDecl* import = decl ? decl->get_import() : nullptr;
    return import && import->src->value == "styled-jsx/css";
  }

  bool is_css_import_name(const ast::Expr& e) const {
    const ast::Ident* id = e.get_ident();
    return id &&
           std::find(css_imports_.begin(), css_imports_.end(), key_of(*id)) != css_imports_.end();
  }

  // Accepts a bare imported name, as in `css`...``, and a member of one, as in `css.global`...``
  // or `css.resolve`...``.
  bool is_css_tag(const ast::Expr& tag) const {
    if (const ast::MemberExpr* m = tag.get_member()) return is_css_import_name(*m->obj);
    return is_css_import_name(tag);
  }

  // A css template as the expression of its processed CSS: `new String(css)`,
  // or for `resolve` an object of the style element and the class name.
  std::optional<ast::Expr> process_css_template(const ast::Expr& tag, const ast::Tpl& tpl) {
    // Empty outside a module, where the import could not be added; the caller then keeps the
    // template.
    if (!style_import_name_) return std::nullopt;
    InlineStyle style = make_template_style(tpl);
    // build_class_names takes a list, so the single style is wrapped in one. `block` below refers
    // into this list, which must therefore stay alive and unchanged.
    std::vector<StyleBlock> one;
    one.emplace_back(std::move(style));
    ClassNames names = build_class_names(one, *style_import_name_);
    const InlineStyle& block = std::get<InlineStyle>(one[0]);
    std::string_view tag_name = "not_styled_jsx_tag";
    if (const ast::MemberExpr* m = tag.get_member()) {
      if (const ast::IdentName* prop = m->prop.get_ident()) tag_name = prop->sym.str();
    } else if (const ast::Ident* id = tag.get_ident()) {
      tag_name = id->sym.str();
    }
    const bool resolve = tag_name == "resolve";
    // Left for the enclosing declarator or default export to pick up. The style's own hash goes
    // through hash_to_hex once more here. A `resolve` result is an object without `__hash`, so it
    // leaves none.
    if (!resolve) last_css_hash_ = hash_to_hex(block.hash);
    std::optional<std::string_view> cls;
    if (names.static_class) cls = *names.static_class;
    auto css = transform_css(block, tag_name == "global", cls);
    if (!css) return std::nullopt;
    if (resolve) {
      uses_css_resolve_ = true;
      std::optional<std::string_view> scope_class;
      // This is the class of the JSX scope around the template, if there is one, and not the class
      // just built for the template itself.
      if (static_class_name_) scope_class = *static_class_name_;
      ast::Vec<ast::PropOrSpread> props;
      props.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>::make(b::prop_key_value(
          b::prop_name_ident(Atom("styles")),
          b::boxed(b::expr_jsx_element(ast::Box<ast::JSXElement>::make(build_style_element(
              block, std::move(css).value(), *style_import_name_, scope_class))))))));
      props.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>::make(b::prop_key_value(
          b::prop_name_ident(Atom("className")), b::boxed(std::move(*names.expr))))));
      return b::expr_object({.props = std::move(props)});
    }
    ast::Vec<ast::ExprOrSpread> args;
    args.push_back(b::arg(b::boxed(std::move(css).value())));
    return b::expr_new(b::boxed(b::expr_ident(Atom("String"))), {.args = std::move(args)});
  }

  // Chooses the CSS back end. Browser targets are passed to the toolkit alone. An empty
  // post-processor is passed as null, so that the back end is not given an empty function to call.
  Result<ast::Expr, std::string> transform_css(const InlineStyle& style, bool is_global,
                                               std::optional<std::string_view> class_name) {
    const CssPostProcessor* post = css_post_processor_ ? &css_post_processor_ : nullptr;
    if (config_.use_outside_css_toolkit)
      return transform_css_with_toolkit(style, is_global, class_name, config_.browsers, post);
    return styled_jsx_transform_css(style, is_global, class_name, post);
  }

  // Lowercase names are host elements and get the class. An uppercase name is a component and gets
  // none, unless the current function binds it, as in `const Tag = "h1"; <Tag/>`. The import name
  // can be read here because a scope opens only after read_style_element has found it set.
  bool receives_class(const ast::JSXOpeningElement& n) const {
    const ast::Ident* name = n.name.get_ident();
    if (!name || name->sym == "style" || name->sym == *style_import_name_) return false;
    return !starts_uppercase(name->sym.str()) || scope_bindings_.contains(key_of(*name));
  }

  // Merges the scope's class with the class the element already has and writes one `className` as
  // the last attribute, where it wins over the spreads before it. For `<p {...a} className="x"
  // {...b}>` the value is the scope class + " " + (b && b.className != null && b.className ||
  // "x"); a is not consulted, since "x" overrides it.
  ast::JSXOpeningElement with_class_name(ast::JSXOpeningElement n) {
    std::optional<ast::Expr> class_value;
    std::optional<size_t> class_pos, spread_pos;
    std::vector<ast::Expr> spread_terms;
    // Runs from last to first because a later attribute wins in JSX. Spreads met on the way are
    // collected, and the first definite className ends the walk.
    for (size_t i = n.attrs.size(); i-- > 0;) {
      ast::JSXAttrOrSpread& a = n.attrs[i];
      if (ast::JSXAttr* attr = a.get_jsx_attr()) {
        const ast::IdentName* id = attr->name.get_ident();
        if (!id || id->sym != "className") continue;
        class_pos = i;
        if (attr->value) {
          if (ast::Lit* lit = attr->value->get_lit())
            class_value = b::expr_lit(ast::clone(*lit));
          else if (ast::JSXExprContainer* c = attr->value->get_jsx_expr_container())
            if (ast::Box<ast::Expr>* e = c->expr.get_expr()) class_value = ast::clone(**e);
        }
        // Attributes further left cannot affect the class any more.
        break;
      }
      ast::SpreadElement* spread = a.get_spread_element();
      if (!spread) continue;
      ast::Expr& e = *spread->expr;
      if (ast::ObjectLit* obj = e.get_object()) {
        bool found = false;
        for (ast::PropOrSpread& p : obj->props) {
          ast::Box<ast::Prop>* prop = p.get_prop();
          ast::KeyValueProp* kv = prop ? (*prop)->get_key_value() : nullptr;
          const ast::IdentName* key = kv ? kv->key.get_ident() : nullptr;
          if (!key || key->sym != "className") continue;
          class_value = ast::clone(*kv->value);
          found = true;
          // A spread with className as its only property would be left empty in effect, so it is
          // removed. With other properties it stays, and the className appended last overrides its
          // copy.
          if (obj->props.size() == 1) spread_pos = i;
        }
        if (found) break;
      } else if (e.get_ident() || e.get_member()) {
        // The object may be null or lack a className, so the term tests both before it yields the
        // class. The expression is cloned for each use, as a tree node has one owner.
        spread_terms.push_back(
            logical(ast::BinaryOp::LogicalAnd,
                    logical(ast::BinaryOp::LogicalAnd, ast::clone(e),
                            make_binary(ast::BinaryOp::NotEq,
                                        b::member_named(b::boxed(ast::clone(e)), "className"),
                                        b::expr_lit(b::lit_null()))),
                    b::member_named(b::boxed(ast::clone(e)), "className")));
      }
    }
    std::optional<ast::Expr> spread_expr;
    for (ast::Expr& t : spread_terms)
      spread_expr = spread_expr
                        ? logical(ast::BinaryOp::LogicalOr, std::move(*spread_expr), std::move(t))
                        : std::move(t);
    // A value that may be undefined or null gets `|| ""`, since joining it to a string would
    // otherwise print the word "undefined". String literals and templates are strings already.
    if (class_value) {
      const ast::Lit* lit = class_value->get_lit();
      if (!(lit && lit->get_str()) && !class_value->get_tpl())
        class_value =
            logical(ast::BinaryOp::LogicalOr, std::move(*class_value), b::expr_lit(b::lit_str("")));
    }
    std::optional<ast::Expr> existing;
    // The terms were gathered from last to first, so in the `||` chain the rightmost spread wins.
    // The definite class comes last, and without one an empty string stops `false` from ending up
    // in the result.
    if (spread_expr)
      existing = logical(ast::BinaryOp::LogicalOr, std::move(*spread_expr),
                         class_value ? std::move(*class_value) : b::expr_lit(b::lit_str("")));
    else if (class_value)
      existing = std::move(class_value);
    std::optional<ast::Expr> value;
    if (class_name_expr_ && existing)
      value = make_binary(
          ast::BinaryOp::Add,
          make_binary(ast::BinaryOp::Add, ast::clone(*class_name_expr_), make_string_literal(" ")),
          std::move(*existing));
    else if (class_name_expr_)
      value = ast::clone(*class_name_expr_);
    else if (existing)
      value = std::move(existing);

    ast::Vec<ast::JSXAttrOrSpread> attrs;
    // Comparing an index with an empty optional gives unequal, so an unset position drops nothing.
    for (size_t i = 0; i < n.attrs.size(); ++i)
      if (i != class_pos && i != spread_pos) attrs.push_back(std::move(n.attrs[i]));
    if (value)
      attrs.push_back(
          b::jsx_attr_or_spread_jsx_attr(b::jsx_attr_name_ident("className"),
                                         {.value = b::jsx_attr_value_jsx_expr_container(
                                              b::jsx_expr_expr(b::boxed(std::move(*value))))}));
    n.attrs = std::move(attrs);
    return n;
  }

  // Leaves file_has_styled_jsx_ set, because the import is decided at the end of the module.
  void close_scope() {
    has_styled_jsx_ = false;
    static_class_name_.reset();
    class_name_expr_.reset();
    styles_.clear();
  }

  // Reads either the given style element or the styles among the direct children, then builds one
  // class for them together. Returns false only when a style was reported as faulty; finding none
  // is a success that opens no scope. Styles gather in a local list, so a failure leaves the
  // members for styles and class untouched.
  bool collect_scope_styles(ast::JSXElement* element, ast::Vec<ast::JSXElementChild>& children) {
    std::vector<StyleBlock> local;
    if (element && is_style_element(*element)) {
      if (!read_style_element(local, *element)) return fail_collect();
    } else {
      for (ast::JSXElementChild& child : children) {
        ast::Box<ast::JSXElement>* el = child.get_jsx_element();
        if (el && is_style_element(**el) && !read_style_element(local, **el)) return fail_collect();
      }
    }
    if (has_styled_jsx_) {
      ClassNames names = build_class_names(local, *style_import_name_);
      styles_ = std::move(local);
      static_class_name_ = std::move(names.static_class);
      class_name_expr_ = std::move(names.expr);
    }
    return true;
  }

  // The rest of the file is folded as if the failed scope had not been met.
  bool fail_collect() {
    // read_style_element sets the flag before it checks the children, so a failure has to take it
    // back.
    has_styled_jsx_ = false;
    return false;
  }

  // Checks one style element and puts its style at the front of the list. This reverses the order,
  // so replace_style_element can take styles off the back in source order. False means the problem
  // has been reported.
  bool read_style_element(std::vector<StyleBlock>& list, ast::JSXElement& el) {
    if (!style_import_name_) {
      // A script cannot import the component that would replace the element.
      report(el.span,
             "A styled-jsx style element needs a module: a script cannot import `_JSXStyle` "
             "from \"styled-jsx/style\".");
      return false;
    }
    file_has_styled_jsx_ = true;
    has_styled_jsx_ = true;
    const std::string children_docs =
        ".\nRead more: " + std::string(kDocs) + "invalid-styled-jsx-children";
    size_t count = 0;
    ast::JSXElementChild* only = nullptr;
    // White space around the expression, such as line breaks and indentation, does not count as a
    // child.
    for (ast::JSXElementChild& c : el.children) {
      if (const ast::JSXText* t = c.get_jsx_text(); t && only_white_space(t->value.str())) continue;
      ++count;
      only = &c;
    }
    if (count != 1) {
      report(el.span, "Expected one child under JSX style tag, but got " + std::to_string(count) +
                          children_docs);
      return false;
    }
    ast::JSXExprContainer* container = only->get_jsx_expr_container();
    ast::Box<ast::Expr>* expr = container ? container->expr.get_expr() : nullptr;
    if (!expr) {
      report(el.span, "Expected a single child of type JSXExpressionContainer under JSX Style tag" +
                          children_docs);
      return false;
    }
    const bool is_global = has_attr(el.opening, "global");
    ast::Expr& e = **expr;
    const ast::Lit* lit = e.get_lit();
    if (const ast::Str* s = lit ? lit->get_str() : nullptr) {
      // A string uses its cooked value, where a template uses raw text. Whether the style is
      // global is not stored for these two kinds; replace_style_element reads the attribute again.
      InlineStyle style;
      style.hash = hash_to_hex(s->value.str());
      style.css = std::string(s->value.str());
      style.css_span = s->span;
      list.insert(list.begin(), std::move(style));
    } else if (const ast::Tpl* tpl = e.get_tpl()) {
      list.insert(list.begin(), make_template_style(*tpl));
    } else if (const ast::Ident* id = e.get_ident()) {
      // The CSS is not known here, so the style is identified at run time by the `__hash` property
      // of the value, as in `styles.__hash`.
      list.insert(
          list.begin(),
          ReferencedStyle{
              b::member_named(
                  b::boxed(b::expr_ident(id->sym, {.span = id->span, .ctxt = id->ctxt})), "__hash"),
              *id, is_global});
    } else {
      report(el.span,
             "Expected a template literal, string or identifier inside the "
             "JSXExpressionContainer" +
                 children_docs);
      return false;
    }
    return true;
  }

  // Expressions stand in the CSS as placeholders; one that follows ";" or "{"
  // and is not followed by ":" stands for whole declarations.
  InlineStyle make_template_style(const ast::Tpl& tpl) {
    InlineStyle style;
    style.css_span = tpl.span;
    // Without expressions the raw text is the whole CSS and serves as input for the hash.
    if (tpl.exprs.empty()) {
      style.hash = hash_to_hex(tpl.quasis[0].raw.str());
      style.css = std::string(tpl.quasis[0].raw.str());
      return style;
    }
    const ast::Expr e(ast::clone(tpl));
    style.hash = hash_expr_ignoring_spans(e);
    // For `a{${x};color:${c}}` the pieces are "a{", ";color:" and "}". The first ends in "{" and
    // the next does not start with ":", so x is a declaration; the second ends in ":", so c is a
    // value. The CSS becomes `a{--styled-jsx-placeholder-0__:
    // 0;color:--styled-jsx-placeholder-1__}` and the slots are true, false, false.
    for (size_t i = 0; i < tpl.quasis.size(); ++i) {
      std::string_view raw = tpl.quasis[i].raw.str();
      style.css.append(raw);
      if (i + 1 == tpl.quasis.size()) {
        // The last piece has no expression after it but still gets a slot, so there is one slot
        // per piece and one more than there are expressions.
        style.declaration_slots.push_back(false);
        break;
      }
      std::string_view here = trim_white_space(raw);
      std::string_view next = trim_white_space(tpl.quasis[i + 1].raw.str());
      const bool declaration = !here.empty() && (here.back() == ';' || here.back() == '{') &&
                               (next.empty() || next.front() != ':');
      // The number in the name is the index of the expression. The added `: 0` makes a placeholder
      // for whole declarations parse as a declaration itself.
      style.css += "--styled-jsx-placeholder-" + std::to_string(i) + (declaration ? "__: 0" : "__");
      style.declaration_slots.push_back(declaration);
    }
    for (const ast::Box<ast::Expr>& x : tpl.exprs) style.expressions.push_back(ast::clone(x));
    // A script has no evaluator: there every template in a function counts as
    // dynamic.
    if (function_depth_ != 0) {
      std::optional<minifier::EvalResult> value;
      if (evaluator_) value = evaluator_->eval(e);
      // A template whose value cannot be worked out ahead of time, for instance because it uses a
      // parameter, is dynamic.
      style.is_dynamic = !value || value->is_undefined();
    }
    return style;
  }

  // Takes the next collected style and builds the component element for it. This relies on the
  // scope's style elements being folded in the order in which they were collected.
  ast::JSXElement replace_style_element(ast::JSXElement n) {
    // The collected styles have already been handed out, so this element is not one of them.
    if (styles_.empty()) {
      report_nested_style(n.span);
      return n;
    }
    StyleBlock block = std::move(styles_.back());
    styles_.pop_back();
    const Atom name(*style_import_name_);
    // Gives `<_JSXStyle id={styles.__hash}>{styles}</_JSXStyle>`. The original span and context
    // are kept, so the name still refers to the author's binding.
    if (ReferencedStyle* r = std::get_if<ReferencedStyle>(&block)) {
      ast::Vec<ast::JSXAttrOrSpread> attrs;
      attrs.push_back(b::jsx_attr_or_spread_jsx_attr(
          b::jsx_attr_name_ident("id"),
          {.value = b::jsx_attr_value_jsx_expr_container(
               b::jsx_expr_expr(b::boxed(ast::clone(r->hash_expr))))}));
      ast::Vec<ast::JSXElementChild> children;
      children.push_back(b::jsx_element_child_jsx_expr_container(b::jsx_expr_expr(
          b::boxed(b::expr_ident(r->name.sym, {.span = r->name.span, .ctxt = r->name.ctxt})))));
      return b::jsx_element(
          b::jsx_opening_element(b::jsx_element_name_ident(name), {.attrs = std::move(attrs)}),
          {.children = std::move(children),
           .closing = b::jsx_closing_element(b::jsx_element_name_ident(name))});
    }
    const InlineStyle& style = std::get<InlineStyle>(block);
    std::optional<std::string_view> cls;
    if (static_class_name_) cls = *static_class_name_;
    auto css = transform_css(style, has_attr(n.opening, "global"), cls);
    // When the CSS cannot be transformed the element stays as written.
    if (!css) return n;
    return build_style_element(style, std::move(css).value(), *style_import_name_, cls);
  }

  std::optional<std::string> file_name_;
  StyledJsxConfig config_;
  CssPostProcessor css_post_processor_;
  std::optional<minifier::Evaluator> evaluator_;
  std::vector<IdKey> css_imports_;
  // Hash of the latest css template, saved and restored around initialisers and default exports.
  std::optional<std::string> last_css_hash_;
  // Hashes waiting for the innermost statement list being folded.
  std::vector<PendingHash> pending_hashes_;
  std::optional<std::pair<IdKey, ast::Expr>> pending_default_export_;
  bool uses_css_resolve_ = false;
  // Styles of the open scope in reverse source order; the next one to use is at the back.
  std::vector<StyleBlock> styles_;
  // Set by collect_scope_styles and cleared by close_scope, together with the class expression
  // below.
  std::optional<std::string> static_class_name_;
  std::optional<ast::Expr> class_name_expr_;
  std::optional<std::string> style_import_name_;
  // Bindings of the innermost function being folded, empty at module level.
  absl::flat_hash_set<IdKey> scope_bindings_;
  uint32_t function_depth_ = 0;
  // Stays set once a style element has been read in a module, whereas has_styled_jsx_ below is
  // true only while a scope is open.
  bool file_has_styled_jsx_ = false;
  bool has_styled_jsx_ = false;
  bool in_nested_element_ = false;
  // Depth of nested item lists; the import is added when it returns to 0.
  uint32_t item_lists_ = 0;
};

}  // namespace

// Takes ownership of the arguments. Without a file name the `.ts` check for `css.resolve` is
// skipped.
std::unique_ptr<ast::Fold> styled_jsx_new(std::optional<std::string> file_name,
                                          StyledJsxConfig config,
                                          CssPostProcessor css_post_processor) {
  return std::make_unique<StyledJsxTransformer>(std::move(file_name), std::move(config),
                                                std::move(css_post_processor));
}

}  // namespace quarn::styled_jsx
