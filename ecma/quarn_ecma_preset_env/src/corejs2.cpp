// The core-js 2 built-in data and the usage detector: identifiers, member
// reads, destructured keys and three iterator forms mapped to core-js 2
// modules, kept when the targets lack them.

#include <absl/container/flat_hash_map.h>

#include "internal.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::preset_env {

namespace {

struct BrowserCell {
  uint8_t browser;
  Version version;
};
// Names a slice of kCompat2Cells: a row with first 10 and count 3 owns cells 10, 11 and 12.
struct Compat2Row {
  std::string_view module;
  uint32_t first, count;
};
struct DefRow {
  std::string_view key;
  std::vector<std::string_view> modules;
};
struct StaticRow2 {
  std::string_view object, key;
  std::vector<std::string_view> modules;
};

#include "corejs2_data.inc"
#include "corejs2_defs.inc"

// The order of rows is the order corejs2_needed reports. The index stores positions, not pointers,
// because rows may reallocate while it is being filled.
struct Data {
  std::vector<std::pair<std::string_view, Versions>> rows;  // in the data's order
  absl::flat_hash_map<std::string_view, size_t> index;
};

// Built on the first call and never freed, so the pointers that corejs2_compat hands out stay
// valid for the rest of the run.
const Data& data() {
  static const Data* d = [] {
    auto* out = new Data();
    for (const Compat2Row& r : kCompat2) {
      // Browsers without a cell keep the value that a default Versions gives them.
      Versions v;
      for (uint32_t k = 0; k < r.count; ++k)
        v.versions[kCompat2Cells[r.first + k].browser] = kCompat2Cells[r.first + k].version;
      // Must come before the push: size() is at this point the position the new row will get.
      out->index.emplace(r.module, out->rows.size());
      out->rows.emplace_back(r.module, v);
    }
    return out;
  }();
  return *d;
}

// Scans in table order and returns the first match, or nullptr. The result points into the table,
// so the table must outlive it.
template <class Rows>
const std::vector<std::string_view>* find_row(const Rows& rows, std::string_view key) {
  for (const DefRow& r : rows)
    if (r.key.size() == key.size() && r.key == key) return &r.modules;
  return nullptr;
}

bool is_static_object(std::string_view name) {
  for (std::string_view o :
       {"Array", "Date", "Object", "Math", "String", "Number", "Promise", "Reflect"})
    if (o == name) return true;
  return false;
}

const std::vector<std::string_view>* find_static(std::string_view object, std::string_view key) {
  for (const StaticRow2& r : kStatic2)
    if (r.object == object && r.key == key) return &r.modules;
  return nullptr;
}

// Collects modules in `required` during the walk. Where an override calls the base visit, it does
// so first, so modules found in nested code are listed before those of the construct around it.
// The injector is held by reference and must outlive the visitor.
class Usage2 : public ast::Visit {
 public:
  explicit Usage2(const PolyfillInjector& p)
      : p_(p), any_target_(preset_env_base::is_any_target(p.targets)) {}

  ModuleList required;

  // A module without compat data is kept, since nothing shows that the targets have it. With
  // any_target set, the data is not consulted at all.
  void add_modules(const std::vector<std::string_view>& names) {
    for (std::string_view n : names) {
      if (!any_target_) {
        const Versions* c = corejs2_compat(n);
        if (c && !preset_env_base::should_enable(p_.targets, *c, true)) continue;
      }
      required.add(n);
    }
  }

  void ident(std::string_view name) {
    if (auto* m = find_row(kBuiltIns2, name)) add_modules(*m);
  }

  // The two lookups are independent: a hit in the static table does not stop the key from being
  // tried as an instance property too.
  void add_pattern_key_modules(std::optional<std::string_view> object, std::string_view key) {
    if (object && is_static_object(*object))
      if (auto* m = find_static(*object, key)) add_modules(*m);
    if (auto* m = find_row(kInstance2, key)) add_modules(*m);
  }

  // Treats `const {from} = Array` as a read of `Array.from`. For `{a: x}` the key `a` counts, not
  // the binding `x`. String keys, computed keys and rest elements name nothing here and are passed
  // over. A null source, or one that is not a plain identifier, leaves just the instance lookup.
  void add_pattern_modules(const ast::Expr* source, const ast::Vec<ast::ObjectPatProp>& props) {
    std::optional<std::string_view> object;
    if (source)
      if (const ast::Ident* id = source->get_ident()) object = id->sym.str();
    for (const ast::ObjectPatProp& prop : props) {
      if (const ast::KeyValuePatProp* kv = prop.get_key_value()) {
        if (const ast::IdentName* key = kv->key.get_ident())
          add_pattern_key_modules(object, key->sym.str());
      } else if (const ast::AssignPatProp* a = prop.get_assign()) {
        add_pattern_key_modules(object, a->key.id.sym.str());
      }
    }
  }

