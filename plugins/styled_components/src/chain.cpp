/*
 * Runs the styled-components passes over one module or script, in a fixed order. Each run creates
 * a fresh state, lets the analyzer fill it with the library's bindings, and hands it to the passes
 * that follow. They edit the tree in place, so each one sees what the earlier ones left. The
 * config flags decide which passes take part.
 */
#include "passes.h"

namespace quarn::styled_components {

namespace {

// The analyzer first, then each enabled sub-pass over the whole file before
// the next one starts.
class StyledComponents final : public ast::Fold {
 public:
  StyledComponents(std::shared_ptr<const FileName> file_name, Hash128 source_hash,
                   std::shared_ptr<const Config> config,
                   std::optional<SingleThreadedComments> comments)
      : file_name_(std::move(file_name)),
        source_hash_(source_hash),
        config_(std::move(config)),
        comments_(std::move(comments)) {}

  ast::Program fold_program(ast::Program n) override {
    // Calls run directly for whichever kind the program holds, so the three fold entry points
    // behave alike.
    if (n.is_module()) run(n.as_module());
    if (n.is_script()) run(n.as_script());
    return n;
  }
  ast::Module fold_module(ast::Module n) override {
    run(n);
    return n;
  }
  ast::Script fold_script(ast::Script n) override {
    run(n);
    return n;
  }

 private:
  template <class Root>
  void run(Root& root) {
    // Local to the run, so bindings found in one file cannot leak into another folded by the same
    // object.
    auto state = std::make_shared<SharedState>();
    Analyzer analyzer(config_, state);
    // Has to be resolved at compile time, because each branch calls a visitor that fits only its
    // own root type. The css prop runs before the passes below, so they also see the components it
    // generates.
    if constexpr (std::is_same_v<Root, ast::Module>) {
      analyzer.visit_mut_module(root);
      // A script holds no import for the generated components: the css prop
      // is left to modules.
      if (config_->css_prop) CssPropRewriter(state).run_module(root);
    } else {
      analyzer.visit_mut_script(root);
    }
    // Hides the difference in body type: a module holds module items, a script holds statements.
    auto each = [&](ast::VisitMut&& pass) {
      if constexpr (std::is_same_v<Root, ast::Module>)
        pass.visit_mut_module_items(root.body);
      else
        pass.visit_mut_stmts(root.body);
    };
    if (config_->minify) each(Minify(state));
    // Runs whatever the flags say, and is given the config itself.
    each(DisplayNameAndId(file_name_, source_hash_, config_, state));
    if (config_->transpile_template_literals) each(TemplateLiterals(state));
    // Without a comment store the annotations have nowhere to go, so the pass is skipped even when
    // pure is set.
    if (config_->pure && comments_) each(PureAnnotation(state, *comments_));
  }

  std::shared_ptr<const FileName> file_name_;
  Hash128 source_hash_;
  std::shared_ptr<const Config> config_;
  std::optional<SingleThreadedComments> comments_;
};

}  // namespace

std::unique_ptr<ast::Fold> styled_components_new(std::shared_ptr<const FileName> file_name,
                                                 Hash128 source_hash,
                                                 std::shared_ptr<const Config> config,
                                                 std::optional<SingleThreadedComments> comments) {
  return std::make_unique<StyledComponents>(std::move(file_name), source_hash, std::move(config),
                                            std::move(comments));
}

}  // namespace quarn::styled_components
