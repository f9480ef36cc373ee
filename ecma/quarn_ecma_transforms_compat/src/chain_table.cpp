// The compatibility chain's table: each member's selection and how its pass
// is applied to a whole program.

#include "quarn/ecma/transforms/compat/chain_table.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "quarn/ecma/compat/bugfixes/bugfixes.h"
#include "quarn/ecma/compat/es2015/arrow.h"
#include "quarn/ecma/compat/es2015/block_scoped_fn.h"
#include "quarn/ecma/compat/es2015/block_scoping.h"
#include "quarn/ecma/compat/es2015/classes.h"
#include "quarn/ecma/compat/es2015/computed_props.h"
#include "quarn/ecma/compat/es2015/destructuring.h"
#include "quarn/ecma/compat/es2015/duplicate_keys.h"
#include "quarn/ecma/compat/es2015/for_of.h"
#include "quarn/ecma/compat/es2015/function_name.h"
#include "quarn/ecma/compat/es2015/generator.h"
#include "quarn/ecma/compat/es2015/instanceof.h"
#include "quarn/ecma/compat/es2015/nested_rest.h"
#include "quarn/ecma/compat/es2015/new_target.h"
#include "quarn/ecma/compat/es2015/object_super.h"
#include "quarn/ecma/compat/es2015/parameters.h"
#include "quarn/ecma/compat/es2015/shorthand_property.h"
#include "quarn/ecma/compat/es2015/spread.h"
#include "quarn/ecma/compat/es2015/sticky_regex.h"
#include "quarn/ecma/compat/es2015/template_literal.h"
#include "quarn/ecma/compat/es2015/typeof_symbol.h"
#include "quarn/ecma/compat/es2016/exponentiation.h"
#include "quarn/ecma/compat/es2017/async_to_generator.h"
#include "quarn/ecma/compat/es2018/object_rest_spread.h"
#include "quarn/ecma/compat/es2019/optional_catch_binding.h"
#include "quarn/ecma/compat/es2020/export_namespace_from.h"
#include "quarn/ecma/compat/es2020/nullish_coalescing.h"
#include "quarn/ecma/compat/es2020/optional_chaining.h"
#include "quarn/ecma/compat/es2021/logical_assignments.h"
#include "quarn/ecma/compat/es2022/auto_accessors.h"
#include "quarn/ecma/compat/es2022/class_properties.h"
#include "quarn/ecma/compat/es2022/static_blocks.h"
#include "quarn/ecma/compat/es3/member_expr_lits.h"
#include "quarn/ecma/compat/es3/prop_lits.h"
#include "quarn/ecma/compat/es3/reserved_word.h"
#include "quarn/ecma/compat/regexp_lowering.h"
#include "quarn/ecma/transforms/compat/class_fields_use_set.h"
#include "quarn/ecma/transforms/compat/compat.h"
#include "quarn/ecma/utils/subtree_census.h"
#include "quarn/ecma/visit/no_types.h"
#include "quarn/ecma/visit/traversal.h"

namespace quarn::transforms::compat {

namespace {

namespace es2015 = quarn::compat::es2015;

// Each member's pass is made afresh on the stack for every file from what
// the configuration fixed when the chain was built (`make`, given the file's
// marks and comments): its per-file state (marks, comments, temporaries)
// starts empty, and nothing of one file reaches the next.

// A pass with statement-list entries, over the module's items or the
// script's statements.
template <class Make>
MemberPass over_lists(Make make) {
  return [make](ast::Program& p, const ChainCall& call) {
    auto pass = make(call);
    if (p.is_module())
      pass.visit_mut_module_items(p.as_module().body);
    else
      pass.visit_mut_stmts(p.as_script().body);
  };
}

// A single-node pass, item by item.
template <class Make>
MemberPass over_items(Make make) {
  return [make](ast::Program& p, const ChainCall& call) {
    auto pass = make(call);
    if (p.is_module()) {
      for (ast::ModuleItem& item : p.as_module().body) pass.visit_mut_module_item(item);
    } else {
      for (ast::Stmt& s : p.as_script().body) pass.visit_mut_stmt(s);
    }
  };
}

// A pass with its own module and script entries (declarations it adds at the
// top of the program).
template <class Make>
MemberPass over_program(Make make) {
  return [make](ast::Program& p, const ChainCall& call) { make(call).visit_mut_program(p); };
}

// A pass that takes nothing from the file.
#define QUARN_MAKE(...) [=](const ChainCall&) { return __VA_ARGS__; }

// Whether a program holds a brand check (`#x in o`), a private method or
// accessor.
class PrivateInFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_bin_expr(const ast::BinExpr& e) override {
    if (e.op == ast::BinaryOp::In && e.left->is_private_name()) found = true;
    if (!found) ast::NoTypesVisit::visit_bin_expr(e);
  }
};

class PrivateMethodFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_private_method(const ast::PrivateMethod&) override { found = true; }
  // Lowered into accessor methods.
  void visit_auto_accessor(const ast::AutoAccessor&) override { found = true; }
  void visit_class(const ast::Class& c) override {
    if (!found) ast::NoTypesVisit::visit_class(c);
  }
};

bool has_private_method(const ast::Program& p) {
  PrivateMethodFinder f;
  ast::visit_with(p, f);
  return f.found;
}

bool has_private_in(const ast::Program& p) {
  PrivateInFinder f;
  ast::visit_with(p, f);
  return f.found;
}

bool feature_on(const CompatConfig& c, std::string_view feature) {
  return c.preset_env_selection->enabled[*preset_env::feature_from_str(feature)];
}

// ---- selections that the edition or the feature alone do not decide --------

