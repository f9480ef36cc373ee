/*
 * Replaces loader functions that hold one import() call with an object of methods for loading that
 * chunk. A loader is found in one of three ways: as the first argument of loadable() or
 * loadable.lib(), as a function expression or arrow behind a #__LOADABLE__ comment, or as an
 * object method behind such a comment. Each way runs LoadableImportFinder and hands a copy of the
 * import call to build_loadable_object, which derives the chunk name, rewrites the
 * webpackChunkName comment and assembles the object. The first failure sets failed_, after which
 * the visitors leave the rest of the tree alone.
 */
#include <algorithm>
#include <optional>

#include "quarn/common/handler.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/plugins/loadable_components.h"

namespace quarn::plugins {
namespace {

namespace b = ast::build;

constexpr std::string_view kMultipleImports =
    "loadable: multiple import calls inside `loadable()` function are not supported.";

// Finds the one import() call of a loader; a second one is refused.
class LoadableImportFinder final : public ast::Visit {
 public:
  const ast::CallExpr* import_call = nullptr;
  bool multiple = false;

  void visit_call_expr(const ast::CallExpr& n) override {
    if (n.callee.is_import()) {
      // The first call stays in import_call and a later one only raises the flag. The return below
      // keeps the search out of an import's own arguments, so an import nested there is not
      // counted.
      if (import_call) multiple = true;
      if (!import_call) import_call = &n;
      return;
    }
    ast::Visit::visit_call_expr(n);
  }
};

const ast::Expr* get_import_arg(const ast::CallExpr& call) {
  return call.args.empty() ? nullptr : &*call.args[0].expr;
}

// The parameters are cloned because the loader is still needed whole for importAsync, and both
// chunkName and resolve want their own list. An arrow holds bare patterns, which are wrapped to
// match a function's parameters.
ast::Vec<ast::Param> get_func_params(const ast::Expr& e) {
  ast::Vec<ast::Param> out;
  if (const ast::FnExpr* f = e.get_fn()) {
    for (const ast::Param& p : f->function->params) out.push_back(ast::clone(p));
  } else if (const ast::ArrowExpr* a = e.get_arrow()) {
    for (const ast::Pat& p : a->params) out.push_back(b::param(ast::clone(p)));
  }
  return out;
}

ast::Expr id(const char* name) {
  return b::expr_ident(Atom(name));
}
ast::Expr member(ast::Expr obj, const char* name) {
  return b::expr_member(std::move(obj), b::member_prop_ident(Atom(name)));
}
ast::Expr index(ast::Expr obj, ast::Expr key) {
  return b::expr_member(std::move(obj), b::member_prop_computed(std::move(key)));
}
// The arguments come as pointers because the elements of an initializer_list are const and could
// not be moved out. The expressions pointed to are left moved-from.
ast::Expr call(ast::Expr callee, std::initializer_list<ast::Expr*> args) {
  ast::Vec<ast::ExprOrSpread> list;
  for (ast::Expr* a : args) list.push_back(b::expr_or_spread(std::move(*a)));
  return b::expr_call(b::callee_expr(std::move(callee)), {.args = std::move(list)});
}
ast::Expr call1(ast::Expr callee, ast::Expr arg) {
  return call(std::move(callee), {&arg});
}
// `raw` is the spelling in the source with its quotes, `value` the string without them.
ast::Expr str_raw(const char* value, const char* raw) {
  return b::expr_lit(b::lit_str(Atom(value), {.raw = Atom(raw)}));
}
ast::Expr boolean(bool v) {
  return b::expr_lit(b::lit_bool({.value = v}));
}
ast::Stmt ret(ast::Expr e) {
  return b::stmt_return({.arg = std::move(e)});
}
ast::Stmt block(std::initializer_list<ast::Stmt*> stmts) {
  ast::Vec<ast::Stmt> list;
  for (ast::Stmt* s : stmts) list.push_back(std::move(*s));
  return b::stmt_block({.stmts = std::move(list)});
}
ast::Stmt if_then(ast::Expr test, ast::Stmt then) {
  ast::Stmt body = block({&then});
  return b::stmt_if(std::move(test), std::move(body));
}
ast::Stmt const_decl(const char* name, ast::Expr init) {
  ast::Vec<ast::VarDeclarator> decls;
  decls.push_back(b::var_declarator(b::pat_ident(b::ident(Atom(name))), {.init = std::move(init)}));
  return b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>::make(
      b::var_decl(ast::VarDeclKind::Const, {.decls = std::move(decls)}))));
}
// this.resolve(props)
ast::Expr resolve_props() {
  return call1(member(b::expr_this(), "resolve"), id("props"));
}
// this.resolved[key]
ast::Expr resolved_key() {
  return index(member(b::expr_this(), "resolved"), id("key"));
}
// `target` must be a member expression, since it is taken apart into object and property to form
// the assignment target.
ast::Expr assign(ast::Expr target, ast::Expr value) {
  ast::MemberExpr m = std::move(target.as_member());
  return b::expr_assign(
      ast::AssignOp::Assign,
      b::assign_target_simple(b::simple_assign_target_member(std::move(m.obj), std::move(m.prop))),
      std::move(value));
}
// Builds `typeof name !== 'undefined'`. Reading an undeclared global directly would throw in the
// generated code, while typeof does not.
ast::Expr typeof_defined(const char* name) {
  return b::expr_bin(ast::BinaryOp::NotEqEq, b::expr_unary(ast::UnaryOp::TypeOf, id(name)),
                     str_raw("undefined", "'undefined'"));
}

