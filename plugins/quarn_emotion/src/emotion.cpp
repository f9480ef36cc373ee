/*
 * Folds the syntax tree of a module and turns style calls and tagged templates into annotated
 * calls. Import declarations fill a map from local bindings to what they stand for, and the
 * rewrites consult it, so an import must be folded before the expressions that use it.
 * Declarations, class members and object properties overwrite one shared label context on the way
 * down and do not restore it on the way up, so a rewrite labels with the name set last. The
 * rewrites share helpers for target names, labels, pure marks and source maps; a source map goes
 * last among the style arguments.
 */
#include "quarn/emotion/emotion.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <utility>

#include "quarn/common/trace.h"
#include "quarn/ecma/ast/builder.h"
#include "text.h"

namespace quarn::emotion {
namespace {

namespace b = ast::build;
using ast::Box;
using ast::Expr;

constexpr std::string_view kTarget = "quarn_emotion";

using ast::build::boxed;
Expr str_expr(std::string_view text) {
  return b::expr_lit(b::lit_str(Atom(text)));
}
ast::ExprOrSpread arg(Expr e) {
  return b::expr_or_spread(boxed(std::move(e)));
}
Expr call(Box<Expr> callee, ast::Vec<ast::ExprOrSpread> args) {
  return b::expr_call(b::callee_expr(std::move(callee)), {.args = std::move(args)});
}
ast::PropOrSpread key_value(std::string_view key, Expr value) {
  return b::prop_or_spread_prop(Box<ast::Prop>::make(
      b::prop_key_value(b::prop_name_ident(Atom(key)), boxed(std::move(value)))));
}
Expr object(ast::Vec<ast::PropOrSpread> props) {
  return b::expr_object({.props = std::move(props)});
}

const ast::Ident* ident_of(const Expr& e) {
  return e.get_ident();
}

// The last argument is a string that ends in a semicolon, or there is none.
bool ends_declaration(const ast::Vec<ast::ExprOrSpread>& args) {
  // With no arguments there is no open declaration for a label to run into. A last argument that
  // is not a string literal counts as open, since its text is not known here.
  if (args.empty()) return true;
  const ast::Lit* lit = args.back().expr->get_lit();
  const ast::Str* str = lit ? lit->get_str() : nullptr;
  return str && str->value.str().ends_with(';');
}

// Digits come out lowest first, so each goes in front: 71 gives "z" for 35, then "1", hence "1z".
// Zero needs its own case because the loop would leave the text empty.
std::string base36(uint32_t v) {
  if (v == 0) return "0";
  std::string out;
  while (v != 0) {
    out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36]);
    v /= 36;
  }
  return out;
}

}  // namespace

Result<std::unique_ptr<EmotionPass>, std::string> EmotionPass::make(
    const EmotionOptions& options, std::string file_path, uint32_t source_hash,
    std::shared_ptr<const SourceMap> cm, std::optional<SingleThreadedComments> comments) {
  TraceSpan span(TraceLevel::Trace, kTarget, "new");
  auto table = emotion_expand_import_map(options.import_map, builtin_packages());
  if (!table) return Err{std::move(table).error()};
  // std::make_unique cannot reach the private constructor, hence the plain new.
  std::unique_ptr<EmotionPass> pass(new EmotionPass());
  pass->options_ = options;
  pass->packages_ = std::move(table).value();
  // Both names must be taken from the path before it is moved into the pass below.
  pass->dir_name_ = label_dir_name(file_path);
  pass->file_name_ = label_file_name(file_path);
  pass->file_path_ = std::move(file_path);
  pass->source_hash_ = source_hash;
  pass->cm_ = std::move(cm);
  pass->comments_ = std::move(comments);
  return pass;
}

// ---- labels and targets