// Fields become assignments by the assumption; for browser targets only where
// the targets need the fields lowered.
// No engine parses `accessor`: every target runs the member, and a file
// without one never does (its census bit).
bool select_auto_accessors(const ChainRow&, const CompatConfig& c) {
  return !c.preset_env || c.preset_env_selection;
}

bool select_fields_use_set(const ChainRow&, const CompatConfig& c) {
  if (!c.assumptions.set_public_class_fields) return false;
  if (!c.preset_env) return true;
  return c.preset_env_selection && feature_on(c, "transform-class-properties");
}

// For browser targets the first regular-expression member lowers every
// selected regular-expression feature; the other two stay off.
bool select_regexp_es2022(const ChainRow& row, const CompatConfig& c) {
  if (!c.preset_env) return c.target < row.edition;
  return c.preset_env_selection && c.preset_env_selection->regexp.on;
}

// Private methods and accessors have no member of their own: a target
// without them has the classes lowered whole.
bool select_class_properties(const ChainRow& row, const CompatConfig& c) {
  if (!c.preset_env) return c.target < row.edition;
  return c.preset_env_selection && (feature_on(c, "transform-class-properties") ||
                                    feature_on(c, "transform-private-methods"));
}

// A browser target that has class fields but no private methods has the
// classes lowered whole when the program holds a private method or accessor.
bool for_private_methods_only(const CompatConfig& c) {
  return c.preset_env_selection && !feature_on(c, "transform-class-properties");
}

// The class-properties lowering takes static blocks and `#x in` apart with
// the rest of the class; without it (browser targets that have class fields)
// they have members of their own.
bool select_with_class_parts(const ChainRow& row, const CompatConfig& c) {
  bool on =
      c.preset_env ? c.preset_env_selection && feature_on(c, row.feature) : c.target < row.edition;
  return on && (!member_on(*chain_row("class_properties"), c) || for_private_methods_only(c));
}

// ---- members that share one walk ---------------------------------------------

// What the configuration gives the hook members that take settings.
struct HookSettings {
  bool no_document_all = false;
  bool pure_getters = false;
  bool loose = false;
  es2015::ForOfConfig for_of;
};

HookSettings hook_settings(const CompatConfig& c) {
  return {.no_document_all = c.assumptions.no_document_all,
          .pure_getters = c.assumptions.pure_getters,
          .loose = c.loose,
          .for_of = {.loose = c.loose, .assume_array = c.loose || c.assumptions.iterable_is_array}};
}

// Groups of hook members that may share a walk, each in the chain's order:
// where two or more of a group run one after the other, the first runs the
// group's walk with those members switched on and the others run nothing.

// Property keys, member names and reserved words; the renamed exports are
// exported again at the end of the program's list, so the walk starts there.
MemberPass build_es5_group(std::span<const bool> on, const HookSettings&) {
  using Chain =
      ast::HookChain<quarn::compat::es3::PropLitsHooks, quarn::compat::es3::MemberExprLitsHooks,
                     quarn::compat::es3::Es3ReservedWordsHooks>;
  std::array<bool, Chain::kSize> active{};
  std::copy_n(on.begin(), Chain::kSize, active.begin());
  return over_lists([active](const ChainCall&) {
    ast::TraversalVisitMut<Chain> walk(Chain(quarn::compat::es3::PropLitsHooks(),
                                             quarn::compat::es3::MemberExprLitsHooks(),
                                             quarn::compat::es3::Es3ReservedWordsHooks(true)));
    for (size_t i = 0; i < Chain::kSize; ++i) walk.hooks().set_active(i, active[i]);
    return walk;
  });
}

// Arrows, the single-node members after them and computed keys: the arrows'
// scopes end with the program, which declares what the top level gave them;
// computed keys declare temporaries in statement lists, so the walk starts at
// the program's list.
MemberPass build_arrow_group(std::span<const bool> on, const HookSettings& s) {
  using Chain = ast::HookChain<es2015::ArrowHooks, es2015::DuplicateKeysHooks,
                               es2015::StickyRegexHooks, es2015::InstanceOfHooks,
                               es2015::TypeOfSymbolHooks, es2015::ComputedPropsHooks>;
  std::array<bool, Chain::kSize> active{};
  std::copy_n(on.begin(), Chain::kSize, active.begin());
  return [active, loose = s.loose](ast::Program& p, const ChainCall& call) {
    // Super properties come only from the source.
    bool supers = ecma::census_has(call.census, ecma::SyntaxFeature::Super);
    ast::TraversalVisitMut<Chain> walk(
        Chain(es2015::ArrowHooks(call.unresolved_mark, supers), es2015::DuplicateKeysHooks(),
              es2015::StickyRegexHooks(), es2015::InstanceOfHooks(), es2015::TypeOfSymbolHooks(),
              es2015::ComputedPropsHooks({.loose = loose})));
    for (size_t i = 0; i < Chain::kSize; ++i) walk.hooks().set_active(i, active[i]);
    if (p.is_module())
      walk.visit_mut_module_items(p.as_module().body);
    else
      walk.visit_mut_stmts(p.as_script().body);
    if (active[0]) walk.hooks().member<0>().finish(p);
  };
}

