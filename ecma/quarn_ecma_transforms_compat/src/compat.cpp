// The target chain: which members run for a target edition, and how each
// existing pass is applied to a whole program.

#include "quarn/ecma/transforms/compat/compat.h"

#include <memory>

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
#include "quarn/ecma/compat/es2022/class_properties.h"
#include "quarn/ecma/compat/es2022/static_blocks.h"
#include "quarn/ecma/compat/es3/member_expr_lits.h"
#include "quarn/ecma/compat/es3/prop_lits.h"
#include "quarn/ecma/compat/es3/reserved_word.h"
#include "quarn/ecma/compat/regexp_lowering.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/base/helpers/inject_helpers.h"
#include "quarn/ecma/transforms/compat/class_fields_use_set.h"

namespace quarn::transforms::compat {

namespace {

namespace es2015 = quarn::compat::es2015;

// A target older than this edition runs the member.
constexpr std::array<EsVersion, kTargetChainMembers.size()> kEditionOf = [] {
  std::array<EsVersion, kTargetChainMembers.size()> e{};
  auto fill = [&](size_t from, size_t to, EsVersion v) {
    for (size_t i = from; i <= to; ++i) e[i - 1] = v;
  };
  fill(1, 1, EsVersion::EsNext);  // decided by its assumption alone
  fill(2, 5, EsVersion::Es2022);
  fill(6, 6, EsVersion::Es2021);
  fill(7, 9, EsVersion::Es2020);
  fill(10, 10, EsVersion::Es2019);
  fill(11, 13, EsVersion::Es2018);
  fill(14, 14, EsVersion::Es2017);
  fill(15, 15, EsVersion::Es2016);
  fill(16, 35, EsVersion::Es2015);
  fill(36, 38, EsVersion::Es5);
  return e;
}();

size_t index_of(std::string_view name) {
  for (size_t i = 0; i < kTargetChainMembers.size(); ++i)
    if (kTargetChainMembers[i] == name) return i;
  for (size_t i = 0; i < kBugfixMembers.size(); ++i)
    if (kBugfixMembers[i].first == name) return kTargetChainMembers.size() + i;
  QUARN_UNREACHABLE();
}

// A pass with statement-list entries, over the module's items or the
// script's statements.
template <class P>
std::function<void(ast::Program&)> over_lists(P pass) {
  auto held = std::make_shared<P>(std::move(pass));
  return [held](ast::Program& p) {
    if (p.is_module())
      held->visit_mut_module_items(p.as_module().body);
    else
      held->visit_mut_stmts(p.as_script().body);
  };
}

// A single-node pass, item by item.
template <class P>
std::function<void(ast::Program&)> over_items(P pass) {
  auto held = std::make_shared<P>(std::move(pass));
  return [held](ast::Program& p) {
    if (p.is_module()) {
      for (ast::ModuleItem& item : p.as_module().body) held->visit_mut_module_item(item);
    } else {
      for (ast::Stmt& s : p.as_script().body) held->visit_mut_stmt(s);
    }
  };
}

// A pass with its own module and script entries (declarations it adds at the
// top of the program).
template <class P>
std::function<void(ast::Program&)> over_program(P pass) {
  auto held = std::make_shared<P>(std::move(pass));
  return [held](ast::Program& p) { held->visit_mut_program(p); };
}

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

// A member of the target-driven chain runs when the selection lowers its
// feature; the first regular-expression member lowers every selected
// regular-expression feature, the other two stay off.
bool preset_env_member_on(const CompatConfig& config, std::string_view name) {
  if (!config.preset_env_selection) return false;
  const preset_env::Selection& sel = *config.preset_env_selection;
  // Fields become assignments only where the target needs them lowered.
  if (name == "class_fields_use_set")
    return config.assumptions.get("setPublicClassFields") &&
           sel.enabled[*preset_env::feature_from_str("transform-class-properties")];
  if (name == "regexp_lowering_es2022") return sel.regexp.on;
  // Private methods and accessors have no member of their own: a target
  // without them has the classes lowered whole.
  if (name == "class_properties")
    return sel.enabled[*preset_env::feature_from_str("transform-class-properties")] ||
           sel.enabled[*preset_env::feature_from_str("transform-private-methods")];
  if (name == "regexp_lowering_es2018" || name == "regexp_lowering_es2015") return false;
  for (const auto& [member, feature] : kPresetEnvChainMembers)
    if (member == name && !feature.empty())
      return sel.enabled[*preset_env::feature_from_str(feature)];
  return false;
}

}  // namespace

CompatChain build_compat_chain(CompatConfig config) {
  std::vector<CompatChain::Member> members;
  members.reserve(kTargetChainMembers.size());
  const options::Assumptions& a = config.assumptions;
  for (size_t i = 0; i < kTargetChainMembers.size(); ++i) {
    bool on = config.target < kEditionOf[i];
    if (i == 0) on = a.get("setPublicClassFields");
    if (config.preset_env) on = preset_env_member_on(config, kTargetChainMembers[i]);
    members.push_back({kTargetChainMembers[i], on, {}});
  }
  for (const auto& [name, feature] : kBugfixMembers)
    members.push_back({name, config.preset_env && preset_env_member_on(config, name), {}});

  auto fill = [&](std::string_view name, std::function<void(ast::Program&)> pass) {
    CompatChain::Member& m = members[index_of(name)];
    if (m.on) m.pass = std::move(pass);
  };
  fill("class_fields_use_set", over_lists(class_fields_use_set(a.get("pureGetters"))));
  if (config.preset_env_selection) {
    const preset_env::RegExpFeatures& r = config.preset_env_selection->regexp;
    fill("regexp_lowering_es2022",
         over_items(quarn::compat::regexp_lowering({.dot_all_flag = r.dot_all,
                                                    .named_groups = r.named_groups,
                                                    .sticky_flag = r.sticky,
                                                    .property_escapes = r.property_escapes,
                                                    .unicode_flag = r.unicode,
                                                    .unicode_sets_flag = r.unicode_sets})));
  } else {
    fill("regexp_lowering_es2022",
         over_items(quarn::compat::regexp_lowering({.dot_all_flag = true,
                                                    .indices_flag = true,
                                                    .lookbehind = true,
                                                    .named_groups = true,
                                                    .property_escapes = true})));
  }
  const quarn::compat::es2022::ClassPropertiesConfig class_properties_config{
      .set_public_class_fields = a.get("setPublicClassFields"),
      .constant_super = a.get("constantSuper"),
      .private_fields_as_properties = a.get("privateFieldsAsProperties"),
      .no_document_all = a.get("noDocumentAll"),
      .pure_getters = a.get("pureGetters"),
      .unresolved_mark = config.unresolved_mark};
  // A target that has class fields but no private methods has the classes
  // lowered whole when the program holds a private method or accessor.
  bool for_private_methods_only =
      config.preset_env_selection &&
      !config.preset_env_selection
           ->enabled[*preset_env::feature_from_str("transform-class-properties")];
  fill("class_properties",
       [lower = over_lists(quarn::compat::es2022::class_properties(class_properties_config)),
        for_private_methods_only](ast::Program& p) {
         if (!for_private_methods_only || has_private_method(p)) lower(p);
       });
  // The class-properties lowering takes static blocks and `#x in` apart with
  // the rest of the class; without it (browser targets that have class
  // fields) they have members of their own. A brand check is lowered with
  // the whole class.
  if (!members[index_of("class_properties")].on || for_private_methods_only) {
    fill("static_blocks", over_items(quarn::compat::es2022::static_blocks()));
    fill("private_in_object", [lower = over_lists(quarn::compat::es2022::class_properties(
                                   class_properties_config))](ast::Program& p) {
      if (has_private_in(p)) lower(p);
    });
  }
  const quarn::compat::es2018::ObjectRestSpreadConfig rest_spread{
      .no_symbol = a.get("objectRestNoSymbols"),
      .set_property = a.get("setSpreadProperties"),
      .pure_getters = a.get("pureGetters")};
  fill("object_rest", over_lists(quarn::compat::es2018::object_rest(rest_spread)));
  fill("object_spread", over_lists(quarn::compat::es2018::object_spread(rest_spread)));
  fill("async_to_generator", over_lists(quarn::compat::es2017::async_to_generator(
                                 {.ignore_function_name = a.get("ignoreFunctionName"),
                                  .ignore_function_length = a.get("ignoreFunctionLength")},
                                 config.comments, config.unresolved_mark)));
  // The edition's other syntax: a binding rest holding a pattern, which
  // targets that keep the rest of destructuring reject.
  fill("exponentiation", [power = over_lists(quarn::compat::es2016::exponentiation()),
                          nested = std::make_shared<es2015::NestedRest>(
                              es2015::nested_rest({.loose = config.loose}))](ast::Program& p) {
    power(p);
    nested->visit_mut_program(p);
  });
  fill("logical_assignments", over_lists(quarn::compat::es2021::logical_assignments()));
  fill("nullish_coalescing",
       over_lists(quarn::compat::es2020::nullish_coalescing(a.get("noDocumentAll"))));
  fill("optional_chaining",
       over_lists(quarn::compat::es2020::optional_chaining(
           {.no_document_all = a.get("noDocumentAll"), .pure_getters = a.get("pureGetters")},
           config.unresolved_mark)));
  fill("export_namespace_from", over_lists(quarn::compat::es2020::export_namespace_from()));
  fill("optional_catch_binding", over_items(quarn::compat::es2019::optional_catch_binding()));
  fill("regexp_lowering_es2018",
       over_items(quarn::compat::regexp_lowering({.dot_all_flag = true,
                                                  .lookbehind = true,
                                                  .named_groups = true,
                                                  .property_escapes = true})));
  fill("regexp_lowering_es2015",
       over_items(quarn::compat::regexp_lowering({.sticky_flag = true, .unicode_flag = true})));
  fill("classes", over_lists(es2015::classes(
                      config.comments,
                      {.constant_super = a.get("constantSuper"),
                       .no_class_calls = a.get("noClassCalls"),
                       .set_class_methods = a.get("setClassMethods"),
                       .super_is_callable_constructor = a.get("superIsCallableConstructor")},
                      SyntaxContext::empty().apply_mark(config.unresolved_mark))));
  fill("template_literal", over_program(es2015::template_literal(
                               {.ignore_to_primitive_hint = a.get("ignoreToPrimitiveHint"),
                                .mutable_template_object = a.get("mutableTemplateObject")})));
  fill("new_target", over_items(es2015::new_target()));
  fill("spread", over_lists(es2015::spread({.loose = config.loose})));
  fill("object_super", over_lists(es2015::object_super()));
  fill("shorthand_property", over_items(es2015::shorthand_property()));
  fill("parameters",
       over_lists(es2015::parameters_pass(a.get("ignoreFunctionLength"), config.unresolved_mark)));
  fill("arrow", over_program(es2015::arrow_pass(config.unresolved_mark)));
  fill("duplicate_keys", over_items(es2015::duplicate_keys()));
  fill("sticky_regex", over_items(es2015::sticky_regex()));
  fill("instanceof", over_items(es2015::instance_of()));
  fill("typeof_symbol", over_items(es2015::typeof_symbol()));
  fill("for_of",
       over_lists(es2015::for_of(
           {.loose = config.loose, .assume_array = config.loose || a.get("iterableIsArray")})));
  fill("block_scoped_fn", over_items(es2015::block_scoped_fn()));
  fill("function_name", over_items(es2015::function_name()));
  fill("computed_props", over_lists(es2015::computed_props({.loose = config.loose})));
  fill("destructuring", over_lists(es2015::destructuring({.loose = config.loose})));
  fill("block_scoping", [held = std::make_shared<es2015::BlockScoping>(
                             es2015::block_scoping(config.unresolved_mark))](ast::Program& p) {
    held->visit_mut_program(p);
  });
  std::optional<es2015::DestructuringConfig> generator_patterns;
  if (members[index_of("destructuring")].on) generator_patterns = {.loose = config.loose};
  fill("generator",
       over_items(es2015::generator(config.unresolved_mark, a.get("ignoreFunctionLength"),
                                    generator_patterns)));
  fill("prop_lits", over_items(quarn::compat::es3::prop_lits()));
  fill("member_expr_lits", over_items(quarn::compat::es3::member_expr_lits()));
  fill("reserved_word", over_lists(quarn::compat::es3::reserved_words_pass(true)));
  fill("edge_default_param", over_items(quarn::compat::bugfixes::edge_default_param()));
  fill("async_arrows_in_class",
       over_lists(quarn::compat::bugfixes::async_arrows_in_class(config.unresolved_mark)));
  fill("template_literal_caching",
       over_program(quarn::compat::bugfixes::template_literal_caching()));
  fill("safari_id_destructuring_collision_in_function_expression",
       over_items(
           quarn::compat::bugfixes::safari_id_destructuring_collision_in_function_expression()));
  CompatChain chain(std::move(members));
  chain.set_unresolved_mark(config.unresolved_mark);
  chain.set_comments(config.comments);
  if (config.preset_env && config.preset_env_selection) {
    std::vector<size_t> order;
    for (const auto& [member, feature] : kPresetEnvChainMembers) order.push_back(index_of(member));
    chain.set_order(std::move(order));
    chain.set_polyfills(config.preset_env_selection->polyfills);
  }
  return chain;
}

std::vector<std::string_view> CompatChain::running() const {
  std::vector<std::string_view> out;
  auto add = [&](const Member& m) {
    if (m.on && m.pass) out.push_back(m.name);
  };
  if (order_.empty()) {
    for (const Member& m : members_) add(m);
  } else {
    for (size_t i : order_) add(members_[i]);
  }
  return out;
}

void CompatChain::run(ast::Program& program) {
  std::vector<Member*> sequence;
  if (order_.empty()) {
    for (Member& m : members_) sequence.push_back(&m);
  } else {
    for (size_t i : order_) sequence.push_back(&members_[i]);
  }
  auto run_members = [&] {
    for (Member* m : sequence)
      if (m->on && m->pass) m->pass(program);
  };
  // The selection refused the one configuration the polyfill step fails on.
  auto polyfills = [&] {
    if (polyfills_) (void)preset_env::inject_polyfills(*polyfills_, program);
  };
  if (helpers::HELPERS.is_set()) {
    run_members();
    polyfills();
    return;
  }
  // Run by a pipeline that keeps no helper record and puts no parentheses
  // back: the helpers the passes ask for are copied into the program here,
  // and the lowered code gets the parentheses it needs, so that it still
  // runs.
  helpers::Helpers record = helpers::new_helpers(false);
  bool changed = false;
  helpers::HELPERS.set(record, [&] {
    for (Member* m : sequence) {
      if (!m->on || !m->pass) continue;
      m->pass(program);
      changed = true;
    }
    if (!helpers::any_helper_used()) return;
    helpers::InjectHelpers inject = helpers::inject_helpers(unresolved_mark_);
    inject.visit_mut_program(program);
  });
  if (changed) fixer(comments_ ? &*comments_ : nullptr).visit_mut_program(program);
  polyfills();
}

}  // namespace quarn::transforms::compat