std::string EmotionPass::create_label(bool with_prefix) const {
  TraceSpan span(TraceLevel::Trace, kTarget, "create_label");
  // Empty even when the prefix is asked for, so that push_label can tell a missing context from a
  // real label.
  if (!label_context_) return {};
  std::string text = with_prefix ? "label:" : "";
  text += options_.label_format ? *options_.label_format : "[local]";
  // With the format "[filename]--[local]", the file src/Card.jsx and the context Title, the result
  // is "Card--Title". Sanitizing turns brackets into hyphens, so an inserted name cannot bring in
  // a placeholder that a later step would replace. A placeholder whose path part is absent stays
  // in the text as written.
  replace_text(text, "[local]", sanitize_label_part(*label_context_));
  if (file_name_) replace_text(text, "[filename]", sanitize_label_part(*file_name_));
  if (dir_name_) replace_text(text, "[dirname]", sanitize_label_part(*dir_name_));
  return text;
}

ast::PropOrSpread EmotionPass::create_label_prop_node() {
  TraceSpan span(TraceLevel::Trace, kTarget, "create_label_prop_node");
  // A source hash of 71 gives "e1z0" for the first component and "e1z1" for the next. The hash is
  // the same for the whole pass, so the counter alone keeps the names apart, and it must advance
  // on every use.
  std::string name = "e" + base36(source_hash_) + std::to_string(target_count_);
  ++target_count_;
  return key_value("target", str_expr(name));
}

ast::PropOrSpread EmotionPass::label_prop() const {
  // Without a label context the property is still made, with an empty string as its value.
  return key_value("label", str_expr(create_label(false)));
}

void EmotionPass::add_pure(BytePos pos) {
  // A node an earlier pass made at position 0 cannot hold a comment.
  if (comments_ && pos.value != 0) comments_->add_pure_comment(pos);
}

void EmotionPass::push_source_map(ast::Vec<ast::ExprOrSpread>& args, BytePos pos) const {
  // An unset option counts as off. The arguments also stay as they are when the position has no
  // place in a file.
  if (!options_.sourcemap.value_or(false) || !cm_) return;
  if (std::optional<std::string> map = css_source_map_comment(*cm_, pos, file_path_))
    args.push_back(arg(str_expr(*map)));
}

void EmotionPass::push_label(ast::Vec<ast::ExprOrSpread>& args, bool after_template) const {
  if (!options_.auto_label.value_or(false)) return;
  std::string label = create_label(true);
  if (!label.empty()) {
    // Emotion takes a label only from a declaration that ends the styles or a
    // semicolon; the source map that may follow is plain text to it.
    label += ';';
    // A template's CSS may end without one, and would run into the label.
    if (after_template && !ends_declaration(args)) label.insert(label.begin(), ';');
  }
  // For the context Title and the default format, a template ending in "color:red" is followed by
  // ";label:Title;", and one ending in "color:red;" by "label:Title;". Without a context an empty
  // string is passed.
  args.push_back(arg(str_expr(label)));
}

// Adds the target and label to the options of a styled call. When only the tag is given, a new
// object becomes the second argument; an object literal already there receives the properties at
// its end, where they win over earlier keys of the same name.
void EmotionPass::apply_options_rule(ast::Vec<ast::ExprOrSpread>& args,
                                     ast::Vec<ast::PropOrSpread> props) {
  if (args.size() < 2) {
    args.push_back(arg(object(std::move(props))));
    return;
  }
  Expr& second = *args[1].expr;
  if (ast::ObjectLit* obj = second.get_object()) {
    for (ast::PropOrSpread& p : props) obj->props.push_back(std::move(p));
    return;
  }
  // The result of a call is known only at run time, so it is spread into a new object: f() becomes
  // {target: ..., label: ..., ...f()}. The spread comes last, so keys returned by the call win.
  if (second.is_call()) {
    props.push_back(b::prop_or_spread_spread(boxed(ast::take(second))));
    second = object(std::move(props));
    return;
  }
  args.push_back(arg(object(std::move(props))));
}

// ---- bindings