// new.target, spread, super in object literals, shorthand properties,
// function names and for-of loops; the loops declare flags and spread and
// super their temporaries in statement lists, so the walk starts at the
// program's list. Without the first three (most files) the walk of the last
// three alone, whose hooks the others' do not slow.
MemberPass build_names_group(std::span<const bool> on, const HookSettings& s) {
  using Chain =
      ast::HookChain<es2015::NewTargetHooks, es2015::SpreadHooks, es2015::ObjectSuperHooks,
                     es2015::ShorthandPropertyHooks, es2015::FunctionNameHooks, es2015::ForOfHooks>;
  using Names =
      ast::HookChain<es2015::ShorthandPropertyHooks, es2015::FunctionNameHooks, es2015::ForOfHooks>;
  constexpr size_t kNamesAt = Chain::kSize - Names::kSize;
  if (std::none_of(on.begin(), on.begin() + kNamesAt, [](bool b) { return b; })) {
    std::array<bool, Names::kSize> active{};
    std::copy_n(on.begin() + kNamesAt, Names::kSize, active.begin());
    return over_lists([active, config = s.for_of](const ChainCall&) {
      ast::TraversalVisitMut<Names> walk{Names(es2015::ShorthandPropertyHooks(),
                                               es2015::FunctionNameHooks(),
                                               es2015::ForOfHooks(config))};
      for (size_t i = 0; i < Names::kSize; ++i) walk.hooks().set_active(i, active[i]);
      return walk;
    });
  }
  std::array<bool, Chain::kSize> active{};
  std::copy_n(on.begin(), Chain::kSize, active.begin());
  // Spread is loose when the loops are.
  return over_lists([active, config = s.for_of](const ChainCall&) {
    ast::TraversalVisitMut<Chain> walk{
        Chain(es2015::NewTargetHooks(), es2015::SpreadHooks({.loose = config.loose}),
              es2015::ObjectSuperHooks(), es2015::ShorthandPropertyHooks(),
              es2015::FunctionNameHooks(), es2015::ForOfHooks(config))};
    for (size_t i = 0; i < Chain::kSize; ++i) walk.hooks().set_active(i, active[i]);
    return walk;
  });
}

// Whether a subtree holds what the running short-circuit members rewrite:
// logical assignments, `??` (and `??=`), `?.` (a call or tag of a chain holds
// one below), `catch` without a binding. Functions, arrows and classes are
// read once per run.
class ShortCircuitFinder : public ast::NoTypesVisit {
 public:
  ShortCircuitFinder(std::span<const bool, 4> on, utils::SubtreeCensus& census)
      : on_(on), census_(census) {}
  bool found = false;
  void visit_expr(const ast::Expr& e) override {
    if (!found) ast::NoTypesVisit::visit_expr(e);
  }
  void visit_stmt(const ast::Stmt& s) override {
    if (!found) ast::NoTypesVisit::visit_stmt(s);
  }
  void visit_bin_expr(const ast::BinExpr& e) override {
    if (on_[1] && e.op == ast::BinaryOp::NullishCoalescing) found = true;
    ast::NoTypesVisit::visit_bin_expr(e);
  }
  void visit_assign_expr(const ast::AssignExpr& e) override {
    switch (e.op) {
      case ast::AssignOp::AndAssign:
      case ast::AssignOp::OrAssign:
        found = found || on_[0];
        break;
      case ast::AssignOp::NullishAssign:
        found = found || on_[0] || on_[1];
        break;
      default:
        break;
    }
    ast::NoTypesVisit::visit_assign_expr(e);
  }
  void visit_opt_chain_expr(const ast::OptChainExpr& e) override {
    if (on_[2]) found = true;
    ast::NoTypesVisit::visit_opt_chain_expr(e);
  }
  void visit_catch_clause(const ast::CatchClause& c) override {
    if (on_[3] && !c.param) found = true;
    ast::NoTypesVisit::visit_catch_clause(c);
  }
  void visit_function(const ast::Function& f) override {
    census_.read_once(&f, found, [&] { ast::NoTypesVisit::visit_function(f); });
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    census_.read_once(&a, found, [&] { ast::NoTypesVisit::visit_arrow_expr(a); });
  }
  void visit_class(const ast::Class& c) override {
    census_.read_once(&c, found, [&] { ast::NoTypesVisit::visit_class(c); });
  }

 private:
  std::span<const bool, 4> on_;
  utils::SubtreeCensus& census_;
};

// First in the short-circuit group's walk: a function, arrow or class without
// what the running members rewrite is not walked. None of them rewrites
// anything there, nor declares a temporary in its lists, bodies or defaults;
// their rewrites write none of the four forms, so an answer "without" stays
// true for the run.
class ShortCircuitGate : public ast::HookMember {
 public:
  static constexpr bool kCuts = true;
  explicit ShortCircuitGate(std::array<bool, 4> on) : on_(on) {}
  void enter_function(ast::Function& f) { gate(f); }
  void enter_arrow_expr(ast::ArrowExpr& a) { gate(a); }
  void enter_class(ast::Class& c) { gate(c); }

 private:
  template <class N>
  void gate(const N& n) {
    ShortCircuitFinder finder(on_, census_);
    ast::visit_with(n, finder);
    if (!finder.found) skip_subtree_for_all();
  }
  std::array<bool, 4> on_;
  utils::SubtreeCensus census_;
};

// Logical assignment, nullish coalescing and optional chaining declare
// temporaries in statement lists, arrow bodies and default values: their walk
// starts at the program's list. Catch parameters follow.
MemberPass build_short_circuit_group(std::span<const bool> on, const HookSettings& s) {
  using Chain = ast::HookChain<ShortCircuitGate, quarn::compat::es2021::LogicalAssignmentsHooks,
                               quarn::compat::es2020::NullishCoalescingHooks,
                               quarn::compat::es2020::OptionalChainingHooks,
                               quarn::compat::es2019::OptionalCatchBindingHooks>;
  std::array<bool, 4> active{};
  std::copy_n(on.begin(), active.size(), active.begin());
  return over_lists([active, s](const ChainCall& call) {
    ast::TraversalVisitMut<Chain> walk(
        Chain(ShortCircuitGate(active), quarn::compat::es2021::LogicalAssignmentsHooks(),
              quarn::compat::es2020::NullishCoalescingHooks(s.no_document_all),
              quarn::compat::es2020::OptionalChainingHooks(
                  {.no_document_all = s.no_document_all, .pure_getters = s.pure_getters},
                  call.unresolved_mark),
              quarn::compat::es2019::OptionalCatchBindingHooks()));
    for (size_t i = 0; i < active.size(); ++i) walk.hooks().set_active(i + 1, active[i]);
    return walk;
  });
}

