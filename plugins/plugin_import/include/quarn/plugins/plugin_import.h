#pragma once
// Per-member import rewriting: `import { Button, Input as I } from 'ui'`
// becomes default imports of ui/lib/button and ui/lib/input (paths from the
// fixed layout, a template or a JavaScript function), plus style imports.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"
#include "quarn/template/template.h"

namespace quarn::plugins {

// A name function: text in, a text or nothing out; may fail.
using NameFn = std::function<Result<std::optional<std::string>, Error>(std::string_view)>;

// A member or style name source: a template text, or a function.
struct NameSource {
  std::optional<std::string> tpl;
  NameFn fn;  // when there is no template
};

struct PluginImportStyle {
  enum class Kind : uint8_t { None, Directory, Template, Function, Css, Bool };
  Kind kind = Kind::None;
  std::string text;   // Directory: the directory; Template: the template
  NameFn fn;          // Function
  bool flag = false;  // Bool
};

struct PluginImportItem {
  std::string library_name;
  std::optional<std::string> library_directory;
  std::optional<NameSource> custom_name;
  std::optional<NameSource> custom_style_name;
  PluginImportStyle style;
  std::optional<bool> camel_to_dash_component_name;
  std::optional<bool> transform_to_default_import;
  std::vector<std::string> ignore_es_component;
  std::vector<std::string> ignore_style_component;
};

class PluginImport final : public ast::VisitMut {
 public:
  // Compiles every template of the items; fails on the first that does not.
  static Result<PluginImport, Error> make(std::vector<PluginImportItem> items);

  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script&) override {}

  // The path of a member's own module; nothing when a name function answered nothing.
  Result<std::optional<std::string>, Error> resolve_member_path(const PluginImportItem& item,
                                                                std::string_view member) const;
  Result<std::optional<std::string>, Error> resolve_style_path(const PluginImportItem& item,
                                                               std::string_view member,
                                                               std::string_view member_path) const;
  // The first failure of a run (the module is then left as it was).
  const std::optional<Error>& failure() const { return failure_; }

 private:
  PluginImport() = default;
  Status<Error> rewrite(ast::Module& n);

  std::vector<PluginImportItem> items_;
  templates::Registry registry_;
  std::optional<Error> failure_;
};

}  // namespace quarn::plugins