void EmotionPass::track_import(const ast::ImportDecl& decl) {
  TraceSpan span(TraceLevel::Trace, kTarget, "generate_import_info");
  // A type-only import leaves no binding at run time that a style call could use.
  if (decl.type_only) return;
  // The search goes on after a match, because the import map appends one entry per export and a
  // package can therefore occur several times in the table.
  for (const PackageEntry& entry : packages_) {
    if (entry.package != decl.src->value) continue;
    for (const ast::ImportSpecifier& s : decl.specifiers) {
      switch (s.kind()) {
        case ast::ImportSpecifier::Kind::Namespace:
          // The stored pointer stays valid because the table is filled in make, before any
          // folding, and not resized afterwards.
          bindings_[ast::to_id(s.as_namespace().local)] =
              BindingInfo{BindingInfo::Kind::Namespace, StyleKind::Css, &entry};
          break;
        case ast::ImportSpecifier::Kind::Default:
          if (entry.default_kind)
            bindings_[ast::to_id(s.as_default().local)] =
                BindingInfo{BindingInfo::Kind::Export, *entry.default_kind, nullptr};
          break;
        case ast::ImportSpecifier::Kind::Named: {
          const ast::ImportNamedSpecifier& named = s.as_named();
          // Exports are matched by their name in the package, while the binding is stored under
          // the local one: for import { css as c } the lookup is for css and the key is c. Without
          // an "as" part both are the same.
          Atom imported = named.local.sym;
          if (named.imported) {
            if (const ast::Ident* id = named.imported->get_ident())
              imported = id->sym;
            else
              imported = named.imported->as_str().value;
          }
          for (const ExportEntry& e : entry.exports)
            if (e.name == imported)
              bindings_[ast::to_id(named.local)] =
                  BindingInfo{BindingInfo::Kind::Export, e.kind, nullptr};
          break;
        }
      }
    }
  }
}

const EmotionPass::BindingInfo* EmotionPass::binding(const Expr& e) const {
  const ast::Ident* id = ident_of(e);
  if (!id) return nullptr;
  auto it = bindings_.find(ast::to_id(*id));
  return it == bindings_.end() ? nullptr : &it->second;
}

bool EmotionPass::is_export(const Expr& e, StyleKind kind) const {
  // The kind has to be tested as well as the style: a namespace binding carries Css as a filler
  // style and would otherwise pass for a css export.
  const BindingInfo* info = binding(e);
  return info && info->kind == BindingInfo::Kind::Export && info->style == kind;
}

bool EmotionPass::is_namespace_export(const Expr& obj, const ast::MemberProp& prop,
                                      StyleKind kind) const {
  const BindingInfo* info = binding(obj);
  // A computed access such as ns["css"] has no identifier here and does not match.
  const ast::IdentName* name = prop.get_ident();
  if (!info || info->kind != BindingInfo::Kind::Namespace || !name) return false;
  for (const ExportEntry& e : info->entry->exports)
    if (e.kind == kind && e.name == name->sym) return true;
  return false;
}

// ---- label context

ast::ModuleDecl EmotionPass::fold_module_decl(ast::ModuleDecl n) {
  // The names inside an import declaration are not visited; recording the bindings is all that is
  // needed.
  if (const ast::ImportDecl* import = n.get_import()) {
    track_import(*import);
    return n;
  }
  return ast::Fold::fold_module_decl(std::move(n));
}

ast::Decl EmotionPass::fold_decl(ast::Decl n) {
  // The context is set before descending, so that style calls inside the body see it. Variable
  // declarations get theirs in fold_var_declarator.
  if (const ast::FnDecl* f = n.get_fn()) {
    label_context_ = f->ident.sym.to_string();
  } else if (const ast::ClassDecl* c = n.get_class()) {
    label_context_ = c->ident.sym.to_string();
    // Kept apart from the label context, which properties of the class may overwrite before a
    // method needs the class name again.
    last_class_name_ = label_context_;
  }
  return ast::Fold::fold_decl(std::move(n));
}