// The most members a group holds.
constexpr size_t kGroupMax = 6;

struct HookGroup {
  std::array<std::string_view, kGroupMax> members;  // in the chain's order; empty ends
  MemberPass (*build)(std::span<const bool> on, const HookSettings& settings);
};

constexpr HookGroup kHookGroups[] = {
    {{"arrow", "duplicate_keys", "sticky_regex", "instanceof", "typeof_symbol", "computed_props"},
     build_arrow_group},
    {{"new_target", "spread", "object_super", "shorthand_property", "function_name", "for_of"},
     build_names_group},
    {{"prop_lits", "member_expr_lits", "reserved_word"}, build_es5_group},
    {{"logical_assignments", "nullish_coalescing", "optional_chaining", "optional_catch_binding"},
     build_short_circuit_group},
};

// A hook member's pass: the member alone in its group's walk, and the
// settings the group's walk is built with when `run_sequence` finds the
// member's running neighbours.
struct GroupedPass {
  MemberPass walk;
  HookSettings settings;
  void operator()(ast::Program& p, const ChainCall& call) const { walk(p, call); }
};

// A hook member runs in its group's walk, alone until `run_sequence` finds its
// running neighbours, so that no walk of one member alone is built.
MemberPass alone(size_t group, size_t at, const HookSettings& settings = {}) {
  std::array<bool, kGroupMax> on{};
  on[at] = true;
  return GroupedPass{kHookGroups[group].build(on, settings), settings};
}

// ---- builders ----------------------------------------------------------------

quarn::compat::es2022::ClassPropertiesConfig class_properties_config(const CompatConfig& c) {
  const CompatAssumptions& a = c.assumptions;
  return {.set_public_class_fields = a.set_public_class_fields,
          .constant_super = a.constant_super,
          .private_fields_as_properties = a.private_fields_as_properties,
          .no_document_all = a.no_document_all,
          .pure_getters = a.pure_getters,
          .unresolved_mark = c.unresolved_mark};
}

quarn::compat::es2018::ObjectRestSpreadConfig rest_spread_config(const CompatConfig& c) {
  const CompatAssumptions& a = c.assumptions;
  return {.no_symbol = a.object_rest_no_symbols,
          .set_property = a.set_spread_properties,
          .pure_getters = a.pure_getters};
}

MemberPass build_auto_accessors(const CompatConfig&) {
  return over_lists(QUARN_MAKE(quarn::compat::es2022::auto_accessors()));
}

MemberPass build_fields_use_set(const CompatConfig& c) {
  bool pure_getters = c.assumptions.pure_getters;
  return over_lists(QUARN_MAKE(class_fields_use_set(pure_getters)));
}

MemberPass build_regexp_es2022(const CompatConfig& c) {
  quarn::compat::RegExpLoweringConfig config{.dot_all_flag = true,
                                             .indices_flag = true,
                                             .lookbehind = true,
                                             .named_groups = true,
                                             .property_escapes = true};
  if (c.preset_env_selection) {
    const preset_env::RegExpFeatures& r = c.preset_env_selection->regexp;
    config = {.dot_all_flag = r.dot_all,
              .indices_flag = r.indices,
              .named_groups = r.named_groups,
              .sticky_flag = r.sticky,
              .property_escapes = r.property_escapes,
              .unicode_flag = r.unicode,
              .unicode_sets_flag = r.unicode_sets};
  }
  return over_items(QUARN_MAKE(quarn::compat::regexp_lowering(config)));
}

MemberPass build_static_blocks(const CompatConfig&) {
  return over_items(QUARN_MAKE(quarn::compat::es2022::static_blocks()));
}

// The file's unresolved mark in a class-properties configuration.
auto class_properties_maker(const CompatConfig& c) {
  return [config = class_properties_config(c)](const ChainCall& call) {
    quarn::compat::es2022::ClassPropertiesConfig for_file = config;
    for_file.unresolved_mark = call.unresolved_mark;
    return quarn::compat::es2022::class_properties(for_file);
  };
}

MemberPass build_class_properties(const CompatConfig& c) {
  return [lower = over_lists(class_properties_maker(c)), only = for_private_methods_only(c)](
             ast::Program& p, const ChainCall& call) {
    if (!only || has_private_method(p)) lower(p, call);
  };
}

// A brand check is lowered with the whole class.
MemberPass build_private_in_object(const CompatConfig& c) {
  return [lower = over_lists(class_properties_maker(c))](ast::Program& p, const ChainCall& call) {
    if (has_private_in(p)) lower(p, call);
  };
}

MemberPass build_logical_assignments(const CompatConfig& c) {
  return alone(3, 0, hook_settings(c));
}

MemberPass build_nullish_coalescing(const CompatConfig& c) {
  return alone(3, 1, hook_settings(c));
}

MemberPass build_optional_chaining(const CompatConfig& c) {
  return alone(3, 2, hook_settings(c));
}

MemberPass build_export_namespace_from(const CompatConfig&) {
  return over_lists(QUARN_MAKE(quarn::compat::es2020::export_namespace_from()));
}

// Alone (a file without the short-circuit operators), the member's own walk:
// the group's walk with the others switched off costs more.
MemberPass build_optional_catch_binding(const CompatConfig&) {
  return over_items(QUARN_MAKE(quarn::compat::es2019::optional_catch_binding()));
}

