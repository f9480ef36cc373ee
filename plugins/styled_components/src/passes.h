#pragma once
// The sub-passes of the chain, each defined in its own file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"
#include "state.h"

namespace quarn::styled_components {

// Fills the shared state from the imports and requires of the library.
class Analyzer final : public ast::VisitMut {
 public:
  Analyzer(std::shared_ptr<const Config> config, StatePtr state)
      : config_(std::move(config)), state_(std::move(state)) {}
  void visit_mut_import_decl(ast::ImportDecl& n) override;
  void visit_mut_var_declarator(ast::VarDeclarator& n) override;

 private:
  bool is_library(std::string_view specifier) const;
  std::shared_ptr<const Config> config_;
  StatePtr state_;
};

// Rewrites JSX elements with a css attribute into elements of generated
// styled components, and places the declarations of those components.
class CssPropRewriter final : public ast::VisitMut {
 public:
  explicit CssPropRewriter(StatePtr state) : state_(std::move(state)) {}
  // The module step: the element step over the whole module, then the import
  // and the declarations.
  void run_module(ast::Module& m);
  void visit_mut_jsx_element(ast::JSXElement& n) override;

 private:
  bool binds_at_top_level(const ast::Ident& id) const;
  bool binds_in_nested_scope(const ast::Ident& id) const;
  bool is_static_css_expr(const ast::Expr& e) const;
  Atom next_css_value_name();
  void rewrite_css_object_props(ast::ObjectLit& obj, const ast::Ident& p,
                                std::vector<ast::JSXAttrOrSpread>& extra, bool& moved);
  ast::Box<ast::Expr> move_value(ast::Box<ast::Expr> value, const ast::Ident& p,
                                 std::vector<ast::JSXAttrOrSpread>& extra, bool& moved);

  StatePtr state_;
  std::vector<ast::Stmt> appended_decls_;
  absl::flat_hash_map<ast::Id, std::vector<ast::Stmt>> decls_by_binding_;
  std::optional<ast::Ident> styled_local_;
  absl::flat_hash_map<Atom, uint32_t> component_counts_;
  uint32_t css_value_count_ = 0;
  std::optional<absl::flat_hash_set<ast::Id>> top_level_bindings_;
  absl::flat_hash_set<ast::Id> nested_bindings_;  // during the module step
};

// Shrinks the CSS text of styled tagged templates.
class Minify final : public ast::VisitMut {
 public:
  explicit Minify(StatePtr state) : state_(std::move(state)) {}
  void visit_mut_expr(ast::Expr& n) override;

 private:
  StatePtr state_;
};

// Routes styled factories through withConfig({ displayName, componentId }).
class DisplayNameAndId final : public ast::VisitMut {
 public:
  DisplayNameAndId(std::shared_ptr<const FileName> file_name, Hash128 source_hash,
                   std::shared_ptr<const Config> config, StatePtr state)
      : file_name_(std::move(file_name)),
        source_hash_(source_hash),
        config_(std::move(config)),
        state_(std::move(state)) {}
  void visit_mut_var_declarator(ast::VarDeclarator& n) override;
  void visit_mut_key_value_prop(ast::KeyValueProp& n) override;
  void visit_mut_class_prop(ast::ClassProp& n) override;
  void visit_mut_assign_expr(ast::AssignExpr& n) override;
  void visit_mut_expr(ast::Expr& n) override;

 private:
  bool is_component(const ast::Expr& e) const;
  std::optional<std::string> display_name() const;
  std::optional<std::string> component_id();

  std::shared_ptr<const FileName> file_name_;
  Hash128 source_hash_;
  std::shared_ptr<const Config> config_;
  StatePtr state_;
  std::optional<Atom> current_name_;
  size_t component_counter_ = 0;
};

// Turns styled tagged templates into calls of their tag.
class TemplateLiterals final : public ast::VisitMut {
 public:
  explicit TemplateLiterals(StatePtr state) : state_(std::move(state)) {}
  void visit_mut_expr(ast::Expr& n) override;

 private:
  StatePtr state_;
};

// Marks styled definitions and calls of the pure helpers #__PURE__.
class PureAnnotation final : public ast::VisitMut {
 public:
  PureAnnotation(StatePtr state, SingleThreadedComments comments)
      : state_(std::move(state)), comments_(std::move(comments)) {}
  void visit_mut_expr(ast::Expr& n) override;

 private:
  StatePtr state_;
  SingleThreadedComments comments_;
};

// The block name of a path: the nearest stem that is not meaningless.
std::string block_name_of_path(std::string_view path, const std::vector<std::string>& meaningless);

// Class case with the last word singular: "motion_div" gives "MotionDiv".
std::string to_class_case(std::string_view text);

}  // namespace quarn::styled_components