ast::Vec<ast::Param> props_param() {
  ast::Vec<ast::Param> out;
  out.push_back(b::param(b::pat_ident(b::ident(Atom("props")))));
  return out;
}

ast::PropOrSpread method(const char* key, ast::Vec<ast::Param> params, ast::Vec<ast::Stmt> body) {
  ast::Box<ast::Function> f = ast::Box<ast::Function>::make(b::function(
      {.params = std::move(params), .body = b::block_stmt({.stmts = std::move(body)})}));
  return b::prop_or_spread_prop(b::prop_method(b::prop_name_ident(Atom(key)), std::move(f)));
}
ast::PropOrSpread key_value(const char* key, ast::Expr value) {
  return b::prop_or_spread_prop(b::prop_key_value(b::prop_name_ident(Atom(key)), std::move(value)));
}
template <class... S>
ast::Vec<ast::Stmt> stmts(S... s) {
  ast::Vec<ast::Stmt> out;
  (out.push_back(std::move(s)), ...);
  return out;
}

// Builds `e.replace(/.../g, "-")`, which cleans at run time the parts of a name that are unknown
// here. Without the g flag only the first run of refused characters would be replaced.
ast::Expr sanitize_chunk_name_expr(ast::Expr e) {
  // Nothing parenthesises these nodes later: a sum as the object of the
  // call's member needs its own parentheses to be read as one.
  if (!e.is_ident() && !e.is_member() && !e.is_call() && !e.is_tpl() && !e.is_lit() &&
      !e.is_paren())
    e = b::expr_paren(std::move(e));
  ast::Expr re =
      b::expr_lit(b::lit_regex(Atom("[^a-zA-Z0-9_!\xc2\xa7$()=\\\\-^\xc2\xb0]+"), Atom("g")));
  ast::Expr dash = b::expr_lit(b::lit_str(Atom("-")));
  return call(member(std::move(e), "replace"), {&re, &dash});
}

// Chunk-name expressions made of copies print before the import argument:
// without positions they cannot pull its comment in front of themselves.
class DropSpans final : public ast::VisitMut {
 public:
  void visit_mut_span(Span& s) override { s = Span(); }
};

std::string_view trim(std::string_view s) {
  // ASCII white space and the common wide blanks are enough for comment pieces.
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A key that is already present keeps its place and takes the new value, so the last of two
// duplicates wins and the order of the comment's entries is stable.
void set_value(CommentValues& values, std::string key, std::string value) {
  for (auto& [k, v] : values) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  values.emplace_back(std::move(key), std::move(value));
}

// The result points into `values` and is valid only while that list is not changed.
const std::string* find_value(const CommentValues& values, std::string_view key) {
  for (const auto& [k, v] : values)
    if (k == key) return &v;
  return nullptr;
}

}  // namespace

// Only the first message is reported. The flag is never cleared here, and callers test it after
// each step that may fail.
void LoadableComponentsVisitor::fail(std::string_view message) {
  if (failed_) return;
  failed_ = true;
  if (HANDLER.is_set()) HANDLER.get().err(message);
}