MemberPass build_regexp_es2018(const CompatConfig& c) {
  // Without browser targets the es2022 member is on whenever this one is,
  // runs before it on the same trigger and lowers every feature it selects:
  // a walk of this one would find nothing left.
  if (!c.preset_env && !c.preset_env_selection &&
      member_on(*chain_row("regexp_lowering_es2022"), c))
    return [](ast::Program&, const ChainCall&) {};
  return over_items(QUARN_MAKE(quarn::compat::regexp_lowering(
      {.dot_all_flag = true, .lookbehind = true, .named_groups = true, .property_escapes = true})));
}

MemberPass build_object_rest(const CompatConfig& c) {
  auto config = rest_spread_config(c);
  return over_lists(QUARN_MAKE(quarn::compat::es2018::object_rest(config)));
}

MemberPass build_object_spread(const CompatConfig& c) {
  auto config = rest_spread_config(c);
  return over_lists(QUARN_MAKE(quarn::compat::es2018::object_spread(config)));
}

// Async generators alone, for targets with async functions; the
// async-to-generator member converts them itself when it runs.
bool select_async_generators(const ChainRow& row, const CompatConfig& c) {
  bool on =
      c.preset_env ? c.preset_env_selection && feature_on(c, row.feature) : c.target < row.edition;
  return on && !member_on(*chain_row("async_to_generator"), c);
}

MemberPass build_async_generator_functions(const CompatConfig& c) {
  quarn::compat::es2017::AsyncToGeneratorConfig config{
      .ignore_function_name = c.assumptions.ignore_function_name,
      .ignore_function_length = c.assumptions.ignore_function_length};
  return over_lists([config](const ChainCall& call) {
    return quarn::compat::es2017::async_generator_functions(config, call.comments,
                                                            call.unresolved_mark);
  });
}

MemberPass build_async_to_generator(const CompatConfig& c) {
  quarn::compat::es2017::AsyncToGeneratorConfig config{
      .ignore_function_name = c.assumptions.ignore_function_name,
      .ignore_function_length = c.assumptions.ignore_function_length};
  return over_lists([config](const ChainCall& call) {
    return quarn::compat::es2017::async_to_generator(config, call.comments, call.unresolved_mark);
  });
}

// The edition's other syntax: a binding rest holding a pattern, which
// targets that keep the rest of destructuring reject.
MemberPass build_exponentiation(const CompatConfig& c) {
  return [power = over_lists(QUARN_MAKE(quarn::compat::es2016::exponentiation())), loose = c.loose](
             ast::Program& p, const ChainCall& call) {
    // The member runs for nested rests too. `**` and rests before patterns
    // come only from the source (no member before this one writes either),
    // so the file's own census says which of the two walks to take.
    if (ecma::census_has(call.census, ecma::SyntaxFeature::Exponent)) power(p, call);
    if (ecma::census_has(call.census, ecma::SyntaxFeature::NestedRest))
      es2015::nested_rest({.loose = loose}).visit_mut_program(p);
  };
}

MemberPass build_regexp_es2015(const CompatConfig&) {
  return over_items(
      QUARN_MAKE(quarn::compat::regexp_lowering({.sticky_flag = true, .unicode_flag = true})));
}

MemberPass build_block_scoped_fn(const CompatConfig&) {
  return over_items(QUARN_MAKE(es2015::block_scoped_fn()));
}

// Below ES2018 a tagged template may not hold an escape without a cooked
// value; where the whole template member does not run, such templates alone
// are lowered.
bool select_template_revision(const ChainRow& row, const CompatConfig& c) {
  return !c.preset_env && c.target < row.edition && !member_on(*chain_row("template_literal"), c);
}

MemberPass build_template_revision(const CompatConfig& c) {
  es2015::TemplateLiteralOptions o{.mutable_template_object = c.assumptions.mutable_template_object,
                                   .only_invalid_escapes = true};
  return over_program(QUARN_MAKE(es2015::template_literal(o)));
}

MemberPass build_template_literal(const CompatConfig& c) {
  es2015::TemplateLiteralOptions o{
      .ignore_to_primitive_hint = c.assumptions.ignore_to_primitive_hint,
      .mutable_template_object = c.assumptions.mutable_template_object};
  return over_program(QUARN_MAKE(es2015::template_literal(o)));
}

MemberPass build_classes(const CompatConfig& c) {
  const CompatAssumptions& a = c.assumptions;
  es2015::ClassLoweringFlags config{
      .constant_super = a.constant_super,
      .no_class_calls = a.no_class_calls,
      .set_class_methods = a.set_class_methods,
      .super_is_callable_constructor = a.super_is_callable_constructor};
  return over_lists([config](const ChainCall& call) {
    return es2015::classes(call.comments, config,
                           SyntaxContext::empty().apply_mark(call.unresolved_mark));
  });
}

// Alone, new.target, spread, super and for-of take the member's own walk: the
// group's walk with the others switched off costs more.
MemberPass build_new_target(const CompatConfig& c) {
  return GroupedPass{over_items(QUARN_MAKE(es2015::new_target())), hook_settings(c)};
}

MemberPass build_spread(const CompatConfig& c) {
  bool loose = c.loose;
  return GroupedPass{over_lists(QUARN_MAKE(es2015::spread({.loose = loose}))), hook_settings(c)};
}

MemberPass build_object_super(const CompatConfig& c) {
  return GroupedPass{over_lists(QUARN_MAKE(es2015::object_super())), hook_settings(c)};
}

MemberPass build_shorthand_property(const CompatConfig& c) {
  return alone(1, 3, hook_settings(c));
}

MemberPass build_function_name(const CompatConfig& c) {
  return alone(1, 4, hook_settings(c));
}

MemberPass build_for_of(const CompatConfig& c) {
  HookSettings settings = hook_settings(c);
  return GroupedPass{over_lists(QUARN_MAKE(es2015::for_of(settings.for_of))), settings};
}

