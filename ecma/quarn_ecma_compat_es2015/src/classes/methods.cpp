// The methods of a class: property descriptors for _create_class, or with
// setClassMethods plain assignments to the prototype and the constructor.

#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/compat/es2015/classes.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/classes/super_field.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/js_number.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Definitions of one property merge under one key: names and literal computed
// keys by their text (identifier, string, number in JavaScript's own
// spelling). Any other computed key is its own entry: two key expressions
// never name the same property for sure (synthesized ones may even share a
// span or a printed name), and separate descriptors define the same result.
std::string method_key(const ast::PropName& p, size_t index) {
  // `1`, `"1"` and `[1]` all give "t1" and share a descriptor. The prefix keeps the two groups
  // apart: a computed key at index 3 gives "c3", while a method named `c3` gives "tc3".
  switch (p.kind()) {
    case ast::PropName::Kind::Ident:
      return "t" + std::string(p.as_ident().sym.str());
    case ast::PropName::Kind::Str:
      return "t" + std::string(p.as_str().value.str());
    case ast::PropName::Kind::Num:
      return "t" + utils::js_number_to_string(p.as_num().value);
    case ast::PropName::Kind::BigInt:
      return "t" + p.as_big_int().value->to_string();
    case ast::PropName::Kind::Computed: {
      const ast::Expr& e = *p.as_computed().expr;
      if (e.is_lit() && e.as_lit().is_str())
        return "t" + std::string(e.as_lit().as_str().value.str());
      if (e.is_lit() && e.as_lit().is_num())
        return "t" + utils::js_number_to_string(e.as_lit().as_num().value);
      return "c" + std::to_string(index);
    }
  }
  return {};
}

// Decides which keys may stay in their descriptor when hoisting is on. Anything not listed counts
// as impure, so `[f()]` and `[a.b]` are moved out, as is a template with a substitution.
bool is_pure_key(const ast::PropName& p) {
  if (!p.is_computed()) return true;
  const ast::Expr& e = *p.as_computed().expr;
  if (e.is_this() || e.is_ident() || e.is_lit() || e.is_private_name()) return true;
  return e.is_tpl() && e.as_tpl().exprs.empty();
}

// `this`, `arguments`, `yield` and `await` mean the enclosing function's
// only outside the wrapper function (whose `this` is undefined).
class EnclosingFunctionFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_expr(const ast::Expr& e) override {
    if (found) return;
    if (e.is_this() || e.is_yield() || e.is_await() || ast::is_ident_ref_to(e, "arguments")) {
      found = true;
      return;
    }
    ast::Visit::visit_expr(e);
  }
  // A function has its own `this` and `arguments`, so nothing inside it matters here.
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    // An arrow sees the enclosing function's `this` and `arguments`.
    for (const ast::Pat& p : a.params) visit_pat(p);
    visit_block_stmt_or_expr(*a.body);
  }
  // The heritage expression and computed method keys are evaluated in the surrounding context, so
  // they are searched; method bodies are not.
  void visit_class(const ast::Class& c) override {
    if (c.super_class) visit_expr(**c.super_class);
    for (const ast::ClassMember& m : c.body)
      if (m.is_method() && m.as_method().key.is_computed())
        visit_expr(*m.as_method().key.as_computed().expr);
  }
};

bool needs_enclosing_function(const ast::Expr& e) {
  EnclosingFunctionFinder f;
  f.visit_expr(e);
  return f.found;
}

// One property under construction. `value` never stands beside `get` or `set`, since
// fold_class_methods clears the other side on each definition; a getter and a setter may share an
// entry.
struct Descriptor {
  ast::PropName key;
  std::optional<ast::Expr> value;
  std::optional<ast::Expr> set;
  std::optional<ast::Expr> get;
};

// `list` keeps the order of first definition, and `index` maps a method_key to its position there.
// For `a(){} b(){} a(){}` the list is a, b, with the second `a` as the value in slot 0.
struct DescriptorMap {
  std::vector<Descriptor> list;
  absl::flat_hash_map<std::string, size_t> index;
  bool empty() const { return list.empty(); }
};

// A function name the printer can write: reserved words get a "_" prefix.
ast::Expr sanitize_ident_name(ast::Expr e) {
  // Only the function's own name changes. The property key is stored apart, so a method `delete`
  // keeps the key "delete" while its function is named `_delete`.
  if (e.is_fn() && e.as_fn().ident) {
    ast::Ident& id = *e.as_fn().ident;
    if (std::optional<std::string> fixed = ast::verify_ident_symbol(id.sym.str()))
      id.sym = Atom(*fixed);
  }
  return e;
}

