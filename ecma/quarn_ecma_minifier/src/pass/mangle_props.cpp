// Property mangling: a first walk learns which property names the program's
// own objects use, a second gives each such name one short name everywhere.
#include <deque>
#include <string>
#include <string_view>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/internal_error.h"
#include "quarn/common/json.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/minifier/mangle.h"
#include "quarn/ecma/transforms/base/rename.h"
#include "quarn/ecma/usage_analyzer/analyzer.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

namespace b = ast::build;

constexpr std::string_view kDomProps =
#include "domprops.json.inc"
    ;
constexpr std::string_view kJsProps =
#include "jsprops.json.inc"
    ;

// The names stay in `texts`; the set views them.
struct ReservedNames {
  std::deque<std::string> texts;
  absl::flat_hash_set<std::string_view> set;

  void add(std::string_view json, const char* failure) {
    auto parsed = json::parse(json);
    if (!parsed.is_ok() || !parsed.value().is_array()) internal_error(failure);
    for (const json::Value& v : parsed.value().as_array()) {
      if (!v.is_string()) internal_error(failure);
      set.insert(texts.emplace_back(v.as_string()));
    }
  }
};

const ReservedNames& builtin_reserved_properties() {
  static const ReservedNames names = [] {
    ReservedNames n;
    n.add(kDomProps, "failed to parse domprops.json for property mangler");
    n.add(kJsProps, "Failed to parse jsprops.json for property mangler");
    return n;
  }();
  return names;
}

class PropertyManglingState {
 public:
  PropertyManglingState(const ManglePropertiesOptions& options, const std::string& alphabet)
      : regex_(options.regex.get()), alphabet_(alphabet) {
    for (const std::string& r : options.reserved) reserved_.insert(r);
  }

  bool is_reserved(const Atom& name) const {
    std::string_view text = name.str();
    return is_builtin_reserved_property(text) || reserved_.contains(text);
  }

  bool should_mangle(const Atom& name) const {
    if (regex_ != nullptr && !regex_->is_match(name.str())) return false;
    if (is_reserved(name)) return false;
    return cache_.contains(name) || names_to_mangle_.contains(name);
  }

  void add(const Atom& name) {
    seen(name);
    if (!unmangleable_.contains(name) && !is_reserved(name)) names_to_mangle_.insert(name);
    if (!should_mangle(name)) unmangleable_.insert(name);
  }

  // A property text the program writes, collected or not.
  void seen(const Atom& name) { seen_.insert(name); }

  std::optional<Atom> gen_name(const Atom& name) {
    if (!should_mangle(name)) return std::nullopt;
    auto [it, inserted] = cache_.try_emplace(name);
    if (inserted) it->second = next_name();
    return it->second;
  }

  // A new name never equals one that keeps its text (`{ _a, a }` with a
  // regex for `_`), nor a reserved one that a prototype may hold.
  Atom next_name() {
    for (;;) {
      Atom n = transforms::encode_base54_name(alphabet_, counter_);
      if (is_reserved(n)) continue;
      if (seen_.contains(n) && !should_mangle(n)) continue;
      return n;
    }
  }

  void rename_str(ast::Str& s) {
    if (auto n = gen_name(s.value)) {
      s.value = *n;
      s.raw = {};
    }
  }

 private:
  absl::flat_hash_set<std::string_view> reserved_;
  const Regex* regex_;
  absl::flat_hash_set<Atom> names_to_mangle_;
  absl::flat_hash_set<Atom> unmangleable_;
  absl::flat_hash_set<Atom> seen_;
  absl::flat_hash_map<Atom, Atom> cache_;
  const std::string& alphabet_;
  std::size_t counter_ = 0;
};

// `Object.defineProperty(o, "name", ...)`: the literal that names a property.
template <class Call>
auto define_property_name(Call& n) -> decltype(&n.args[1].expr->as_lit().as_str()) {
  if (!n.callee.is_expr() || n.args.size() < 2) return nullptr;
  const ast::Expr& callee = *n.callee.as_expr();
  if (!callee.is_member()) return nullptr;
  const ast::MemberExpr& m = callee.as_member();
  if (!m.obj->is_ident() || m.obj->as_ident().sym != "Object" || !m.prop.is_ident() ||
      m.prop.as_ident().sym != "defineProperty")
    return nullptr;
  auto& arg = n.args[1];
  if (arg.spread || !arg.expr->is_lit() || !arg.expr->as_lit().is_str()) return nullptr;
  return &arg.expr->as_lit().as_str();
}

class PropertyNameCollector final : public ast::Visit {
 public:
  PropertyNameCollector(const usage_analyzer::ProgramData& data, PropertyManglingState& state)
      : data_(data), state_(state) {}

  void visit_prop_name(const ast::PropName& n) override {
    if (n.is_ident())
      state_.add(n.as_ident().sym);
    else if (n.is_str())
      state_.add(n.as_str().value);
    else if (n.is_computed())
      visit_expr(*n.as_computed().expr);
  }

  // `{ x } = o` and `const { x } = o` read the property `x`.
  void visit_assign_pat_prop(const ast::AssignPatProp& n) override {
    state_.add(n.key.id.sym);
    ast::Visit::visit_assign_pat_prop(n);
  }