  // Matches the spelling `Symbol.iterator` by name, without checking scopes. `Symbol["iterator"]`
  // does not match, because its property is computed.
  static bool is_symbol_iterator_member(const ast::Expr& e) {
    const ast::MemberExpr* m = e.get_member();
    if (!m) return false;
    const ast::Ident* obj = m->obj->get_ident();
    const ast::IdentName* prop = m->prop.get_ident();
    return obj && obj->sym == "Symbol" && prop && prop->sym == "iterator";
  }

  void visit_ident(const ast::Ident& i) override { ident(i.sym.str()); }

  // Walks the object and a computed key by hand in place of the base visit. `a["b"]` is then
  // looked up like `a.b`, while `a[b]` has no fixed name and ends once `b` has been walked.
  void visit_member_expr(const ast::MemberExpr& m) override {
    visit_expr(*m.obj);
    std::optional<std::string_view> name;
    if (const ast::IdentName* id = m.prop.get_ident()) {
      name = id->sym.str();
    } else if (const ast::ComputedPropName* c = m.prop.get_computed()) {
      visit_expr(*c->expr);
      if (const ast::Lit* lit = c->expr->get_lit())
        if (const ast::Str* s = lit->get_str()) name = s->value.str();
    }
    if (!name) return;
    if (auto* r = find_row(kInstance2, *name)) add_modules(*r);
    if (const ast::Ident* obj = m.obj->get_ident(); obj && is_static_object(obj->sym.str()))
      if (auto* r = find_static(obj->sym.str(), *name)) add_modules(*r);
  }

  // A property read through `super` is not looked up; a computed key is still walked because it
  // can hold any expression.
  void visit_super_prop_expr(const ast::SuperPropExpr& s) override {
    if (const ast::ComputedPropName* c = s.prop.get_computed()) visit_expr(*c->expr);
  }

  // Catches the explicit iterator call `x[Symbol.iterator]()`.
  void visit_call_expr(const ast::CallExpr& c) override {
    ast::Visit::visit_call_expr(c);
    if (const ast::Box<ast::Expr>* callee = c.callee.get_expr())
      if (const ast::MemberExpr* m = (*callee)->get_member())
        if (const ast::ComputedPropName* k = m->prop.get_computed();
            k && is_symbol_iterator_member(*k->expr))
          add_modules(kDomIterable);
  }

  // Catches the feature test `Symbol.iterator in x`.
  void visit_bin_expr(const ast::BinExpr& b) override {
    ast::Visit::visit_bin_expr(b);
    if (b.op == ast::BinaryOp::In && is_symbol_iterator_member(*b.left)) add_modules(kDomIterable);
  }

  // `yield* x` iterates over `x`; a plain `yield` does not.
  void visit_yield_expr(const ast::YieldExpr& y) override {
    ast::Visit::visit_yield_expr(y);
    if (y.delegate) add_modules(kDomIterable);
  }

  void visit_var_declarator(const ast::VarDeclarator& d) override {
    ast::Visit::visit_var_declarator(d);
    if (const ast::ObjectPat* o = d.name.get_object())
      add_pattern_modules(d.init.has_value() ? &**d.init : nullptr, o->props);
  }

  // The assignment form of destructuring, `({from} = Array)`, has no declarator and so needs its
  // own hook.
  void visit_assign_expr(const ast::AssignExpr& a) override {
    ast::Visit::visit_assign_expr(a);
    if (const ast::AssignTargetPat* pat = a.left.get_pat())
      if (const ast::ObjectPat* o = pat->get_object()) add_pattern_modules(&*a.right, o->props);
  }

 private:
  inline static const std::vector<std::string_view> kDomIterable = {"web.dom.iterable"};
  const PolyfillInjector& p_;
  bool any_target_;
};

}  // namespace

const Versions* corejs2_compat(std::string_view name) {
  auto it = data().index.find(name);
  return it == data().index.end() ? nullptr : &data().rows[it->second].second;
}

size_t corejs2_size() {
  return data().rows.size();
}

// Starts from the data rows, so a module that has no row cannot appear here, whereas
// Usage2::add_modules would keep it.
std::vector<std::string_view> corejs2_needed(const Versions& targets, bool any_target) {
  std::vector<std::string_view> out;
  for (const auto& [name, v] : data().rows)
    if (any_target || preset_env_base::should_enable(targets, v, true)) out.push_back(name);
  return out;
}

std::vector<std::string_view> corejs2_usage(const PolyfillInjector& p,
                                            const ast::Program& program) {
  Usage2 u(p);
  if (const ast::Module* m = program.get_module()) {
    for (const ast::ModuleItem& item : m->body) u.visit_module_item(item);
  } else {
    for (const ast::Stmt& s : program.as_script().body) u.visit_stmt(s);
  }
  return u.required.names();
}

}  // namespace quarn::preset_env
