#include "quarn/ecma/transforms/typescript/typescript.h"

#include <utility>

#include <absl/container/flat_hash_set.h>

#include "jsx_pragmas.h"
#include "strip_import_export.h"
#include "strip_type.h"
#include "transform.h"

namespace quarn::transforms::typescript {

using namespace ast;

namespace {

// The root of the default pragmas, "React.createElement" and "React.Fragment".
const Atom kReact("React");

// Plain statements and the other declaration kinds give false, so a file holding only those gets
// no empty export at the end.
bool counts_for_empty_export(const ModuleItem& item) {
  const ModuleDecl* md = item.get_module_decl();
  if (!md) return false;
  switch (md->kind()) {
    case ModuleDecl::Kind::Import:
    case ModuleDecl::Kind::ExportDecl:
    case ModuleDecl::Kind::ExportNamed:
    case ModuleDecl::Kind::ExportDefaultDecl:
    case ModuleDecl::Kind::ExportDefaultExpr:
    case ModuleDecl::Kind::ExportAll:
      return true;
    default:
      return false;
  }
}

}  // namespace

TypeScript::TypeScript(TsPassConfig config, TsxPragmaConfig pragmas,
                       std::optional<SingleThreadedComments> comments, Mark unresolved_mark,
                       Mark top_level_mark)
    : config_(config),
      pragmas_(std::move(pragmas)),
      comments_(std::move(comments)),
      unresolved_mark_(unresolved_mark),
      top_level_mark_(top_level_mark) {}

// Elision receives these roots beside the names the code uses, because JSX syntax does not spell
// out its factory. Verbatim imports run no elision, so nothing is gathered for them.
void TypeScript::tsx_visit_mut_module(Module& module) {
  if (config_.verbatim_imports) return;
  auto add = [&](const std::optional<Id>& root) {
    if (!root) return;
    // Four roots at most can arrive, so a linear search is enough. With both options unset,
    // `React` arrives twice and is stored once.
    for (const Id& id : pragma_ids_)
      if (id == *root) return;
    pragma_ids_.push_back(*root);
  };
  auto record = [&](std::string_view name, std::string_view text) {
    add(pragma_root_id(name, text, top_level_mark_));
  };
  // Most calls keep the defaults, whose root is known without reading a text.
  std::optional<Id> react;
  auto record_option = [&](const std::optional<std::string>& text) {
    if (text) return record("pragma", *text);
    if (!react) react = Id{kReact, SyntaxContext::empty().apply_mark(top_level_mark_)};
    add(react);
  };
  record_option(pragmas_.pragma);
  record_option(pragmas_.pragma_frag);

  // Leading comments are looked up by exact position. After a shebang that is the start of the
  // first item; an empty body falls back to the module's own start.
  BytePos at = module.shebang && !module.body.empty() ? span_lo(module.body[0]) : module.span.lo;
  JsxPragmaDirectives directives;
  if (comments_) {
    // Read in place: the store's accessors would copy the list.
    auto [leading, trailing] = comments_->borrow_all_mut();
    if (auto it = leading->find(at); it != leading->end())
      directives = read_jsx_pragma_directives(it->second);
  }
  // Directives add to the roots from the options and do not replace them.
  if (directives.pragma) record("module-jsx-pragma", *directives.pragma);
  if (directives.pragma_frag) record("module-jsx-pragma-frag", *directives.pragma_frag);
}

void TypeScript::typescript_transform_program(Program& program) {
  std::vector<Id> pragma_ids = std::move(pragma_ids_);
  pragma_ids_.clear();
  Module* module = program.get_module();

  std::optional<Span> last_module_decl;
  // Has to run before stripping, which may remove these very items. The scan goes backwards, so a
  // body of three is tried as 2, 1, 0, and an empty one is never indexed.
  if (module && !config_.skip_empty_export) {
    for (uint32_t i = module->body.size(); i-- > 0;) {
      if (counts_for_empty_export(module->body[i])) {
        last_module_decl = span_of(module->body[i]);
        break;
      }
    }
  }

  if (!config_.verbatim_imports && !module) {
    for (Stmt& s : program.as_script().body) {
      Decl* d = s.get_decl();
      if (d && d->is_ts_module()) prune_namespace_aliases(*d->as_ts_module());
    }
  }

  // Without enums, namespaces and parameter properties the lowering has only
  // the module's top-level assignments to rewrite; with parameter properties
  // alone, its walk ends after the last of their constructors.
  LoweredContent lowered;
  if (module && config_.verbatim_imports) {
    lowered = strip_module_items(module->body);
  } else if (module) {
    // One walk strips the types and collects what elision needs.
    ModuleElision elision(module->body, pragma_ids);
    lowered = strip_module_items(module->body, &elision.usage());
    elision.finish(module->body, config_.elision_mode, &lowered.lowered_items);
  } else {
    Vec<Stmt>& body = program.as_script().body;
    // Items are blanked here and removed together afterwards. A `;` from the source is not
    // overwritten, so it keeps its own span.
    for (Stmt& s : body) {
      if (stmt_carries_value(s))
        strip_stmt(s);
      else if (!s.is_empty())
        s = Stmt(EmptyStmt(Span()));
    }
    drop_generated_empty_stmts(body);
  }

  // Most modules hold nothing to lower: the lowering is not even set up.
  stripped_only_ =
      module && !lowered.enum_or_namespace && lowered.param_prop_ctors == 0 && !lowered.assignments;
  // A script always gets here, since `stripped_only_` requires a module, and it passes a null item
  // list.
  if (!stripped_only_)
    lower_typescript(program, config_, unresolved_mark_, top_level_mark_,
                     LoweringWalk{lowered.enum_or_namespace, lowered.param_prop_ctors,
                                  module ? &lowered.lowered_items : nullptr});

  // Keeps the file a module once its last import or export is gone: `import type { A } from "a";
  // const x = 1;` ends as `const x = 1; export {};`.
  if (module && last_module_decl) {
    for (const ModuleItem& item : module->body)
      if (counts_for_empty_export(item)) return;
    module->body.push_back(
        ModuleItem(ModuleDecl(NamedExport(*last_module_decl, {}, None, false, None))));
  }
}

void TypeScript::run(Program& program) {
  if (Module* m = program.get_module()) tsx_visit_mut_module(*m);
  typescript_transform_program(program);
}

}  // namespace quarn::transforms::typescript
