// Auto-accessors as a private field with a getter and a setter.

#include "quarn/ecma/compat/es2022/auto_accessors.h"

#include <string>

#include "quarn/common/handler.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/literal.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2022 {

namespace b = ast::build;
using ast::build::boxed;

namespace {

ast::Expr accessor_id_expr(const ast::Ident& i) {
  return ast::Expr(i);
}

// `temp = _to_property_key(key)`: a key object's conversion runs once.
ast::Expr assign_converted_key(const ast::Ident& temp, ast::Expr key) {
  helpers::request_helper_to_property_key();
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(boxed(std::move(key))));
  ast::Expr converted = b::expr_call(
      b::callee_expr(boxed(ast::Expr(helpers::helper_ident("to_property_key", Span())))),
      {.args = std::move(args)});
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(temp)),
                        boxed(std::move(converted)));
}

}  // namespace

// A private name has no public key, so `k` is null and the answer is false: `#x` can be written
// twice with no effect. The same goes for `x`, `"s"` and `["s"]`. A key such as `[k()]` needs the
// temporary, or `k()` would run once for the getter and again for the setter.
bool needs_key_temp(const ast::AutoAccessor& a) {
  const ast::PropName* k = a.key.get_public();
  return k && k->is_computed() && !utils::node_is_literal(*k->as_computed().expr);
}

// The class-properties pass relies on this test twice: its check leaves a class whole when an
// accessor fails it, and `expand_auto_accessors` then rewrites the accessors that pass. Both have
// to keep using the same condition.
bool expands(const ast::AutoAccessor& a) {
  return a.decorators.empty() && !needs_key_temp(a);
}

std::string auto_accessor_name(const ast::AutoAccessor& a) {
  // The private case comes first because `as_public` needs a public key. A number prints as it was
  // written, from `raw`; one without `raw` falls through to `[...]`, as computed keys do.
  if (const ast::PrivateName* pk = a.key.get_private()) return "#" + pk->name.to_string();
  const ast::PropName& k = a.key.as_public();
  if (k.is_ident()) return k.as_ident().sym.to_string();
  if (k.is_str()) return "\"" + k.as_str().value.to_string() + "\"";
  if (k.is_num() && k.as_num().raw) return k.as_num().raw->to_string();
  return "[...]";
}

AccessorExpansion::AccessorExpansion(const ast::Class& c) {
  for (const ast::ClassMember& m : c.body) {
    // Names are kept without their `#`, which is the form `storage_name` builds. Public accessors
    // add nothing, since a public name cannot clash with a private one.
    if (const ast::PrivateProp* p = m.get_private_prop()) taken_.insert(p->key.name);
    if (const ast::PrivateMethod* p = m.get_private_method()) taken_.insert(p->key.name);
    if (const ast::AutoAccessor* a = m.get_auto_accessor())
      if (const ast::PrivateName* pk = a->key.get_private()) taken_.insert(pk->name);
  }
}

// Counted per class; a name the class already declares (written so, or the
// storage of an accessor an earlier pass expanded) is passed over.
Atom AccessorExpansion::storage_name(const std::string& stem) {
  for (;;) {
    // The counter is shared by all stems: `accessor x; accessor y` in one class give `__x_1` and
    // `__y_2`. If the class already declares `#__x_1`, the insert fails and `x` gets `__x_2`. A
    // successful insert also reserves the name for later calls.
    Atom name(stem + "_" + std::to_string(++counter_));
    if (taken_.insert(name).second) return name;
  }
}