MemberPass build_parameters(const CompatConfig& c) {
  bool ignore_length = c.assumptions.ignore_function_length;
  return over_lists([ignore_length](const ChainCall& call) {
    return es2015::parameters_pass(ignore_length, call.unresolved_mark);
  });
}

MemberPass build_arrow(const CompatConfig& c) {
  return alone(0, 0, hook_settings(c));
}

MemberPass build_duplicate_keys(const CompatConfig& c) {
  return alone(0, 1, hook_settings(c));
}

MemberPass build_sticky_regex(const CompatConfig& c) {
  return alone(0, 2, hook_settings(c));
}

MemberPass build_instanceof(const CompatConfig& c) {
  return alone(0, 3, hook_settings(c));
}

MemberPass build_typeof_symbol(const CompatConfig& c) {
  return alone(0, 4, hook_settings(c));
}

MemberPass build_computed_props(const CompatConfig& c) {
  return alone(0, 5, hook_settings(c));
}

MemberPass build_destructuring(const CompatConfig& c) {
  bool loose = c.loose;
  return over_lists(QUARN_MAKE(es2015::destructuring({.loose = loose})));
}

MemberPass build_block_scoping(const CompatConfig&) {
  return over_program(
      [](const ChainCall& call) { return es2015::block_scoping(call.unresolved_mark); });
}

// Patterns in generator functions are taken apart with the generator when
// the destructuring member runs.
MemberPass build_generator(const CompatConfig& c) {
  std::optional<es2015::DestructuringConfig> patterns;
  if (member_on(*chain_row("destructuring"), c)) patterns = {.loose = c.loose};
  bool ignore_length = c.assumptions.ignore_function_length;
  return over_items([patterns, ignore_length](const ChainCall& call) {
    return es2015::generator(call.unresolved_mark, ignore_length, patterns);
  });
}

MemberPass build_prop_lits(const CompatConfig&) {
  return alone(2, 0);
}

MemberPass build_member_expr_lits(const CompatConfig&) {
  return alone(2, 1);
}

MemberPass build_reserved_word(const CompatConfig&) {
  return alone(2, 2);
}

MemberPass build_edge_default_param(const CompatConfig&) {
  return over_items(QUARN_MAKE(quarn::compat::bugfixes::edge_default_param()));
}

MemberPass build_async_arrows_in_class(const CompatConfig&) {
  return over_lists([](const ChainCall& call) {
    return quarn::compat::bugfixes::async_arrows_in_class(call.unresolved_mark);
  });
}

MemberPass build_template_literal_caching(const CompatConfig&) {
  return over_program(QUARN_MAKE(quarn::compat::bugfixes::template_literal_caching()));
}

MemberPass build_safari_id_collision(const CompatConfig&) {
  return over_items(QUARN_MAKE(
      quarn::compat::bugfixes::safari_id_destructuring_collision_in_function_expression()));
}

#undef QUARN_MAKE

constexpr uint8_t kNo = kNoEnvRank;
using V = EsVersion;
using F = ecma::SyntaxFeature;
template <class... T>
constexpr ecma::SyntaxCensus C(T... f) {
  return ecma::census_of(f...);
}
constexpr ecma::SyntaxCensus A = ecma::kEveryFeature;
// What a rewriting member's output may hold for the members after it.
constexpr ecma::SyntaxCensus kLowered =
    C(F::Function, F::LetConst, F::Spread, F::Pattern, F::DefaultValue, F::Shorthand, F::Typeof,
      F::Instanceof, F::Arrow);
// What lowering class members or object rests writes only where the source
// had it (moved or copied from the source, never made afresh): a file of
// classes or rests without these runs none of the members that lower them.
// A private `??=` taken apart writes `??` (see `census_after`).
constexpr ecma::SyntaxCensus kMovedOnly =
    C(F::Nullish, F::OptionalChain, F::LogicalAssign, F::OptionalCatch, F::ExportNamespaceFrom,
      F::Async, F::Generator, F::RegExp, F::Exponent, F::Template, F::Label, F::ForOf, F::Decorator,
      F::StaticBlock, F::NestedRest);
constexpr ecma::SyntaxCensus kClassOrRestLowered = A & ~kMovedOnly;
// The class and async lowerings wrap functions and copy their parameters: a
// rest before a pattern is there only where the source wrote one.
constexpr ecma::SyntaxCensus kAsyncLowered = A & ~C(F::NestedRest);

