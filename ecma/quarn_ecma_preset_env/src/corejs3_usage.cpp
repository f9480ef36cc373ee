// Finds the core-js 3 modules a program uses: globals, properties read from
// objects, destructured keys, iteration syntax, async functions and dynamic
// imports, kept when the targets and the configured version need them.

#include <absl/container/flat_hash_map.h>

#include <span>

#include "internal.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::preset_env {

namespace {

struct DefRow {
  std::string_view key;
  std::vector<std::string_view> modules;
};
// The rows are a view of a table defined elsewhere, which must outlive this object.
struct StaticObject {
  std::string_view name;
  std::span<const DefRow> rows;
};

#include "corejs3_defs.inc"

using Table = absl::flat_hash_map<std::string_view, const std::vector<std::string_view>*>;

// Hash indexes over the definition rows. Each Table maps a key to a pointer to the row's module
// list, so the rows themselves are not copied.
struct Defs {
  Table built_ins, instance;
  absl::flat_hash_map<std::string_view, Table> statics;
};

// Stores addresses inside the rows, so it must be given rows that live as long as the table. If a
// key occurs twice, emplace keeps the first.
Table table_of(std::span<const DefRow> rows) {
  Table t;
  for (const DefRow& r : rows) t.emplace(r.key, &r.modules);
  return t;
}

const Defs& defs() {
  static const Defs* d = [] {
    auto* out = new Defs();
    out->built_ins = table_of(kBuiltIns3);
    out->instance = table_of(kInstance3);
    for (const StaticObject& o : kStatics3) out->statics.emplace(o.name, table_of(o.rows));
    // The typed array constructors share one set of static properties. A name already entered from
    // kStatics3 would keep its own table, as emplace does not overwrite.
    for (std::string_view typed :
         {"Int8Array", "Uint8Array", "Uint8ClampedArray", "Int16Array", "Uint16Array", "Int32Array",
          "Uint32Array", "Float32Array", "Float64Array"})
      out->statics.emplace(typed, table_of(kTypedArrayStatics3));
    return out;
  }();
  return *d;
}

// Names through which a global can be read as a property, so that `window.Promise` counts as a use
// of `Promise`.
bool is_global_object(std::string_view name) {
  return name == "self" || name == "globalThis" || name == "global" || name == "window";
}

// Walks runtime code only: types name no runtime values.
class Usage : public ast::NoTypesVisit {
 public:
  explicit Usage(const PolyfillInjector& p)
      : p_(p), any_target_(preset_env_base::is_any_target(p.targets)) {}

  ModuleList required;

  // Every module the visitor finds passes through here. Proposal modules are dropped first unless
  // shipped_proposals is set; the rest must be needed by the targets and exist in the configured
  // core-js version.
  void add_modules(const std::vector<std::string_view>& names) {
    for (std::string_view n : names) {
      if (!p_.shipped_proposals && n.starts_with("esnext.")) continue;
      if (!corejs3_module_needed(n, p_.targets, any_target_, p_.core_js_version)) continue;
      required.add(n);
    }
  }

  void add_global(std::string_view name) {
    if (auto it = defs().built_ins.find(name); it != defs().built_ins.end())
      add_modules(*it->second);
  }

  // Looks a property up from the most specific meaning to the least. A hit in the object's static
  // table ends the search, so the instance table is not tried for it. An unknown object, or a
  // known one without that property, falls through to the instance table, which goes by the
  // property name alone.
  void add_named_property_deps(std::optional<std::string_view> object, std::string_view prop) {
    if (object) {
      // Does not return: the property of a global object may also match in the lookups that
      // follow.
      if (is_global_object(*object)) add_global(prop);
      if (auto s = defs().statics.find(*object); s != defs().statics.end()) {
        if (auto r = s->second.find(prop); r != s->second.end()) {
          add_modules(*r->second);
          return;
        }
      }
    }
    if (auto it = defs().instance.find(prop); it != defs().instance.end()) add_modules(*it->second);
  }

  // Just a plain identifier gives an object name. In `a.b.c`, the object of `c` is a member
  // expression, so `c` is looked up as an instance property.
  void add_property_deps(const ast::Expr& object, std::string_view prop) {
    if (const ast::Ident* id = object.get_ident())
      add_named_property_deps(id->sym.str(), prop);
    else
      add_named_property_deps(std::nullopt, prop);
  }

  // Keys are treated like property reads: `{from: f}` looks up `from`, not `f`. Rest elements and
  // keys that are strings or computed are skipped.
  void add_destructured_props(std::optional<std::string_view> object,
                              const ast::Vec<ast::ObjectPatProp>& props) {
    for (const ast::ObjectPatProp& prop : props) {
      if (const ast::KeyValuePatProp* kv = prop.get_key_value()) {
        if (const ast::IdentName* key = kv->key.get_ident())
          add_named_property_deps(object, key->sym.str());
      } else if (const ast::AssignPatProp* a = prop.get_assign()) {
        add_named_property_deps(object, a->key.id.sym.str());
      }
    }
  }

