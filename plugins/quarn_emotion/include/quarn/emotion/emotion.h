#pragma once
// The emotion transform: pure annotations at style calls, labels naming where a
// style was defined, target class names for styled components, inline CSS
// source maps, and tagged templates turned into calls of pre-minified CSS.
//
//   auto pass = EmotionPass::make(options, "src/Card.jsx", hash, cm, comments);
//   if (pass) program = (*pass)->fold_program(std::move(program));

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/comments.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"
#include "quarn/emotion/config.h"
#include "quarn/emotion/import_map.h"

namespace quarn::emotion {

// "-" for each run of white space and for each character a class name cannot
// hold.
std::string sanitize_label_part(std::string_view text);

// The arguments of the call a tagged template becomes: its text pieces
// unescaped and minified into strings, its expressions in between, unvisited.
ast::Vec<ast::ExprOrSpread> create_args_from_tagged_tpl(ast::Tpl& tpl);

// One text piece of a template, after unescaping and block-comment removal.
std::string minify_quasi_text(std::string_view text, bool is_first, bool is_last);

// "/*# sourceMappingURL=data:application/json;charset=utf-8;base64,... */": a
// map of the CSS start to the line and display column of `pos`, embedding
// the source text; nothing when `pos` is in no file.
std::optional<std::string> css_source_map_comment(const SourceMap& cm, BytePos pos,
                                                  const std::string& file_path);

// The stem and the parent directory's name of a path, as labels read them.
std::optional<std::string> label_file_name(std::string_view path);
std::optional<std::string> label_dir_name(std::string_view path);

class EmotionPass final : public ast::Fold {
 public:
  // Fails with the import map's message. The comments store (a copy sharing
  // the compilation's maps) receives the pure annotations; without one there
  // are none.
  static Result<std::unique_ptr<EmotionPass>, std::string> make(
      const EmotionOptions& options, std::string file_path, uint32_t source_hash,
      std::shared_ptr<const SourceMap> cm, std::optional<SingleThreadedComments> comments);

  ast::ModuleDecl fold_module_decl(ast::ModuleDecl n) override;
  ast::Decl fold_decl(ast::Decl n) override;
  ast::VarDeclarator fold_var_declarator(ast::VarDeclarator n) override;
  ast::ClassMember fold_class_member(ast::ClassMember n) override;
  ast::Prop fold_prop(ast::Prop n) override;
  ast::ComputedPropName fold_computed_prop_name(ast::ComputedPropName n) override;
  ast::Expr fold_expr(ast::Expr n) override;
  ast::JSXElement fold_jsx_element(ast::JSXElement n) override;

  // The label text of the current context after `labelFormat`.
  std::string create_label(bool with_prefix) const;

 private:
  struct BindingInfo {
    enum class Kind : uint8_t { Namespace, Export };
    Kind kind = Kind::Export;
    StyleKind style = StyleKind::Css;
    const PackageEntry* entry = nullptr;  // Namespace: into `packages_`, never changed
  };

  EmotionPass() = default;

  void track_import(const ast::ImportDecl& decl);
  const BindingInfo* binding(const ast::Expr& e) const;
  bool is_export(const ast::Expr& e, StyleKind kind) const;
  // The Namespace entry of `obj` has an export of `kind` named `prop`.
  bool is_namespace_export(const ast::Expr& obj, const ast::MemberProp& prop, StyleKind kind) const;

  ast::Expr rewrite_tagged_tpl(ast::Expr n);
  ast::Expr rewrite_call(ast::Expr n);
  void rewrite_styles_attr(ast::Vec<ast::JSXAttrOrSpread>& attrs, BytePos pos);

  ast::PropOrSpread create_label_prop_node();
  ast::PropOrSpread label_prop() const;
  void add_pure(BytePos pos);
  void push_source_map(ast::Vec<ast::ExprOrSpread>& args, BytePos pos) const;
  // The "label:" declaration of css calls and templates, terminated so that
  // it reaches the class name (also the label of a css template, which
  // without the prefix would be plain text to emotion).
  void push_label(ast::Vec<ast::ExprOrSpread>& args, bool after_template) const;
  static void apply_options_rule(ast::Vec<ast::ExprOrSpread>& args,
                                 ast::Vec<ast::PropOrSpread> props);

  EmotionOptions options_;
  PackageTable packages_;
  absl::flat_hash_map<ast::Id, BindingInfo> bindings_;
  std::string file_path_;
  std::optional<std::string> dir_name_;
  std::optional<std::string> file_name_;
  std::optional<std::string> label_context_;
  std::optional<std::string> last_class_name_;
  uint64_t target_count_ = 0;
  uint32_t source_hash_ = 0;
  bool in_global_styles_ = false;
  std::shared_ptr<const SourceMap> cm_;
  std::optional<SingleThreadedComments> comments_;
};

}  // namespace quarn::emotion