ast::VarDeclarator EmotionPass::fold_var_declarator(ast::VarDeclarator n) {
  // A destructuring pattern has no single name and leaves the context alone. A named function as
  // the initializer takes precedence over the variable: const a = function b() {} labels with b.
  if (const ast::BindingIdent* id = n.name.get_ident()) label_context_ = id->id.sym.to_string();
  if (n.init) {
    const ast::FnExpr* f = (*n.init)->get_fn();
    if (f && f->ident) label_context_ = f->ident->sym.to_string();
  }
  return ast::Fold::fold_var_declarator(std::move(n));
}

ast::ClassMember EmotionPass::fold_class_member(ast::ClassMember n) {
  // Methods label with the class, properties with their own key: in class Card, styles in render()
  // get Card, and those in the initializer of a property named title get title.
  if (n.is_method()) {
    if (last_class_name_) label_context_ = last_class_name_;
  } else if (const ast::ClassProp* p = n.get_class_prop()) {
    if (const ast::IdentName* key = p->key.get_ident()) label_context_ = key->sym.to_string();
  }
  return ast::Fold::fold_class_member(std::move(n));
}

ast::Prop EmotionPass::fold_prop(ast::Prop n) {
  // Keys that are neither identifiers nor strings, such as numbers, leave the previous context in
  // place.
  if (const ast::KeyValueProp* kv = n.get_key_value()) {
    if (const ast::IdentName* key = kv->key.get_ident())
      label_context_ = key->sym.to_string();
    else if (const ast::Str* key = kv->key.get_str())
      label_context_ = key->value.to_string();
  } else if (const ast::MethodProp* m = n.get_method()) {
    if (const ast::IdentName* key = m->key.get_ident()) label_context_ = key->sym.to_string();
  }
  return ast::Fold::fold_prop(std::move(n));
}

ast::ComputedPropName EmotionPass::fold_computed_prop_name(ast::ComputedPropName n) {
  // The key's value is not known here, so the old name is dropped and styles get no label until
  // another name is set.
  label_context_.reset();
  return ast::Fold::fold_computed_prop_name(std::move(n));
}

// ---- rewrites

ast::Expr EmotionPass::fold_expr(ast::Expr n) {
  // Both rewrites run before the children are folded, and each decides itself whether to visit
  // them.
  if (n.is_tagged_tpl()) return rewrite_tagged_tpl(std::move(n));
  if (n.is_call()) return rewrite_call(std::move(n));
  return ast::Fold::fold_expr(std::move(n));
}

