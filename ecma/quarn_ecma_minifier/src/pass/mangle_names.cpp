// The mangle phase: labels, private names, then every renameable binding.
#include "quarn/ecma/minifier/mangle.h"

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

// Each distinct text gets the next short name, in order of first encounter,
// so that the mapping over the whole program stays one to one.
class ShortTexts {
 public:
  explicit ShortTexts(const std::string& alphabet) : alphabet_(alphabet) {}
  Atom rename(const Atom& old) {
    auto [it, inserted] = cache_.try_emplace(old);
    if (inserted) it->second = transforms::encode_base54_name(alphabet_, counter_);
    return it->second;
  }

 private:
  const std::string& alphabet_;
  absl::flat_hash_map<Atom, Atom> cache_;
  std::size_t counter_ = 0;
};

class LabelRenamer final : public ast::VisitMut {
 public:
  explicit LabelRenamer(const std::string& alphabet) : names_(alphabet) {}
  void visit_mut_labeled_stmt(ast::LabeledStmt& n) override {
    n.label.sym = names_.rename(n.label.sym);
    visit_mut_stmt(*n.body);
  }
  void visit_mut_break_stmt(ast::BreakStmt& n) override {
    if (n.label) n.label->sym = names_.rename(n.label->sym);
  }
  void visit_mut_continue_stmt(ast::ContinueStmt& n) override {
    if (n.label) n.label->sym = names_.rename(n.label->sym);
  }

 private:
  ShortTexts names_;
};

class PrivateNameRenamer final : public ast::VisitMut {
 public:
  explicit PrivateNameRenamer(const std::string& alphabet) : names_(alphabet) {}
  void visit_mut_private_name(ast::PrivateName& n) override { n.name = names_.rename(n.name); }

 private:
  ShortTexts names_;
};

// A direct `eval` reads private names from its text, which the renamer cannot
// see: such a program keeps them.
class DirectEvalFinder final : public ast::Visit {
 public:
  bool found = false;
  void visit_call_expr(const ast::CallExpr& n) override {
    if (n.callee.is_expr() && n.callee.as_expr()->is_ident() &&
        n.callee.as_expr()->as_ident().sym == "eval")
      found = true;
    if (!found) ast::Visit::visit_call_expr(n);
  }
};

bool has_direct_eval(const ast::Program& program) {
  DirectEvalFinder finder;
  finder.visit_program(program);
  return finder.found;
}

}  // namespace

void run_name_mangling(ast::Program& program, const MangleOptions& options,
                       const transforms::IdSet& preserved, const std::string& alphabet,
                       Mark top_level_mark, const MangleNameCache& cache) {
  LabelRenamer(alphabet).visit_mut_program(program);
  if (!options.keep_private_props && !has_direct_eval(program))
    PrivateNameRenamer(alphabet).visit_mut_program(program);
  transforms::MangleRenamer renamer;
  renamer.alphabet = alphabet;
  renamer.preserved = preserved;
  if (cache) {
    // Later entries for the same key replace earlier ones.
    renamer.cache.emplace();
    cache->read_var_names([&](const transforms::RenameMap& stored) {
      for (const auto& [id, name] : stored) (*renamer.cache)[id] = name;
    });
  }
  transforms::RenameConfig config;
  config.top_level_mark = top_level_mark;
  config.keep_class_names = options.keep_class_names;
  config.ignore_eval = options.eval;
  auto names = transforms::run_mangle_rename_pass(program, config, renamer);
  if (cache && names) cache->update_var_names(*names);
}

}  // namespace quarn::minifier