// Looks before it takes, so a position without a marker keeps its comments untouched. Otherwise
// all comments are taken, the markers dropped and the others put back. The marker is used up by
// this, so a second call for the same position returns false.
bool LoadableComponentsVisitor::take_loadable_marker(BytePos pos) {
  std::optional<CommentList> list = comments_.get_leading_comments(pos);
  auto marker = [](const Comment& c) {
    return c.text.str().find("#__LOADABLE__") != std::string_view::npos;
  };
  if (!list || std::none_of(list->begin(), list->end(), marker)) return false;
  CommentList taken = comments_.take_leading_comments(pos).value_or(CommentList{});
  std::erase_if(taken, marker);
  comments_.add_leading_comments(pos, std::move(taken));
  return true;
}

// Both arguments are only read; what the object needs from them is cloned. On failure the result
// is an empty expression, so callers must test failed_ before they use it.
ast::Expr LoadableComponentsVisitor::build_loadable_object(const ast::CallExpr& import_call,
                                                           const ast::Expr& loader) {
  const ast::Expr* arg = get_import_arg(import_call);
  if (!arg) {
    fail("loadable: an import() call without an argument is not supported.");
    return {};
  }
  const ast::Tpl* tpl = arg->get_tpl();
  // A template without expressions, such as `./a`, is a constant path and is handled like one.
  bool computed = tpl && !tpl->exprs.empty();
  BytePos pos = ast::span_of(*arg).lo;
  auto has_chunk_key = [](const Comment& c) {
    return c.text.str().find("webpackChunkName") != std::string_view::npos;
  };

  // Unset means that no comment mentions webpackChunkName; an empty list means that one does but
  // no pair could be read from it. The two cases are treated differently below.
  std::optional<CommentValues> values;
  if (comments_.has_leading_comments(pos)) {
    CommentList list = comments_.get_leading_comments(pos).value_or(CommentList{});
    auto it = std::find_if(list.begin(), list.end(), has_chunk_key);
    if (it != list.end()) {
      values.emplace();
      std::string_view text = it->text.str();
      size_t start = 0;
      // Splits at commas, then each piece at colons. `webpackChunkName: "a", webpackPrefetch:
      // true` gives the pairs webpackChunkName/a and webpackPrefetch/true.
      while (true) {
        size_t comma = text.find(',', start);
        std::string_view piece =
            trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        std::vector<std::string_view> parts;
        size_t from = 0;
        while (true) {
          size_t colon = piece.find(':', from);
          parts.push_back(
              trim(piece.substr(from, colon == std::string_view::npos ? colon : colon - from)));
          if (colon == std::string_view::npos) break;
          from = colon + 1;
        }
        // A piece counts only with exactly one colon: `a: b: c` yields three parts and is skipped,
        // as is a piece with no colon at all.
        if (parts.size() == 2) {
          std::string_view v = parts[1];
          while (!v.empty() && v.front() == '"') v.remove_prefix(1);
          while (!v.empty() && v.back() == '"') v.remove_suffix(1);
          set_value(*values, std::string(parts[0]), std::string(v));
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
    }
  }
  // Points into *values. The code below changes only a copy of that list, so the pointer stays
  // good to the end.
  const std::string* comment_name = values ? find_value(*values, "webpackChunkName") : nullptr;

  // Removes every comment that mentions webpackChunkName before adding the new one, so that a
  // single one remains at the argument. Other comments there are kept.
  auto write_comment = [&](const CommentValues& v) {
    if (std::optional<CommentList> list = comments_.get_leading_comments(pos);
        list && std::any_of(list->begin(), list->end(), has_chunk_key)) {
      CommentList taken = comments_.take_leading_comments(pos).value_or(CommentList{});
      std::erase_if(taken, has_chunk_key);
      comments_.add_leading_comments(pos, std::move(taken));
    }
    comments_.add_leading_comment(pos,
                                  Comment{CommentKind::Block, Span(), Atom(chunk_comment_text(v))});
  };

  ast::Expr chunk_name;
  // With a constant argument the name written in the comment wins over one derived from the path;
  // the comment is only put into its regular form.
  if (values && !computed) {
    write_comment(*values);
    // Reached when the word occurs without forming a pair, as in a comment that says just
    // webpackChunkName.
    if (!comment_name) {
      fail("loadable: the webpackChunkName comment names no chunk.");
      return {};
    }
    chunk_name = b::expr_lit(b::lit_str(Atom(*comment_name)));
  } else {
    // The fixed text before the placeholder: "locale-[request]" gives "locale-". A comment gets
    // this far only with a computed template, so a prefix implies that the template has at least
    // one expression.
    std::optional<std::string> prefix;
    if (comment_name) {
      size_t at = comment_name->find("[request]");
      if (at == std::string::npos) at = comment_name->find("[index]");
      if (at != std::string::npos) prefix = comment_name->substr(0, at);
    }
    std::string new_name;
    if (tpl && !prefix) {
      ast::Vec<ast::Box<ast::Expr>> exprs;
      for (const ast::Box<ast::Expr>& e : tpl->exprs) exprs.push_back(ast::clone(*e));
      ast::Vec<ast::TplElement> quasis;
      for (uint32_t i = 0; i < tpl->quasis.size(); ++i) {
        const ast::TplElement& q = tpl->quasis[i];
        auto rule = [&](std::string_view t) {
          // A lone piece is the whole path and is trimmed at both ends. Otherwise only the first
          // piece loses its left hyphen: `./locale/${x}.js` has the pieces "./locale/" and ".js",
          // which become "locale-" and "-js".
          return tpl->quasis.size() == 1 ? module_to_chunk(t) : replace_quasi(t, i == 0);
        };
        ast::TplElement part = ast::clone(q);
        // The chunk-name comment sits at the import argument's start: a part
        // that kept its position could print it inside the name.
        part.span = Span();
        if (q.cooked) part.cooked = Atom(rule(q.cooked->str()));
        part.raw = Atom(rule(q.raw.str()));
        quasis.push_back(std::move(part));
      }
      // The comment gets the first piece plus a placeholder, "locale-[request]" in the example,
      // while the expression below keeps all the pieces.
      new_name =
          quasis.empty() || !quasis[0].cooked ? std::string() : quasis[0].cooked->to_string();
      if (!tpl->exprs.empty()) new_name += "[request]";
      chunk_name = sanitize_chunk_name_expr(
          b::expr_tpl({.exprs = std::move(exprs), .quasis = std::move(quasis)}));
    } else if (tpl) {
      // The comment's prefix stands in for the template's fixed text, so only the expressions are
      // joined. With "x-[request]" and `./${a}/${b}` the name is "x-" + (a + b).replace(...).
      // exprs[0] exists because a prefix is found only for a computed template.
      ast::Expr sum = ast::clone(*tpl->exprs[0]);
      for (uint32_t i = 1; i < tpl->exprs.size(); ++i)
        sum = b::expr_bin(ast::BinaryOp::Add, std::move(sum), ast::clone(*tpl->exprs[i]));
      chunk_name = b::expr_bin(ast::BinaryOp::Add, b::expr_lit(b::lit_str(Atom(*prefix))),
                               sanitize_chunk_name_expr(std::move(sum)));
      // The author's name goes back into the comment as it was, placeholder included.
      new_name = *comment_name;
    } else if (const ast::Lit* lit = arg->get_lit(); lit && lit->get_str()) {
      new_name = module_to_chunk(lit->get_str()->value.str());
      chunk_name = b::expr_lit(b::lit_str(Atom(new_name)));
    } else {
      chunk_name = b::expr_lit(b::lit_str(Atom("")));
    }
    // Starts from the pairs already read, so other settings in the comment survive next to the new
    // name.
    CommentValues v = values.value_or(CommentValues{});
    set_value(v, "webpackChunkName", std::move(new_name));
    write_comment(v);
  }

  if (computed) {
    DropSpans drop;
    drop.visit_mut_expr(chunk_name);
  }
  ast::Vec<ast::PropOrSpread> props;
  props.push_back(key_value("resolved", b::expr_object()));
  // chunkName takes the loader's own parameters, because a computed name refers to them: for `p =>
  // import(`./${p.page}`)` the expression reads p.page.
  props.push_back(method("chunkName", get_func_params(loader), stmts(ret(std::move(chunk_name)))));
  {
    // Builds `!!(__webpack_modules__[key])`, which turns the module entry into a boolean.
    ast::Expr webpack_key = index(id("__webpack_modules__"), id("key"));
    ast::Expr not_not =
        b::expr_unary(ast::UnaryOp::Bang,
                      b::expr_unary(ast::UnaryOp::Bang, b::expr_paren(std::move(webpack_key))));
    // isReady answers false until requireAsync has marked the key as resolved. After that the
    // answer depends on the module table, or is false where no such table is defined.
    props.push_back(
        method("isReady", props_param(),
               stmts(const_decl("key", resolve_props()),
                     if_then(b::expr_bin(ast::BinaryOp::NotEqEq, resolved_key(), boolean(true)),
                             ret(boolean(false))),
                     if_then(typeof_defined("__webpack_modules__"), ret(std::move(not_not))),
                     ret(boolean(false)))));
  }
  // The loader itself lives on here with its import() call; the other methods reach it through
  // this.importAsync.
  props.push_back(key_value("importAsync", ast::clone(loader)));
  {
    ast::Vec<ast::Pat> params;
    params.push_back(b::pat_ident(b::ident(Atom("resolved"))));
    // Passes the loaded module on after setting its flag. This must be an arrow: `this` and `key`
    // then come from the surrounding requireAsync, where a plain function would have its own
    // `this`.
    ast::Vec<ast::Stmt> body =
        stmts(b::stmt_expr(assign(resolved_key(), boolean(true))), ret(id("resolved")));
    ast::Expr then_fn = b::expr_arrow(b::block_stmt_or_expr_block_stmt({.stmts = std::move(body)}),
                                      {.params = std::move(params)});
    ast::Expr chain =
        call1(member(call1(member(b::expr_this(), "importAsync"), id("props")), "then"),
              std::move(then_fn));
    // The flag goes to false before the import starts and to true only when its promise is
    // fulfilled, so a rejected load leaves isReady at false.
    props.push_back(
        method("requireAsync", props_param(),
               stmts(const_decl("key", resolve_props()),
                     b::stmt_expr(assign(resolved_key(), boolean(false))), ret(std::move(chain)))));
  }
  // Uses the bundler's own require where it is defined and otherwise the module system's. Inside
  // eval the name is just a string, which a static scan for require calls does not follow.
  props.push_back(method(
      "requireSync", props_param(),
      stmts(
          const_decl("id", resolve_props()),
          if_then(typeof_defined("__webpack_require__"),
                  ret(call1(id("__webpack_require__"), id("id")))),
          ret(call1(call1(id("eval"), str_raw("module.require", "'module.require'")), id("id"))))));
  // Takes the loader's parameters for the same reason as chunkName: the import argument is copied
  // into both branches and may refer to them.
  props.push_back(
      method("resolve", get_func_params(loader),
             stmts(if_then(member(id("require"), "resolveWeak"),
                           ret(call1(member(id("require"), "resolveWeak"), ast::clone(*arg)))),
                   ret(call1(call1(id("eval"), str_raw("require.resolve", "'require.resolve'")),
                             ast::clone(*arg))))));
  return b::expr_object({.props = std::move(props)});
}

void LoadableComponentsVisitor::visit_mut_expr(ast::Expr& e) {
  if (failed_) return;
  // A marker right after the brace of an object is kept as a comment behind
  // the brace: it belongs in front of the first member, a method.
  if (const ast::ObjectLit* o = e.get_object(); o && !o->props.empty()) {
    const ast::Box<ast::Prop>* first = o->props[0].get_prop();
    const ast::MethodProp* m = first ? (*first)->get_method() : nullptr;
    // The position just behind the one-byte brace: an object that starts at 10 has these comments
    // filed under 11.
    BytePos brace(o->span.lo.value + 1);
    if (m && comments_.has_trailing_comments(brace)) {
      CommentList after = comments_.take_trailing_comments(brace).value_or(CommentList{});
      CommentList markers;
      std::erase_if(after, [&](const Comment& c) {
        if (c.text.str().find("#__LOADABLE__") == std::string_view::npos) return false;
        markers.push_back(c);
        return true;
      });
      // Comments that are not markers go back behind the brace; the markers move to the start of
      // the method's function, where visit_mut_prop looks for them.
      comments_.add_trailing_comments(brace, std::move(after));
      if (!markers.empty())
        comments_.add_leading_comments(m->function->span.lo, std::move(markers));
    }
  }
  // Children come first, so markers and loadable() calls nested inside are already replaced when
  // this node is examined. Any of them may fail, hence the second test of the flag.
  ast::VisitMut::visit_mut_expr(e);
  if (failed_) return;
  if (ast::CallExpr* c = e.get_call()) {
    // An import() callee is not an expression and ends the work here.
    const ast::Box<ast::Expr>* callee = c->callee.get_expr();
    if (!callee) return;
    const ast::Ident* i = (*callee)->get_ident();
    const ast::MemberExpr* m = (*callee)->get_member();
    // The match is by name alone, `loadable` or `loadable.lib`, whatever the name is bound to.
    bool loadable = i && i->sym == "loadable";
    if (m) {
      const ast::Ident* obj = m->obj->get_ident();
      const ast::IdentName* prop = m->prop.get_ident();
      loadable = obj && obj->sym == "loadable" && prop && prop->sym == "lib";
    }
    if (!loadable) return;
    LoadableImportFinder finder;
    // Searches the whole call, not just the loader, so an import() in a later argument also counts
    // towards the limit of one.
    finder.visit_call_expr(*c);
    if (finder.multiple) return fail(kMultipleImports);
    if (!finder.import_call || c->args.empty()) return;
    const ast::Expr* first = &*c->args[0].expr;
    while (const ast::ParenExpr* p = first->get_paren()) first = &*p->expr;
    // Only a function can be a loader. One that carried its own marker was already turned into an
    // object during the visit of the children, and so stops here instead of being wrapped again.
    if (!first->is_fn() && !first->is_arrow()) return;
    ast::CallExpr import_call = ast::clone(*finder.import_call);
    ast::Expr object = build_loadable_object(import_call, *c->args[0].expr);
    if (failed_) return;
    // Only the loader is exchanged; further arguments, such as options, stay in place.
    c->args[0] = b::expr_or_spread(std::move(object));
    return;
  }
  BytePos pos;
  if (const ast::FnExpr* f = e.get_fn())
    pos = f->function->span.lo;
  else if (const ast::ArrowExpr* a = e.get_arrow())
    pos = a->span.lo;
  else
    return;
  // The marker is removed even when the function turns out to hold no import() and is left as it
  // is.
  if (!take_loadable_marker(pos)) return;
  LoadableImportFinder finder;
  finder.visit_expr(e);
  if (finder.multiple) return fail(kMultipleImports);
  if (!finder.import_call) return;
  ast::CallExpr import_call = ast::clone(*finder.import_call);
  ast::Expr object = build_loadable_object(import_call, e);
  if (failed_) return;
  e = std::move(object);
}

void LoadableComponentsVisitor::visit_mut_prop(ast::Prop& p) {
  if (failed_) return;
  ast::VisitMut::visit_mut_prop(p);
  if (failed_) return;
  ast::MethodProp* m = p.get_method();
  // The marker stands in front of the method's key, where its function starts.
  if (!m) return;
  BytePos key_lo = ast::span_of(m->key).lo;
  // The second position is tried only if the first has no marker and the two differ.
  if (!take_loadable_marker(m->function->span.lo) &&
      (key_lo == m->function->span.lo || !take_loadable_marker(key_lo)))
    return;
  LoadableImportFinder finder;
  // An import() in a computed key counts too, so one in the key and one in the body are refused
  // together.
  if (const ast::ComputedPropName* key = m->key.get_computed()) finder.visit_expr(*key->expr);
  finder.visit_function(*m->function);
  if (finder.multiple) return fail(kMultipleImports);
  if (!finder.import_call) return;
  ast::CallExpr import_call = ast::clone(*finder.import_call);
  // Wrapping the method's function as an expression lets the same builder serve it. `load() {
  // return import("./a"); }` ends up as the property `load` with the object as its value.
  ast::Expr fn = b::expr_fn(std::move(m->function));
  ast::Expr object = build_loadable_object(import_call, fn);
  if (failed_) return;
  p = b::prop_key_value(std::move(m->key), std::move(object));
}

}  // namespace quarn::plugins