ast::Expr EmotionPass::rewrite_tagged_tpl(ast::Expr n) {
  ast::TaggedTpl& t = n.as_tagged_tpl();
  Expr& tag = *t.tag;
  const BytePos start = t.span.lo;
  const bool auto_label = options_.auto_label.value_or(false);

  // css`color:red` becomes css("color:red", "label:Title;", map), the last two depending on the
  // options. Names such as keyframes share this kind and take the same path.
  if (is_export(tag, StyleKind::Css)) {
    ast::Vec<ast::ExprOrSpread> args = create_args_from_tagged_tpl(*t.tpl);
    // Within global styles the template is still turned into arguments, but gets no pure mark,
    // label or map; rewrite_styles_attr has already put a map on the attribute as a whole.
    if (!in_global_styles_) {
      add_pure(ast::span_of(tag).lo);
      push_label(args, true);
      push_source_map(args, start);
    }
    return call(ast::take(t.tag), std::move(args));
  }

  if (ast::CallExpr* inner = tag.get_call()) {
    const Box<Expr>* callee = inner->callee.get_expr();
    // styled("div")`color:red` becomes styled("div", {target: "e1z0", label:
    // "Title"})("color:red", map). The options go into the inner call, the styles into the outer
    // one.
    if (callee && is_export(**callee, StyleKind::Styled)) {
      ast::Vec<ast::PropOrSpread> props;
      // Target and label are made before the embedded expressions are folded below, since folding
      // those can advance the counter and change the label context.
      props.push_back(create_label_prop_node());
      if (auto_label) props.push_back(label_prop());
      add_pure(inner->span.lo);
      apply_options_rule(inner->args, std::move(props));
      ast::Vec<ast::ExprOrSpread> args = create_args_from_tagged_tpl(*t.tpl);
      for (ast::ExprOrSpread& a : args) *a.expr = fold_expr(ast::take(*a.expr));
      push_source_map(args, start);
      return call(ast::take(t.tag), std::move(args));
    }
  }

  if (ast::MemberExpr* m = tag.get_member()) {
    const ast::IdentName* prop = m->prop.get_ident();
    // styled.div`color:red` becomes styled("div", {target: ...})("color:red"): the property name
    // turns into the tag string, and the object of the member expression becomes the callee.
    if (prop && is_export(*m->obj, StyleKind::Styled)) {
      ast::Vec<ast::PropOrSpread> props;
      props.push_back(create_label_prop_node());
      if (auto_label) props.push_back(label_prop());
      ast::Vec<ast::ExprOrSpread> args = create_args_from_tagged_tpl(*t.tpl);
      push_source_map(args, start);
      add_pure(m->span.lo);
      ast::Vec<ast::ExprOrSpread> inner_args;
      inner_args.push_back(arg(str_expr(prop->sym.str())));
      inner_args.push_back(arg(object(std::move(props))));
      Expr inner = call(ast::take(m->obj), std::move(inner_args));
      return call(boxed(std::move(inner)), std::move(args));
    }
    if (is_namespace_export(*m->obj, m->prop, StyleKind::Css)) {
      add_pure(m->span.lo);
      ast::Vec<ast::ExprOrSpread> args = create_args_from_tagged_tpl(*t.tpl);
      push_label(args, true);
      push_source_map(args, start);
      return call(ast::take(t.tag), std::move(args));
    }
  }

  return ast::Fold::fold_expr(std::move(n));
}

ast::Expr EmotionPass::rewrite_call(ast::Expr n) {
  ast::CallExpr& c = n.as_call();
  // With no tracked binding, nothing below this call could match, so the subtree is returned
  // unvisited.
  if (bindings_.empty()) return n;
  Box<Expr>* callee_box = c.callee.get_expr();
  if (!callee_box) return n;  // super(...) and import(...)
  Expr& callee = **callee_box;
  const BytePos start = c.span.lo;
  const bool auto_label = options_.auto_label.value_or(false);

  if (callee.is_ident()) {
    const BindingInfo* info = binding(callee);
    // Only calls of names the pass does not track have their children visited.
    if (!info) return ast::Fold::fold_expr(std::move(n));
    // A css call without arguments has no styles to annotate and stays as it is. Label before map:
    // the map is plain text that must not come between the styles and their label.
    if (info->kind == BindingInfo::Kind::Export && info->style == StyleKind::Css &&
        !c.args.empty() && !in_global_styles_) {
      add_pure(start);
      push_label(c.args, false);
      push_source_map(c.args, start);
    }
    return n;
  }

  if (ast::MemberExpr* m = callee.get_member()) {
    const ast::IdentName* prop = m->prop.get_ident();
    if (prop && is_export(*m->obj, StyleKind::Styled)) {
      ast::Vec<ast::PropOrSpread> props;
      props.push_back(create_label_prop_node());
      ast::Vec<ast::ExprOrSpread> inner_args;
      inner_args.push_back(arg(str_expr(prop->sym.str())));
      // Within global styles the inner call receives just the tag name, without options, pure mark
      // or map.
      if (!in_global_styles_) {
        add_pure(start);
        if (auto_label) props.push_back(label_prop());
        inner_args.push_back(arg(object(std::move(props))));
        push_source_map(c.args, start);
      }
      Expr inner = call(ast::take(m->obj), std::move(inner_args));
      // Only the callee is replaced; the style arguments stay with the outer call, so
      // styled.div({top: 0}) ends as styled("div", {...})({top: 0}).
      c.callee = b::callee_expr(boxed(std::move(inner)));
      return n;
    }
    if (is_namespace_export(*m->obj, m->prop, StyleKind::Css)) {
      add_pure(start);
      push_label(c.args, false);
      push_source_map(c.args, start);
    }
    return n;
  }

  if (ast::CallExpr* inner = callee.get_call()) {
    const Box<Expr>* inner_callee = inner->callee.get_expr();
    // The inner call must have a first argument, the tag, because the options are expected to come
    // after it.
    if (inner_callee && is_export(**inner_callee, StyleKind::Styled) && !inner->args.empty()) {
      ast::Vec<ast::PropOrSpread> props;
      props.push_back(create_label_prop_node());
      if (auto_label) props.push_back(label_prop());
      add_pure(start);
      push_source_map(c.args, start);
      apply_options_rule(inner->args, std::move(props));
    }
  }
  return n;
}

