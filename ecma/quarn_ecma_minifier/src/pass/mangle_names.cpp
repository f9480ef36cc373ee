// The mangle phase: labels, private names, then every renameable binding.
#include "quarn/ecma/minifier/mangle.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

// Each distinct text gets the next short name, in order of first encounter,
// so that the mapping over the whole program stays one to one.
// Texts in `kept` keep themselves, and no other text takes one of them.
class ShortTexts {
 public:
  explicit ShortTexts(const std::string& alphabet, absl::flat_hash_set<Atom> kept = {})
      : alphabet_(alphabet), kept_(std::move(kept)) {}
  Atom rename(const Atom& old) {
    if (kept_.contains(old)) return old;
    auto [it, inserted] = cache_.try_emplace(old);
    if (inserted) {
      do {
        it->second = transforms::encode_base54_name(alphabet_, counter_);
      } while (kept_.contains(it->second));
    }
    return it->second;
  }

 private:
  const std::string& alphabet_;
  absl::flat_hash_set<Atom> kept_;
  absl::flat_hash_map<Atom, Atom> cache_;
  std::size_t counter_ = 0;
};

// A private method's name is its function's `name` ("#m"), and so is a
// private field's for the nameless function or class it holds: with
// `keep_fnames` or `keep_classnames` those names stay.
class NamingPrivateNames final : public ast::Visit {
 public:
  explicit NamingPrivateNames(const MangleOptions& o) : options_(o) {}
  absl::flat_hash_set<Atom> names;

  void visit_private_method(const ast::PrivateMethod& n) override {
    if (options_.keep_fn_names) names.insert(n.key.name);
    ast::Visit::visit_private_method(n);
  }
  void visit_private_prop(const ast::PrivateProp& n) override {
    if (n.value && takes_name(**n.value)) names.insert(n.key.name);
    ast::Visit::visit_private_prop(n);
  }

 private:
  bool takes_name(const ast::Expr& e) const {
    const ast::Expr* x = &e;
    while (x->is_paren()) x = &*x->as_paren().expr;
    if (x->is_fn()) return options_.keep_fn_names && !x->as_fn().ident;
    if (x->is_arrow()) return options_.keep_fn_names;
    return x->is_class() && options_.keep_class_names && !x->as_class().ident;
  }
  const MangleOptions& options_;
};

transforms::RenameConfig rename_config(const MangleOptions& options, Mark top_level_mark) {
  transforms::RenameConfig config;
  config.top_level_mark = top_level_mark;
  config.keep_class_names = options.keep_class_names;
  config.ignore_eval = options.eval;
  return config;
}

void rename_sites(const ast::Program& program, const MangleOptions& options,
                  const std::string& alphabet, const MangleSites& sites) {
  // The sites are nodes of the program, which the caller lets us change.
  ShortTexts labels(alphabet);
  for (const ast::Ident* label : sites.labels)
    const_cast<ast::Ident*>(label)->sym = labels.rename(label->sym);
  // A direct `eval` reads private names from its text, which the renamer
  // cannot see: such a program keeps them.
  if (!options.keep_private_props && !sites.direct_eval && !sites.private_names.empty()) {
    absl::flat_hash_set<Atom> kept;
    if (options.keep_fn_names || options.keep_class_names) {
      NamingPrivateNames naming(options);
      ast::visit_with(program, naming);
      kept = std::move(naming.names);
    }
    ShortTexts names(alphabet, std::move(kept));
    for (const ast::PrivateName* name : sites.private_names)
      const_cast<ast::PrivateName*>(name)->name = names.rename(name->name);
  }
}

void rename_bindings(ast::Program& program, const transforms::IdSet& preserved,
                     const std::string& alphabet, const MangleNameCache& cache,
                     transforms::MangleAnalysis& analysis) {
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
  auto names = analysis.rename(program, renamer);
  if (cache && names) cache->update_var_names(*names);
}

}  // namespace

void run_name_mangling(ast::Program& program, const MangleOptions& options,
                       const transforms::IdSet& preserved, const std::string& alphabet,
                       Mark top_level_mark, const MangleNameCache& cache,
                       const MangleSites& sites) {
  rename_sites(program, options, alphabet, sites);
  transforms::MangleAnalysis analysis(rename_config(options, top_level_mark));
  rename_bindings(program, preserved, alphabet, cache, analysis);
}

std::string mangle_names(ast::Program& program, const MangleOptions& options, Mark top_level_mark,
                         SyntaxContext unresolved, const MangleNameCache& cache) {
  // The printing for the counts, the walks that find what keeps its name and
  // the renamer's analysis only read the program: they run side by side. The
  // counts are sums, the same on any number of threads.
  transforms::RenameConfig config = rename_config(options, top_level_mark);
  transforms::MangleAnalysis analysis(config);
  CharFreq printed;
  CharFreq walked;
  transforms::IdSet preserved;
  MangleSites sites;
  utils::detail::run_pieces(3, 3, [&](std::size_t piece, std::size_t, std::size_t) {
    if (piece == 0) {
      printed = CharFreq::count_printed(program);
    } else if (piece == 1) {
      preserved = idents_to_preserve(program, options, top_level_mark);
      walked.uncount_names(program, preserved, unresolved, sites);
    } else {
      analysis.analyze(program);
    }
  });
  for (std::size_t i = 0; i < printed.counts.size(); ++i) printed.counts[i] += walked.counts[i];
  std::string alphabet = printed.alphabet();
  rename_sites(program, options, alphabet, sites);
  // The analysis reads a label only when it has a context; renaming such a
  // label changes what it saw.
  for (const ast::Ident* label : sites.labels)
    if (!label->ctxt.is_empty()) {
      analysis = transforms::MangleAnalysis(config);
      break;
    }
  rename_bindings(program, preserved, alphabet, cache, analysis);
  return alphabet;
}

}  // namespace quarn::minifier