// Moves the initialiser, and a public key, out of `a`, so the caller must not keep the member
// afterwards. With a null `key_temp` the key is cloned for the setter, which is right only for
// keys that may be evaluated twice.
void AccessorExpansion::expand(ast::AutoAccessor& a, ast::Vec<ast::ClassMember>& out,
                               const ast::Ident* key_temp) {
  std::string stem = "__";
  // `accessor x` and `accessor #x` both give the stem `__x`. String, number and computed keys
  // share `__accessor`, because their text need not be a valid identifier.
  if (const ast::PrivateName* pk = a.key.get_private())
    stem += pk->name.to_string();
  else if (a.key.as_public().is_ident())
    stem += a.key.as_public().as_ident().sym.to_string();
  else
    stem += "accessor";
  Atom storage = storage_name(stem);
  auto this_storage = [&] {
    return b::expr_member(boxed(b::expr_this()), b::member_prop_private_name(storage));
  };
  // The parameter and the read in the setter's body are copies of this one identifier, so they
  // share its fresh mark and refer to the same binding.
  ast::Ident v = b::ident(Atom("_v"), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
  ast::Vec<ast::Stmt> get_body;
  get_body.push_back(b::stmt_return({.arg = boxed(this_storage())}));
  ast::Vec<ast::Stmt> set_body;
  set_body.push_back(b::stmt_expr(
      boxed(b::expr_assign(ast::AssignOp::Assign,
                           b::assign_target_simple(b::simple_assign_target_member(
                               boxed(b::expr_this()), b::member_prop_private_name(storage))),
                           boxed(accessor_id_expr(v))))));
  ast::Vec<ast::Param> set_params;
  set_params.push_back(b::param(b::pat_ident(v)));
  ast::Box<ast::Function> getter(
      b::function({.span = a.span, .body = b::block_stmt({.stmts = std::move(get_body)})}));
  ast::Box<ast::Function> setter(
      b::function({.params = std::move(set_params),
                   .span = a.span,
                   .body = b::block_stmt({.stmts = std::move(set_body)})}));
  // The storage stands where the accessor stood, so its initialiser keeps its turn among the
  // class's other fields.
  out.push_back(b::class_member_private_prop(
      b::private_name(storage), {.value = std::move(a.value), .is_static = a.is_static}));
  if (const ast::PrivateName* pk = a.key.get_private()) {
    // The pair keeps the accessor's own private name, so code in the class that reads or writes
    // `#x` needs no change.
    ast::PrivateName key = *pk;
    out.push_back(b::class_member_private_method(key, std::move(getter), ast::MethodKind::Getter,
                                                 {.is_static = a.is_static}));
    out.push_back(b::class_member_private_method(key, std::move(setter), ast::MethodKind::Setter,
                                                 {.is_static = a.is_static}));
    return;
  }
  ast::PropName key = std::move(a.key.as_public());
  ast::PropName copy;
  if (key_temp) {
    // The class evaluates the getter's key first, in the accessor's place.
    ast::ComputedPropName& computed = key.as_computed();
    Span span = computed.span;
    computed.expr = boxed(assign_converted_key(*key_temp, std::move(*computed.expr)));
    copy = b::prop_name_computed(boxed(ast::Expr(*key_temp)), {.span = span});
  } else {
    copy = ast::clone(key);
  }
  // The getter has to stay ahead of the setter: a class evaluates computed keys in member order,
  // and the setter's `[_key]` reads what the getter's key has just assigned.
  out.push_back(b::class_member_method(std::move(key), std::move(getter), ast::MethodKind::Getter,
                                       {.is_static = a.is_static}));
  out.push_back(b::class_member_method(std::move(copy), std::move(setter), ast::MethodKind::Setter,
                                       {.is_static = a.is_static}));
}

void expand_auto_accessors(ast::Class& c) {
  bool any = false;
  for (const ast::ClassMember& m : c.body) any = any || m.is_auto_accessor();
  if (!any) return;
  // Built before the loop below, which moves members out of the body that this constructor reads
  // the names from.
  AccessorExpansion expansion(c);
  ast::Vec<ast::ClassMember> out;
  for (ast::ClassMember& m : c.body) {
    if (m.is_auto_accessor() && expands(m.as_auto_accessor()))
      expansion.expand(m.as_auto_accessor(), out);
    else
      out.push_back(std::move(m));
  }
  c.body = std::move(out);
}

template <class T>
void AutoAccessors::visit_list(ast::Vec<T>& list) {
  // `visit_mut_class` adds its temporaries before it walks the method bodies, so those of the
  // surrounding statement may still be waiting when an inner list is entered. Setting them aside
  // keeps an inner statement from declaring them in the wrong function.
  std::vector<ast::VarDeclarator> outer = std::move(temps_);
  temps_.clear();
  utils::visit_list_with_inserts(list, [&](T& item, utils::StmtInserts& inserts) {
    utils::visit_item(*this, item);
    // The temporaries are cleared after each item, so a `var` lands directly before the statement
    // whose class uses it.
    if (temps_.empty()) return;
    ast::Vec<ast::VarDeclarator> decls;
    for (ast::VarDeclarator& d : temps_) decls.push_back(std::move(d));
    temps_.clear();
    inserts.before.push_back(b::var_stmt(ast::VarDeclKind::Var, std::move(decls)));
  });
  temps_ = std::move(outer);
}

void AutoAccessors::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_list(items);
}

void AutoAccessors::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_list(stmts);
}

void AutoAccessors::visit_mut_class(ast::Class& c) {
  bool any = false;
  for (const ast::ClassMember& m : c.body) any = any || m.is_auto_accessor();
  if (any) {
    AccessorExpansion expansion(c);
    ast::Vec<ast::ClassMember> out;
    for (ast::ClassMember& m : c.body) {
      ast::AutoAccessor* a = m.get_auto_accessor();
      if (!a) {
        out.push_back(std::move(m));
        continue;
      }
      if (!a->decorators.empty()) {
        // Left by a decorator form that has no rule for it (a private
        // member under legacy decorators): printed, it would run nowhere.
        HANDLER.get()
            .struct_span_err(a->span, "cannot lower the decorated auto-accessor `" +
                                          auto_accessor_name(*a) +
                                          "`: this decorator form leaves its decorators as "
                                          "written, which no engine runs; the 2022-03 form "
                                          "(jsc.transform.decoratorVersion) lowers them")
            .emit();
        out.push_back(std::move(m));
        continue;
      }
      if (needs_key_temp(*a)) {
        ast::Ident temp = ast::ident_new_private(Atom("_key"), Span());
        // Declared without a value: the getter's key assigns it when the class is evaluated.
        temps_.push_back(b::var_declarator(b::pat_ident(temp)));
        expansion.expand(*a, out, &temp);
      } else {
        expansion.expand(*a, out);
      }
    }
    c.body = std::move(out);
  }
  // The walk comes after the rewrite, so classes inside the moved initialisers and keys are
  // reached in their new places.
  ast::NoTypesVisitMut::visit_mut_class(c);
}

AutoAccessors auto_accessors() {
  return {};
}

}  // namespace quarn::compat::es2022