// ---- global styles

void EmotionPass::rewrite_styles_attr(ast::Vec<ast::JSXAttrOrSpread>& attrs, BytePos pos) {
  // Handles the first styles attribute that has a value, then stops. The value always ends up as
  // an array: styles={x} becomes styles={[x, map]}, or {[x]} without a map, while an existing
  // array just has the map appended.
  for (ast::JSXAttrOrSpread& item : attrs) {
    ast::JSXAttr* attr = item.get_jsx_attr();
    if (!attr || !attr->value) continue;
    const ast::IdentName* name = attr->name.get_ident();
    if (!name || name->sym != "styles") continue;
    ast::JSXAttrValue& value = *attr->value;
    Expr styles;
    if (value.is_lit()) {
      styles = b::expr_lit(ast::take(value.as_lit()));
    } else if (ast::JSXExprContainer* c = value.get_jsx_expr_container(); c && c->expr.is_expr()) {
      styles = ast::take(*c->expr.as_expr());
    } else {
      // Any other kind of value is left untouched, and the global styles flag stays down.
      return;
    }
    std::optional<std::string> map;
    if (options_.sourcemap.value_or(false) && cm_)
      map = css_source_map_comment(*cm_, pos, file_path_);
    if (ast::ArrayLit* array = styles.get_array()) {
      if (map) array->elems.push_back(arg(str_expr(*map)));
    } else {
      ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
      elems.push_back(arg(std::move(styles)));
      if (map) elems.push_back(arg(str_expr(*map)));
      styles = b::expr_array({.elems = std::move(elems)});
    }
    attr->value = b::jsx_attr_value_jsx_expr_container(b::jsx_expr_expr(boxed(std::move(styles))));
    // Tells the css rewrites, which run when the element's children are folded next, to leave out
    // their annotations.
    in_global_styles_ = true;
    return;
  }
}

ast::JSXElement EmotionPass::fold_jsx_element(ast::JSXElement n) {
  ast::JSXElementName& name = n.opening.name;
  if (const ast::Ident* id = name.get_ident()) {
    auto it = bindings_.find(ast::to_id(*id));
    if (it != bindings_.end() && it->second.kind == BindingInfo::Kind::Export &&
        it->second.style == StyleKind::GlobalStyles)
      rewrite_styles_attr(n.opening.attrs, id->span.lo);
  } else if (const ast::JSXMemberExpr* m = name.get_jsx_member_expr()) {
    if (const ast::Ident* ns = m->obj.get_ident()) {
      auto it = bindings_.find(ast::to_id(*ns));
      if (it != bindings_.end() && it->second.kind == BindingInfo::Kind::Namespace) {
        for (const ExportEntry& e : it->second.entry->exports) {
          if (e.kind == StyleKind::GlobalStyles && e.name == m->prop.sym) {
            rewrite_styles_attr(n.opening.attrs, ns->span.lo);
            break;
          }
        }
      }
    }
  }
  // The attribute has to be rewritten before this descent, because the flag must already be up
  // when the style calls inside it are folded.
  n = ast::Fold::fold_jsx_element(std::move(n));
  in_global_styles_ = false;
  return n;
}

}  // namespace quarn::emotion