  static std::optional<std::string_view> source_name(const ast::Expr* e) {
    if (!e) return std::string_view();
    if (const ast::Ident* id = e->get_ident()) return id->sym.str();
    return std::nullopt;
  }

  // Hooks identifiers in expression position, so a name that is merely declared does not count as
  // a use of a global.
  void visit_expr(const ast::Expr& e) override {
    ast::NoTypesVisit::visit_expr(e);
    if (const ast::Ident* id = e.get_ident()) add_global(id->sym.str());
  }

  // For `Promise.all`, visiting the object first reports the global `Promise`, and the property
  // lookup then reports `all` on it. Without the explicit visit of the object the first half would
  // be lost, as the base visit is not called here.
  void visit_member_expr(const ast::MemberExpr& m) override {
    visit_expr(*m.obj);
    if (const ast::IdentName* id = m.prop.get_ident()) {
      add_property_deps(*m.obj, id->sym.str());
    } else if (const ast::ComputedPropName* c = m.prop.get_computed()) {
      if (const ast::Lit* lit = c->expr->get_lit())
        if (const ast::Str* s = lit->get_str()) add_property_deps(*m.obj, s->value.str());
      // The key is walked even if it was a string, because other keys may contain code that uses
      // globals.
      visit_expr(*c->expr);
    }
  }

  void visit_super_prop_expr(const ast::SuperPropExpr& s) override {
    if (const ast::ComputedPropName* c = s.prop.get_computed()) visit_expr(*c->expr);
  }

  // Testing for a property counts as reading it: `"from" in Array` is looked up like `Array.from`.
  void visit_bin_expr(const ast::BinExpr& b) override {
    ast::NoTypesVisit::visit_bin_expr(b);
    if (b.op != ast::BinaryOp::In) return;
    if (const ast::Lit* lit = b.left->get_lit())
      if (const ast::Str* s = lit->get_str()) add_property_deps(*b.right, s->value.str());
  }

  void visit_var_declarator(const ast::VarDeclarator& d) override {
    ast::NoTypesVisit::visit_var_declarator(d);
    if (const ast::ObjectPat* o = d.name.get_object())
      add_destructured_props(source_name(d.init.has_value() ? &**d.init : nullptr), o->props);
  }

  // Covers destructuring without a declaration, as in `({from} = Array)`.
  void visit_assign_expr(const ast::AssignExpr& a) override {
    ast::NoTypesVisit::visit_assign_expr(a);
    if (const ast::AssignTargetPat* pat = a.left.get_pat())
      if (const ast::ObjectPat* o = pat->get_object())
        add_destructured_props(source_name(&*a.right), o->props);
  }

  // Array destructuring takes its values through the iterator protocol, so `[a, b] = x` needs the
  // iterator modules whatever `x` is.
  void visit_array_pat(const ast::ArrayPat& p) override {
    ast::NoTypesVisit::visit_array_pat(p);
    add_modules(kCommonIterators);
  }

  // Spread arguments and array elements, as in `f(...xs)` and `[...xs]`, are iterated; ordinary
  // ones add nothing.
  void visit_expr_or_spread(const ast::ExprOrSpread& e) override {
    ast::NoTypesVisit::visit_expr_or_spread(e);
    if (e.spread.has_value()) add_modules(kCommonIterators);
  }

  void visit_for_of_stmt(const ast::ForOfStmt& f) override {
    ast::NoTypesVisit::visit_for_of_stmt(f);
    add_modules(kCommonIterators);
  }

  // Only the delegating form, `yield* xs`, iterates its operand.
  void visit_yield_expr(const ast::YieldExpr& y) override {
    ast::NoTypesVisit::visit_yield_expr(y);
    if (y.delegate) add_modules(kCommonIterators);
  }

  // An async function returns a promise even if its body never mentions `Promise`, so the
  // identifier lookup would miss the dependency.
  void visit_function(const ast::Function& f) override {
    ast::NoTypesVisit::visit_function(f);
    if (f.is_async) add_modules(kPromiseDependencies);
  }

  // `import()` also yields a promise without naming it.
  void visit_call_expr(const ast::CallExpr& c) override {
    ast::NoTypesVisit::visit_call_expr(c);
    if (c.callee.is_import()) add_modules(kPromiseDependencies);
  }

 private:
  const PolyfillInjector& p_;
  bool any_target_;
};

}  // namespace

// Returns a copy of the list in order of discovery, so the result does not depend on the visitor
// that is destroyed here.
std::vector<std::string_view> corejs3_usage(const PolyfillInjector& p,
                                            const ast::Program& program) {
  Usage u(p);
  if (const ast::Module* m = program.get_module()) {
    for (const ast::ModuleItem& item : m->body) u.visit_module_item(item);
  } else {
    for (const ast::Stmt& s : program.as_script().body) u.visit_stmt(s);
  }
  return u.required.names();
}

}  // namespace quarn::preset_env
