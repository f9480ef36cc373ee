// Display names and component ids: every styled component definition goes
// through the library's withConfig({ displayName, componentId }).
#include <cstdio>

#include "passes.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/builder.h"

namespace quarn::styled_components {

namespace {

namespace b = ast::build;

const ast::Expr* callee_of(const ast::CallExpr& c) {
  const ast::Box<ast::Expr>* e = c.callee.get_expr();
  return e ? &**e : nullptr;
}

// A false result does not mean another name: see member_not_named, which is also false for a
// non-member.
bool member_named(const ast::Expr& e, std::string_view name) {
  const ast::MemberExpr* m = e.get_member();
  const ast::IdentName* p = m ? m->prop.get_ident() : nullptr;
  return p && p->sym == name;
}
// Not the negation of member_named: both are false when `e` is no member or its property is no
// plain identifier, as with `styled(Button)`. is_component relies on that to fall through to its
// later cases.
bool member_not_named(const ast::Expr& e, std::string_view name) {
  const ast::MemberExpr* m = e.get_member();
  const ast::IdentName* p = m ? m->prop.get_ident() : nullptr;
  return p && p->sym != name;
}

bool is_config_key(const ast::PropName& key) {
  const ast::IdentName* id = key.get_ident();
  return id && (id->sym == "componentId" || id->sym == "displayName");
}

bool object_has_config_keys(const ast::ObjectLit& obj) {
  for (const ast::PropOrSpread& p : obj.props) {
    if (!p.is_prop()) continue;
    const ast::Prop& prop = *p.as_prop();
    switch (prop.kind()) {
      case ast::Prop::Kind::KeyValue:
        if (is_config_key(prop.as_key_value().key)) return true;
        break;
      case ast::Prop::Kind::Getter:
        if (is_config_key(prop.as_getter().key)) return true;
        break;
      case ast::Prop::Kind::Setter:
        if (is_config_key(prop.as_setter().key)) return true;
        break;
      case ast::Prop::Kind::Method:
        if (is_config_key(prop.as_method().key)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// The object literal of a first argument without config keys, or null.
ast::ObjectLit* mergeable_first_arg(ast::CallExpr& c, bool spread_ok) {
  if (c.args.empty() || (!spread_ok && c.args[0].spread)) return nullptr;
  ast::ObjectLit* obj = c.args[0].expr->get_object();
  return obj && !object_has_config_keys(*obj) ? obj : nullptr;
}

// `<factory>.withConfig(...)` as a call.
ast::CallExpr* with_config_call(ast::Expr& e) {
  ast::CallExpr* c = e.get_call();
  if (!c) return nullptr;
  const ast::Expr* callee = callee_of(*c);
  return callee && member_named(*callee, "withConfig") ? c : nullptr;
}

// Builds `target.withConfig({ props })` and takes ownership of both arguments, so a caller passing
// part of the tree has to store the result back where it took the target from.
ast::Box<ast::Expr> with_config(ast::Box<ast::Expr> target, ast::Vec<ast::PropOrSpread> props) {
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(
      b::expr_or_spread(ast::Box<ast::Expr>::make(b::expr_object({.props = std::move(props)}))));
  ast::Box<ast::Expr> callee = ast::Box<ast::Expr>::make(
      b::expr_member(std::move(target), b::member_prop_ident("withConfig")));
  return ast::Box<ast::Expr>::make(
      b::expr_call(b::callee_expr(std::move(callee)), {.args = std::move(args)}));
}

// Moves the entries out, so `props` is spent afterwards and the caller has to return rather than
// go on to with_config. They land behind the existing properties, and on a duplicate key in an
// object literal the later one wins.
void append(ast::ObjectLit& obj, ast::Vec<ast::PropOrSpread>& props) {
  for (ast::PropOrSpread& p : props) obj.props.push_back(std::move(p));
}

}  // namespace

// XORs the four 32-bit quarters of the hash. With lo = 0x0000000100000002 and hi =
// 0x0000000300000004 that is 2 ^ 1 ^ 4 ^ 3 = 4.
uint32_t fold_source_hash(Hash128 h) {
  return static_cast<uint32_t>(h.lo) ^ static_cast<uint32_t>(h.lo >> 32) ^
         static_cast<uint32_t>(h.hi) ^ static_cast<uint32_t>(h.hi >> 32);
}

// Walks the components from last to first and returns the first stem not in `meaningless`. With
// "index" in that list, "src/Button/index.tsx" passes over "index" and gives "Button". When no
// component is left it ends in internal_error.
std::string block_name_of_path(std::string_view path, const std::vector<std::string>& meaningless) {
  // The components of the path, as the usual path rules split it.
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (!part.empty() && part != ".") parts.push_back(part);
    i = j + 1;
  }
  while (!parts.empty()) {
    std::string_view name = parts.back();
    parts.pop_back();
    if (name == "..") continue;
    size_t dot = name.rfind('.');
    // Only the last extension goes, so "Card.test.tsx" gives "Card.test"; a name whose only dot
    // comes first, such as ".config", stays whole.
    std::string_view stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
    bool useless = false;
    for (const std::string& m : meaningless) useless = useless || m == stem;
    if (!useless) return std::string(stem);
  }
  internal_error("path only contains meaningless filenames (e.g. /index/index)?");
}

void DisplayNameAndId::visit_mut_var_declarator(ast::VarDeclarator& n) {
  ScopedAssign guard(current_name_);
  // Cleared first so that a destructuring pattern, which has no single name, does not hand the
  // name of an enclosing declaration to its initializer.
  current_name_.reset();
  if (const ast::BindingIdent* id = n.name.get_ident()) current_name_ = id->id.sym;
  ast::visit_mut_children_with(n, *this);
}

void DisplayNameAndId::visit_mut_key_value_prop(ast::KeyValueProp& n) {
  ScopedAssign guard(current_name_);
  current_name_.reset();
  // A computed key is visited while no name is set, so a component created inside it does not take
  // the name of an enclosing declaration.
  if (n.key.is_computed()) visit_mut_prop_name(n.key);
  if (const ast::IdentName* id = n.key.get_ident()) current_name_ = id->sym;
  visit_mut_expr(*n.value);
}

void DisplayNameAndId::visit_mut_class_prop(ast::ClassProp& n) {
  ScopedAssign guard(current_name_);
  current_name_.reset();
  if (n.key.is_computed()) visit_mut_prop_name(n.key);
  if (const ast::IdentName* id = n.key.get_ident()) current_name_ = id->sym;
  if (n.value) visit_mut_expr(**n.value);
  visit_mut_decorators(n.decorators);
}

void DisplayNameAndId::visit_mut_assign_expr(ast::AssignExpr& n) {
  ScopedAssign guard(current_name_);
  // Unlike the other visitors, this one keeps a name already set: in `const A = B = styled.div(x)`
  // the component is named A. The target counts only where no name is in effect yet.
  if (!current_name_) {
    const ast::SimpleAssignTarget* t = n.left.get_simple();
    if (const ast::BindingIdent* id = t ? t->get_ident() : nullptr) current_name_ = id->id.sym;
  }
  ast::visit_mut_children_with(n, *this);
}

bool DisplayNameAndId::is_component(const ast::Expr& e) const {
  if (const ast::TaggedTpl* t = e.get_tagged_tpl()) return state_->refers_to_styled(*t->tag);
  const ast::CallExpr* c = e.get_call();
  const ast::Expr* callee = c ? callee_of(*c) : nullptr;
  if (!callee || !state_->refers_to_styled(*callee)) return false;
  // styled.div(...)
  if (member_not_named(*callee, "withConfig")) return true;
  const ast::CallExpr* inner = callee->get_call();
  const ast::Expr* inner_callee = inner ? callee_of(*inner) : nullptr;
  // styled(Button)(...), styled.withConfig(...)
  if (!inner || !(inner_callee && inner_callee->is_member())) return true;
  // styled(Button).attrs(...)(...)
  if (member_not_named(*inner_callee, "withConfig")) return true;
  // styled.div.withConfig({ ... })(...)
  if (member_named(*inner_callee, "withConfig") && !inner->args.empty() && !inner->args[0].spread) {
    const ast::ObjectLit* obj = inner->args[0].expr->get_object();
    // Children are visited first, so an inner withConfig call that received its keys in that visit
    // makes the outer call no component, and the definition does not use up a second id.
    return obj && !object_has_config_keys(*obj);
  }
  return false;
}

// Null only when the option is off; an empty string still counts as a value. With file names on, a
// component Title in Card.tsx becomes "Card__Title", and in Title.tsx just "Title".
std::optional<std::string> DisplayNameAndId::display_name() const {
  if (!config_->display_name) return std::nullopt;
  std::string component = current_name_ ? current_name_->to_string() : std::string();
  std::string name = component;
  if (file_name_->is_real() && config_->file_name) {
    std::string block = block_name_of_path(file_name_->payload(), config_->meaningless_file_names);
    // A leading digit gets a prefix: block "404" with component "Page" gives "sc-404__Page". The
    // comparison below uses the bare block, so the prefix does not affect it.
    std::string prefixed =
        !block.empty() && block[0] >= '0' && block[0] <= '9' ? "sc-" + block : block;
    if (block == component)
      name = component;
    else if (component.empty())
      name = prefixed;
    else
      name = prefixed + "__" + component;
  }
  // The pattern ^[a-zA-Z][a-zA-Z0-9]$ takes a two-character name whole.
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (name.size() == 2 && letter(name[0]) &&
      (letter(name[1]) || (name[1] >= '0' && name[1] <= '9')))
    name.clear();
  return name;
}

std::optional<std::string> DisplayNameAndId::component_id() {
  if (!config_->ssr) return std::nullopt;
  // Advances once for each component found while ssr is on, which keeps ids within a file distinct
  // although they share the hash.
  size_t n = component_counter_++;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", fold_source_hash(source_hash_));
  std::string prefix = config_->namespace_.empty() ? "" : config_->namespace_ + "__";
  // With namespace "app", a folded hash of 0x4 and the first component, this gives "app__sc-4-0".
  return prefix + "sc-" + hex + "-" + std::to_string(n);
}

void DisplayNameAndId::visit_mut_expr(ast::Expr& n) {
  // Children go first: is_component looks at keys this same visitor may just have added to an
  // inner call, and nested components take the lower counter values.
  ast::visit_mut_children_with(n, *this);
  if (!is_component(n)) return;
  std::optional<std::string> id = component_id();
  std::optional<std::string> name = display_name();
  if (trace_enabled(TraceLevel::Debug)) {
    constexpr std::string_view target = "quarn_styled_components::display_name_and_id";
    trace_event(TraceLevel::Debug, target, {}, "Found styled component");
    trace_event(TraceLevel::Debug, target, {}, "display_name: " + name.value_or(""));
    trace_event(TraceLevel::Debug, target, {}, "component_id: " + id.value_or(""));
  }
  if (!name && !id) return;
  ast::Vec<ast::PropOrSpread> props;
  auto prop = [&](Atom key, const std::string& value) {
    props.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>::make(
        b::prop_key_value(b::prop_name_ident(key),
                          ast::Box<ast::Expr>::make(b::expr_lit(b::lit_str(Atom(value))))))));
  };
  if (name) prop("displayName", *name);
  if (id) prop("componentId", *id);

  if (ast::TaggedTpl* t = n.get_tagged_tpl()) {
    t->tag = with_config(ast::take(t->tag), std::move(props));
    return;
  }
  // is_component accepts only tagged templates and calls with an expression callee, so both
  // conversions hold here.
  ast::CallExpr& call = n.as_call();
  ast::Box<ast::Expr>& callee = call.callee.as_expr();
  // The withConfig call of the callee, also under one more call such as .attrs(...).
  ast::CallExpr* config_call = with_config_call(*callee);
  if (!config_call) {
    // For `styled.div.withConfig({}).attrs({})({})` the callee is the attrs call, and the object
    // of its member callee is the withConfig call to merge into.
    if (ast::CallExpr* c = callee->get_call()) {
      ast::Expr* obj = nullptr;
      if (ast::Box<ast::Expr>* ce = c->callee.get_expr())
        if (ast::MemberExpr* m = (*ce)->get_member()) obj = &*m->obj;
      if (obj) config_call = with_config_call(*obj);
    }
  }
  if (config_call) {
    if (ast::ObjectLit* obj = mergeable_first_arg(*config_call, true)) {
      append(*obj, props);
      return;
    }
  }
  if (member_named(*callee, "withConfig")) {
    if (ast::ObjectLit* obj = mergeable_first_arg(call, false)) {
      append(*obj, props);
      return;
    }
  }
  // With no object to merge into, a new call goes between factory and arguments: `styled.div(a)`
  // becomes `styled.div.withConfig({ ... })(a)`.
  callee = with_config(ast::take(callee), std::move(props));
}

}  // namespace quarn::styled_components