// Turns the key into the value of a descriptor's `key` field: `foo` becomes the string "foo" and a
// BigInt its digits as a string, while a computed expression is moved out of the argument.
ast::Expr key_expr(ast::PropName key) {
  switch (key.kind()) {
    case ast::PropName::Kind::Ident: {
      const ast::IdentName& n = key.as_ident();
      return b::expr_lit(b::lit_str(n.sym, {.span = n.span}));
    }
    case ast::PropName::Kind::Str:
      return b::expr_lit(ast::Lit(key.as_str()));
    case ast::PropName::Kind::Num:
      return b::expr_lit(ast::Lit(key.as_num()));
    case ast::PropName::Kind::BigInt: {
      const ast::BigInt& n = key.as_big_int();
      return b::expr_lit(b::lit_str(Atom(n.value->to_string()), {.span = n.span}));
    }
    case ast::PropName::Kind::Computed:
      return std::move(*key.as_computed().expr);
  }
  QUARN_UNREACHABLE();
}

ast::PropOrSpread kv(Atom name, ast::Expr value) {
  return b::prop_or_spread_prop(
      ast::Box<ast::Prop>(b::prop_key_value(b::prop_name_ident(name), boxed(std::move(value)))));
}

ast::Expr descriptor_object(Descriptor d) {
  ast::Vec<ast::PropOrSpread> props;
  props.push_back(kv("key", key_expr(std::move(d.key))));
  if (d.get) props.push_back(kv("get", sanitize_ident_name(std::move(*d.get))));
  if (d.set) props.push_back(kv("set", sanitize_ident_name(std::move(*d.set))));
  if (d.value) props.push_back(kv("value", sanitize_ident_name(std::move(*d.value))));
  return b::expr_object({.props = std::move(props)});
}

ast::Expr descriptor_array(DescriptorMap map) {
  // `null` holds the place of the instance list, so a class with only static members gives
  // `create_class(Name, null, [...])`.
  if (map.empty()) return b::expr_lit(b::lit_null());
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  for (Descriptor& d : map.list)
    elems.push_back(b::expr_or_spread(boxed(descriptor_object(std::move(d)))));
  return b::expr_array({.elems = std::move(elems)});
}

ast::MemberProp member_prop_of(const ast::PropName& key) {
  // A BigInt key is written as a computed string, so `10n` is reached as `["10"]`.
  if (key.is_big_int()) {
    const ast::BigInt& n = key.as_big_int();
    return b::member_prop_computed(
        boxed(b::expr_lit(b::lit_str(Atom(n.value->to_string()), {.span = n.span}))),
        {.span = n.span});
  }
  return utils::prop_name_to_member_prop(ast::clone(key));
}

}  // namespace