// `Es3` as the edition: no `jsc.target` runs the member.
constexpr ChainRow kTable[] = {
    {"auto_accessors", V::EsNext, "", 0, select_auto_accessors, build_auto_accessors,
     C(F::AutoAccessor), C(F::PrivateName, F::ClassField)},
    {"class_fields_use_set", V::EsNext, "", 1, select_fields_use_set, build_fields_use_set,
     C(F::Class), kAsyncLowered},
    {"regexp_lowering_es2022", V::Es2022, "", 2, select_regexp_es2022, build_regexp_es2022,
     C(F::RegExp), 0},
    {"static_blocks", V::Es2022, "transform-class-static-block", 3, select_with_class_parts,
     build_static_blocks, C(F::StaticBlock), kAsyncLowered},
    {"class_properties", V::Es2022, "", 4, select_class_properties, build_class_properties,
     C(F::Class), kClassOrRestLowered, true},
    {"private_in_object", V::Es2022, "transform-private-property-in-object", 5,
     select_with_class_parts, build_private_in_object, C(F::PrivateName), kClassOrRestLowered,
     true},
    {"logical_assignments", V::Es2021, "transform-logical-assignment-operators", 6, nullptr,
     build_logical_assignments, C(F::LogicalAssign), C(F::Nullish)},
    {"nullish_coalescing", V::Es2020, "transform-nullish-coalescing-operator", 8, nullptr,
     build_nullish_coalescing, C(F::Nullish), 0},
    {"optional_chaining", V::Es2020, "transform-optional-chaining", 9, nullptr,
     build_optional_chaining, C(F::OptionalChain), 0},
    {"export_namespace_from", V::Es2020, "transform-export-namespace-from", 7, nullptr,
     build_export_namespace_from, C(F::ExportNamespaceFrom), 0},
    {"optional_catch_binding", V::Es2019, "transform-optional-catch-binding", 10, nullptr,
     build_optional_catch_binding, C(F::OptionalCatch), 0},
    {"regexp_lowering_es2018", V::Es2018, "", kNo, nullptr, build_regexp_es2018, C(F::RegExp), 0},
    {"template_revision", V::Es2018, "", kNo, select_template_revision, build_template_revision,
     C(F::Template), C(F::Function, F::LetConst)},
    {"object_rest", V::Es2018, "transform-object-rest-spread", 11, nullptr, build_object_rest,
     C(F::Spread), kClassOrRestLowered, true},
    {"object_spread", V::Es2018, "transform-object-rest-spread", 12, nullptr, build_object_spread,
     C(F::Spread), kLowered, true},
    {"async_generator_functions", V::Es2018, "transform-async-generator-functions", 40,
     select_async_generators, build_async_generator_functions, C(F::Async), kAsyncLowered, true},
    {"async_to_generator", V::Es2017, "transform-async-to-generator", 13, nullptr,
     build_async_to_generator, C(F::Async), kAsyncLowered, true},
    {"exponentiation", V::Es2016, "transform-exponentiation-operator", 14, nullptr,
     build_exponentiation, C(F::Exponent, F::NestedRest), C(F::Pattern)},
    {"regexp_lowering_es2015", V::Es2015, "", kNo, nullptr, build_regexp_es2015, C(F::RegExp), 0},
    {"block_scoped_fn", V::Es2015, "transform-block-scoped-functions", 15, nullptr,
     build_block_scoped_fn, C(F::Function), C(F::LetConst)},
    {"template_literal", V::Es2015, "transform-template-literals", 16, nullptr,
     build_template_literal, C(F::Template), kLowered},
    {"classes", V::Es2015, "transform-classes", 17, nullptr, build_classes, C(F::Class), kLowered},
    {"new_target", V::Es2015, "transform-new-target", 32, nullptr, build_new_target,
     C(F::NewTarget), kLowered},
    {"spread", V::Es2015, "transform-spread", 18, nullptr, build_spread, C(F::Spread), kLowered},
    {"object_super", V::Es2015, "transform-object-super", 19, nullptr, build_object_super,
     C(F::Super), kLowered},
    {"shorthand_property", V::Es2015, "transform-shorthand-properties", 21, nullptr,
     build_shorthand_property, C(F::Shorthand, F::Method), C(F::Function)},
    {"function_name", V::Es2015, "transform-function-name", 20, nullptr, build_function_name,
     C(F::Function), 0},
    {"for_of", V::Es2015, "transform-for-of", 27, nullptr, build_for_of, C(F::ForOf), kLowered},
    {"parameters", V::Es2015, "transform-parameters", 22, nullptr, build_parameters,
     C(F::DefaultValue, F::Spread, F::Pattern, F::Arrow), kLowered},
    {"arrow", V::Es2015, "transform-arrow-functions", 23, nullptr, build_arrow, C(F::Arrow),
     kLowered},
    {"duplicate_keys", V::Es2015, "transform-duplicate-keys", 24, nullptr, build_duplicate_keys, A,
     0},
    {"sticky_regex", V::Es2015, "transform-sticky-regex", 25, nullptr, build_sticky_regex,
     C(F::RegExp), 0},
    {"instanceof", V::Es2015, "", kNo, nullptr, build_instanceof, C(F::Instanceof), 0},
    {"typeof_symbol", V::Es2015, "transform-typeof-symbol", 26, nullptr, build_typeof_symbol,
     C(F::Typeof), 0},
    {"computed_props", V::Es2015, "transform-computed-properties", 28, nullptr,
     build_computed_props, A, kLowered},
    {"destructuring", V::Es2015, "transform-destructuring", 29, nullptr, build_destructuring,
     C(F::Pattern), kLowered},
    {"block_scoping", V::Es2015, "transform-block-scoping", 30, nullptr, build_block_scoping, A,
     kLowered},
    {"generator", V::Es2015, "transform-regenerator", 31, nullptr, build_generator, C(F::Generator),
     kLowered},
    {"prop_lits", V::Es5, "transform-property-literals", 33, nullptr, build_prop_lits, A, 0},
    {"member_expr_lits", V::Es5, "transform-member-expression-literals", 34, nullptr,
     build_member_expr_lits, A, 0},
    {"reserved_word", V::Es5, "transform-reserved-words", 35, nullptr, build_reserved_word, A, 0},
    {"edge_default_param", V::Es3, "bugfix/transform-edge-default-parameters", 36, nullptr,
     build_edge_default_param, A, 0},
    {"async_arrows_in_class", V::Es3, "bugfix/transform-async-arrows-in-class", 37, nullptr,
     build_async_arrows_in_class, A, 0},
    {"template_literal_caching", V::Es3, "bugfix/transform-tagged-template-caching", 38, nullptr,
     build_template_literal_caching, A, 0},
    {"safari_id_destructuring_collision_in_function_expression", V::Es3,
     "bugfix/transform-safari-id-destructuring-collision-in-function-expression", 39, nullptr,
     build_safari_id_collision, A, 0},
};

