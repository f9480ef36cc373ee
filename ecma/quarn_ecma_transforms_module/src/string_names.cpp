// Output that stays an ECMAScript module, for a target before es2022: its
// engines refuse a string as an import or export name (`export { x as "y" }`)
// and with it the whole file. A string that is an identifier name is written
// as one; any other cannot be written at the target and is reported (from
// es2015, the first target whose engines load modules).

#include <string>

#include "quarn/common/es_version_names.h"
#include "quarn/common/handler.h"
#include "quarn/ecma/transforms/module/module.h"
#include "quarn/ecma/utils/alias.h"

namespace quarn::transforms::module {

namespace {

// Only module items hold import and export names (the module const or not).
template <class M, class F>
void each_name(M& m, F f) {
  for (auto& item : m.body) {
    auto* md = item.get_module_decl();
    if (md == nullptr) continue;
    if (auto* d = md->get_import()) {
      for (auto& s : d->specifiers)
        if (auto* n = s.get_named(); n != nullptr && n->imported) f(*n->imported);
    } else if (auto* e = md->get_export_named()) {
      for (auto& s : e->specifiers) {
        if (auto* n = s.get_named()) {
          f(n->orig);
          if (n->exported) f(*n->exported);
        } else if (auto* ns = s.get_namespace()) {
          f(ns->name);
        }
      }
    }
  }
}

class StringNames final : public ast::Fold {
 public:
  StringNames(EsVersion target, std::unique_ptr<ast::Fold> then)
      : target_(target), then_(std::move(then)) {}

  ast::Program fold_program(ast::Program program) override {
    if (program.is_module())
      each_name(program.as_module(), [&](ast::ModuleExportName& n) {
        if (n.is_str()) write(n);
      });
    if (then_) return then_->fold_program(std::move(program));
    return program;
  }

 private:
  void write(ast::ModuleExportName& n) {
    const ast::Str& s = n.as_str();
    if (utils::is_valid_ident_str(s.value.str())) {
      n = ast::ModuleExportName(ast::Ident(s.span, SyntaxContext::empty(), s.value, false));
      return;
    }
    // No ES5 engine loads a module at all: such output is a bundler's input,
    // which reads the name as written.
    if (target_ < EsVersion::Es2015) return;
    std::string message = "the string name \"" + std::string(s.value.str()) +
                          "\" of an import or export is not an identifier, and " +
                          std::string(es_version_name(target_)) +
                          " has no string names (es2022 has them)";
    HANDLER.get().struct_span_err(s.span, message).emit();
  }

  EsVersion target_;
  std::unique_ptr<ast::Fold> then_;
};

}  // namespace

bool holds_string_names(const ast::Program& program) {
  bool found = false;
  if (program.is_module())
    each_name(program.as_module(),
              [&](const ast::ModuleExportName& n) { found = found || n.is_str(); });
  return found;
}

std::unique_ptr<ast::Fold> string_names(EsVersion target, std::unique_ptr<ast::Fold> then) {
  return std::make_unique<StringNames>(target, std::move(then));
}

}  // namespace quarn::transforms::module