// Consumes the methods and returns the statements that install them. Hoisted keys leave by another
// route: they are appended to `hoisted_key_params_` and `hoisted_key_args_`, which must grow
// together because a parameter and its argument match by position.
ast::Vec<ast::Stmt> ClassLowering::fold_class_methods(const ast::Ident& class_name,
                                                      const std::optional<ast::Ident>& super_param,
                                                      ast::Vec<ast::ClassMethod> methods) {
  ast::Vec<ast::Stmt> out;
  if (methods.empty()) return out;

  // A static computed key before an instance one would be evaluated after it
  // once the descriptors are grouped by side. A key that must be evaluated
  // where the class stands moves every impure key out, in order.
  bool hoist_impure = false;
  {
    bool seen_static = false;
    // With `static [f()](){} [g()](){}` the instance list comes first in the helper call, so `g()`
    // would run before `f()`; seeing an impure instance key after an impure static one turns
    // hoisting on.
    for (const ast::ClassMethod& m : methods) {
      if (is_pure_key(m.key)) continue;
      if (m.is_static)
        seen_static = true;
      else if (seen_static)
        hoist_impure = true;
      // Reading the key as computed is valid here, because is_pure_key accepts every key that is
      // not computed. A key such as `[yield x]` turns hoisting on by itself.
      if (needs_enclosing_function(*m.key.as_computed().expr)) hoist_impure = true;
    }
  }

  DescriptorMap instance_map;
  DescriptorMap static_map;
  size_t index = 0;
  for (ast::ClassMethod& m : methods) {
    // The text key and both flags are taken before the code below moves `m.key` away. The index
    // advances for every method, so each non-literal computed key gets an entry of its own.
    std::string key = method_key(m.key, index++);
    bool pure = is_pure_key(m.key);
    bool computed = m.key.is_computed();
    ast::PropName desc_key = ast::clone(m.key);
    // The key expression becomes an argument and the descriptor refers to the new parameter. Such
    // a key always opens a new entry, as literal keys, the only computed ones that can merge, are
    // pure.
    if (hoist_impure && !pure) {
      ast::Ident prop = ast::ident_new_private("_prop", Span());
      hoisted_key_params_.push_back(b::param(b::pat_ident(prop)));
      hoisted_key_args_.push_back(
          b::expr_or_spread(boxed(utils::prop_name_to_expr(ast::take(m.key)))));
      desc_key = b::prop_name_computed(boxed(ast::Expr(prop)));
    } else if (computed) {
      // The key expression moves into the descriptor, not a copy.
      desc_key = ast::take(m.key);
    }

    // Set up anew for each method because `is_static` differs between them, and run before the
    // function is moved into its expression.
    transforms::classes::SuperAccessRewriter rewriter;
    rewriter.class_name = class_name;
    rewriter.super_class = super_param;
    rewriter.is_static = m.is_static;
    rewriter.constant_super = flags_.constant_super;
    rewriter.visit_mut_function(*m.function);

    ast::Option<ast::Ident> fn_name;
    // Accessors and computed keys stay anonymous. `m.key` is still intact here, since only
    // computed keys were moved out above.
    if (m.kind == ast::MethodKind::Method && !computed) {
      if (m.key.is_ident()) {
        // A private identifier, so that in `foo() { return foo; }` the inner `foo` still means the
        // outer binding and not the function itself.
        fn_name = ast::ident_new_private(m.key.as_ident().sym, m.key.as_ident().span);
      } else if (m.key.is_str() && utils::is_valid_binding_name(m.key.as_str().value)) {
        // A string key names the function only if it can be a binding: "ab" does, "a-b" does not.
        fn_name = ast::ident_new_private(m.key.as_str().value, m.key.as_str().span);
      }
    }
    ast::Expr fn = b::expr_fn(std::move(m.function), {.ident = std::move(fn_name)});

    DescriptorMap& map = m.is_static ? static_map : instance_map;
    // If the key is known, the entry keeps its first position and key, and the new `desc_key` is
    // dropped.
    auto [it, inserted] = map.index.try_emplace(key, map.list.size());
    if (inserted) map.list.push_back(Descriptor{std::move(desc_key), {}, {}, {}});
    Descriptor& d = map.list[it->second];
    // The later definition wins, as in a class body: `get x(){} x(){}` leaves only the method, and
    // `x(){} set x(v){}` only the setter. A getter followed by a setter keeps both.
    switch (m.kind) {
      case ast::MethodKind::Getter:
        d.value.reset();
        d.get = std::move(fn);
        break;
      case ast::MethodKind::Setter:
        d.value.reset();
        d.set = std::move(fn);
        break;
      case ast::MethodKind::Method:
        d.value = std::move(fn);
        d.get.reset();
        d.set.reset();
        break;
    }
  }

  if (flags_.set_class_methods) {
    ast::Ident proto = ast::ident_new_private("_proto", Span());
    bool proto_declared = false;
    // Emits a plain assignment for each entry with a value and leaves the accessors in the map,
    // since assignment cannot define those. An instance `a(){}` gives `_proto.a = function a(){}`,
    // a static one `Name.a = function a(){}`.
    auto assign_plain = [&](DescriptorMap& map, bool is_static) {
      DescriptorMap kept;
      for (Descriptor& d : map.list) {
        if (!d.value) {
          kept.index.emplace(std::to_string(kept.list.size()), kept.list.size());
          kept.list.push_back(std::move(d));
          continue;
        }
        // `var _proto = Name.prototype` is emitted once, just before its first use, so a class
        // with only static methods or accessors does not get it.
        if (!is_static && !proto_declared) {
          proto_declared = true;
          out.push_back(b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(b::var_decl(
              ast::VarDeclKind::Var,
              {.decls = b::list<ast::VarDeclarator>(b::var_declarator(
                   b::pat_ident(proto),
                   {.init = boxed(b::expr_member(boxed(ast::Expr(class_name)),
                                                 b::member_prop_ident("prototype")))}))})))));
        }
        ast::Expr fn = sanitize_ident_name(std::move(*d.value));
        d.value.reset();
        Span span = ast::span_of(fn);
        ast::Expr obj = is_static ? ast::Expr(class_name) : ast::Expr(proto);
        ast::Expr assign =
            b::expr_assign(ast::AssignOp::Assign,
                           b::assign_target_simple(b::simple_assign_target_member(
                               boxed(std::move(obj)), member_prop_of(d.key), {.span = span})),
                           boxed(std::move(fn)), {.span = span});
        out.push_back(b::stmt_expr(boxed(std::move(assign)), {.span = span}));
        if (d.get || d.set) {
          kept.index.emplace(std::to_string(kept.list.size()), kept.list.size());
          kept.list.push_back(std::move(d));
        }
      }
      map = std::move(kept);
    };
    assign_plain(instance_map, false);
    assign_plain(static_map, true);
  }

  // Reached with both maps empty when every method became an assignment; the helper is then
  // neither requested nor called.
  if (instance_map.empty() && static_map.empty()) return out;

  helpers::request_helper_create_class();
  ast::Ident name = class_name;
  name.span = Span();
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(boxed(ast::Expr(name))));
  bool has_static = !static_map.empty();
  args.push_back(b::expr_or_spread(boxed(descriptor_array(std::move(instance_map)))));
  // The static list is passed only if it has entries, so a class with instance members alone gives
  // `create_class(Name, [...])`.
  if (has_static) args.push_back(b::expr_or_spread(boxed(descriptor_array(std::move(static_map)))));
  out.push_back(b::stmt_expr(boxed(
      b::expr_call(b::callee_expr(boxed(ast::Expr(helpers::helper_ident("create_class", Span())))),
                   {.args = std::move(args)}))));
  return out;
}

}  // namespace quarn::compat::es2015