// Every row has a pass and a trigger; the browser-target ranks are a
// permutation; a row the browser targets run by the default rule names its
// feature.
constexpr bool table_is_whole() {
  size_t ranked = 0;
  for (const ChainRow& r : kTable) ranked += r.env_rank != kNoEnvRank;
  std::array<bool, std::size(kTable)> seen{};
  for (const ChainRow& r : kTable) {
    if (r.build == nullptr || r.trigger == 0) return false;
    if (r.env_rank == kNoEnvRank) continue;
    if (r.env_rank >= ranked || seen[r.env_rank]) return false;
    seen[r.env_rank] = true;
    if (r.select == nullptr && r.feature.empty()) return false;
  }
  return true;
}
static_assert(table_is_whole(), "a compatibility member without a pass or a browser-target place");

// The exponentiation member reads rests before patterns from the file's own
// census: no member that may run before it (in either order) writes one.
constexpr bool nested_rests_come_from_the_source() {
  size_t at = 0;
  while (kTable[at].name != std::string_view("exponentiation")) ++at;
  for (size_t i = 0; i < std::size(kTable); ++i) {
    const ChainRow& r = kTable[i];
    bool before = i < at || r.env_rank == kNoEnvRank || r.env_rank < kTable[at].env_rank;
    if (i != at && before && ecma::census_has(r.emits, F::NestedRest)) return false;
  }
  return true;
}
static_assert(nested_rests_come_from_the_source(),
              "a member before exponentiation writes rests before patterns");

}  // namespace

std::span<const ChainRow> chain_table() {
  return kTable;
}

const ChainRow* chain_row(std::string_view name) {
  for (const ChainRow& r : kTable)
    if (r.name == name) return &r;
  return nullptr;
}

bool member_on(const ChainRow& row, const CompatConfig& c) {
  if (row.select) return row.select(row, c);
  if (!c.preset_env) return c.target < row.edition;
  return row.env_rank != kNoEnvRank && c.preset_env_selection && feature_on(c, row.feature);
}

std::vector<const ChainRow*> run_order(const CompatConfig& c) {
  std::vector<const ChainRow*> order;
  order.reserve(std::size(kTable));
  bool env = c.preset_env && c.preset_env_selection;
  for (const ChainRow& r : kTable)
    if (!env || r.env_rank != kNoEnvRank) order.push_back(&r);
  if (env) std::ranges::sort(order, {}, &ChainRow::env_rank);
  return order;
}

namespace {

// Each row's group and place in it, or -1.
struct GroupPlace {
  int8_t group = -1;
  int8_t at = -1;
};

const std::array<GroupPlace, std::size(kTable)>& group_places() {
  static const std::array<GroupPlace, std::size(kTable)> places = [] {
    std::array<GroupPlace, std::size(kTable)> out{};
    for (size_t r = 0; r < std::size(kTable); ++r)
      for (size_t g = 0; g < std::size(kHookGroups); ++g)
        for (size_t at = 0; at < kHookGroups[g].members.size(); ++at)
          if (!kHookGroups[g].members[at].empty() && kHookGroups[g].members[at] == kTable[r].name)
            out[r] = {static_cast<int8_t>(g), static_cast<int8_t>(at)};
    return out;
  }();
  return places;
}

}  // namespace

void run_sequence(std::span<CompatChain::Member* const> sequence, ast::Program& program,
                  const ChainCall& call) {
  const std::array<GroupPlace, std::size(kTable)>& places = group_places();
  // The sequence counts every running member's output in full; a member that
  // keeps a record and rewrote nothing added nothing, and the members that
  // need only what it might have added are left out.
  ecma::SyntaxCensus census = call.census;
  auto needed = [&](const CompatChain::Member* m) { return member_needed(*m->row, census); };
  size_t i = 0;
  while (i < sequence.size()) {
    if (!needed(sequence[i])) {
      ++i;
      continue;
    }
    const ChainRow& row = *sequence[i]->row;
    GroupPlace p = places[static_cast<size_t>(&row - kTable)];
    size_t j = i + 1;
    std::array<bool, kGroupMax> on{};
    size_t grouped = 1;
    if (p.group >= 0) {
      on[p.at] = true;
      census = census_after(row, census);
      for (int last = p.at; j < sequence.size(); ++j) {
        if (!needed(sequence[j])) continue;
        GroupPlace q = places[static_cast<size_t>(sequence[j]->row - kTable)];
        if (q.group != p.group || q.at <= last) break;
        on[q.at] = true;
        last = q.at;
        ++grouped;
        census = census_after(*sequence[j]->row, census);
      }
    }
    if (grouped >= 2) {
      const GroupedPass* first = sequence[i]->pass.target<GroupedPass>();
      kHookGroups[p.group].build(on, first ? first->settings : HookSettings{})(program, call);
    } else {
      utils::RewriteRecord record;
      sequence[i]->pass(program, call);
      if (p.group < 0 && (!row.records || record.rewrote())) census = census_after(row, census);
    }
    i = j;
  }
}

bool compat_chain_runs(const CompatConfig& c) {
  // In any order: what a member adds matters only once one runs.
  auto runs = [&] {
    return std::ranges::any_of(
        kTable, [&](const ChainRow& r) { return member_needed(r, c.census) && member_on(r, c); });
  };
  if (c.preset_env) return runs();
  // Without browser targets the answer depends on these alone, and a
  // thread's calls mostly ask what they asked last.
  using Key = std::tuple<EsVersion, CompatAssumptions, ecma::SyntaxCensus>;
  thread_local std::optional<std::pair<Key, bool>> last;
  Key key{c.target, c.assumptions, c.census};
  if (!last || last->first != key) last.emplace(key, runs());
  return last->second;
}

}  // namespace quarn::transforms::compat