  void visit_member_expr(const ast::MemberExpr& n) override {
    visit_expr(*n.obj);
    if (n.prop.is_computed()) {
      const ast::Expr& key = *n.prop.as_computed().expr;
      visit_expr(key);
      if (key.is_lit() && key.as_lit().is_str()) state_.seen(key.as_lit().as_str().value);
    }
    if (!n.prop.is_ident()) return;
    state_.seen(n.prop.as_ident().sym);
    const ast::Expr* root = &*n.obj;
    while (root->is_member()) root = &*root->as_member().obj;
    if (!root->is_ident()) return;
    const usage_analyzer::VarUsage* u = data_.find(ast::to_id(root->as_ident()));
    if (u != nullptr && u->declared) state_.add(n.prop.as_ident().sym);
  }

  void visit_call_expr(const ast::CallExpr& n) override {
    ast::Visit::visit_call_expr(n);
    if (const ast::Str* s = define_property_name(n)) state_.add(s->value);
  }

 private:
  const usage_analyzer::ProgramData& data_;
  PropertyManglingState& state_;
};

class PropertyNameMangler final : public ast::VisitMut {
 public:
  explicit PropertyNameMangler(PropertyManglingState& state) : state_(state) {}

  void visit_mut_prop_name(ast::PropName& n) override {
    if (n.is_ident()) {
      if (auto name = state_.gen_name(n.as_ident().sym)) n.as_ident().sym = *name;
    } else if (n.is_str()) {
      state_.rename_str(n.as_str());
    } else if (n.is_computed()) {
      visit_mut_expr(*n.as_computed().expr);
    }
  }

  void visit_mut_member_expr(ast::MemberExpr& n) override {
    visit_mut_expr(*n.obj);
    if (n.prop.is_computed()) {
      visit_mut_expr(*n.prop.as_computed().expr);
    } else if (n.prop.is_ident()) {
      if (auto name = state_.gen_name(n.prop.as_ident().sym)) n.prop.as_ident().sym = *name;
    }
  }

  // `super.x` reaches the methods the class literal names.
  void visit_mut_super_prop_expr(ast::SuperPropExpr& n) override {
    if (n.prop.is_computed()) {
      visit_mut_expr(*n.prop.as_computed().expr);
    } else if (n.prop.is_ident()) {
      if (auto name = state_.gen_name(n.prop.as_ident().sym)) n.prop.as_ident().sym = *name;
    }
  }

  void visit_mut_call_expr(ast::CallExpr& n) override {
    ast::VisitMut::visit_mut_call_expr(n);
    if (ast::Str* s = define_property_name(n)) state_.rename_str(*s);
  }

  void visit_mut_prop(ast::Prop& n) override {
    if (n.is_shorthand()) {
      ast::Ident id = std::move(n.as_shorthand());
      std::optional<Atom> name = state_.gen_name(id.sym);
      ast::PropName key = b::prop_name_ident(name.value_or(id.sym), {.span = id.span});
      n = b::prop_key_value(
          std::move(key),
          b::boxed(
              b::expr_ident(id.sym, {.span = id.span, .ctxt = id.ctxt, .optional = id.optional})));
      return;
    }
    if (n.is_assign()) {
      visit_mut_expr(*n.as_assign().value);
      return;
    }
    ast::VisitMut::visit_mut_prop(n);
  }

  // A destructured shorthand whose property changes name keeps its binding:
  // `{ x = 1 }` becomes `{ <new>: x = 1 }`.
  void visit_mut_object_pat_prop(ast::ObjectPatProp& n) override {
    ast::VisitMut::visit_mut_object_pat_prop(n);
    if (!n.is_assign()) return;
    ast::AssignPatProp& a = n.as_assign();
    std::optional<Atom> name = state_.gen_name(a.key.id.sym);
    if (!name) return;
    Span span = a.span;
    ast::PropName key = b::prop_name_ident(*name, {.span = a.key.id.span});
    ast::Pat value = b::pat_ident(std::move(a.key.id), {.type_ann = std::move(a.key.type_ann)});
    if (a.value)
      value =
          b::pat_assign(ast::Box<ast::Pat>(std::move(value)), std::move(*a.value), {.span = span});
    n = b::object_pat_prop_key_value(std::move(key), ast::Box<ast::Pat>(std::move(value)));
  }

 private:
  PropertyManglingState& state_;
};

}  // namespace

bool is_builtin_reserved_property(std::string_view name) {
  return builtin_reserved_properties().set.contains(name);
}

void mangle_properties(ast::Program& program, const ManglePropertiesOptions& options,
                       const std::string& alphabet) {
  PropertyManglingState state(options, alphabet);
  // Only declarations matter here: a fresh mark stands for the unresolved one.
  usage_analyzer::ProgramData data =
      usage_analyzer::analyze_usage(program, SyntaxContext::empty().apply_mark(Mark::make()));
  PropertyNameCollector(data, state).visit_program(program);
  PropertyNameMangler(state).visit_mut_program(program);
}

}  // namespace quarn::minifier
