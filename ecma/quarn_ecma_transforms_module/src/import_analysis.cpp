// The interop helpers a module transform will need, found from the module's
// imports and re-exports with the same flags the transform records.

#include "quarn/ecma/transforms/module/import_analysis.h"

#include <string>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::module {

namespace {

// A namespace is the union of the other two bits, so `import a, { b }` (2 | 1) counts the same as
// `import * as n` (3). Tests for a namespace must therefore compare both bits.
constexpr uint8_t kNamed = 1, kDefault = 2, kNamespace = 3, kExportStar = 4;

// The name can also be written as a string, as in `import { "default" as a }`.
bool is_default_name(const ast::ModuleExportName& n) {
  return n.is_ident() ? n.as_ident().sym.str() == "default" : n.as_str().value.str() == "default";
}

class DynamicImportFinder final : public ast::Visit {
 public:
  bool found = false;
  // Once a call is found its children are skipped, and `found` is never reset, so a finder answers
  // for one module only.
  void visit_call_expr(const ast::CallExpr& n) override {
    if (n.callee.get_import() != nullptr) found = true;
    if (!found) ast::Visit::visit_call_expr(n);
  }
};

}  // namespace

ImportAnalysis import_analysis(ImportInterop interop, bool ignore_dynamic) {
  return ImportAnalysis(interop, ignore_dynamic);
}

// Collects flags for each source first and requests helpers afterwards, because a source may be
// imported by several declarations and the choice depends on their union. HELPERS must be set when
// a module is visited.
void ImportAnalysis::visit_mut_program(ast::Program& program) {
  if (!program.is_module()) return;
  const ast::Vec<ast::ModuleItem>& items = program.as_module().body;
  // Insertion order is not needed: only the union of the flags is read.
  absl::flat_hash_map<std::string, uint8_t> sources;
  auto flags_of = [&](const ast::Str& src) -> uint8_t& { return sources[src.value.to_string()]; };
  for (const ast::ModuleItem& item : items) {
    if (!item.is_module_decl()) continue;
    const ast::ModuleDecl& decl = item.as_module_decl();
    if (decl.is_import()) {
      const ast::ImportDecl& i = decl.as_import();
      // A bare `import "x"` still makes an entry, with flags 0, which requests nothing.
      uint8_t& f = flags_of(*i.src);
      // Type-only named specifiers add no bit, as they have no value at run time. `{ default as a
      // }` counts as a default import.
      for (const ast::ImportSpecifier& s : i.specifiers) {
        if (s.is_namespace())
          f |= kNamespace;
        else if (s.is_default())
          f |= kDefault;
        else if (!s.as_named().is_type_only)
          f |= s.as_named().imported && is_default_name(*s.as_named().imported) ? kDefault : kNamed;
      }
    } else if (decl.is_export_named() && decl.as_export_named().src) {
      const ast::NamedExport& e = decl.as_export_named();
      uint8_t& f = flags_of(**e.src);
      for (const ast::ExportSpecifier& s : e.specifiers) {
        if (s.is_namespace())
          f |= kNamespace;
        else if (s.is_default())
          f |= kDefault;
        else if (!s.as_named().is_type_only)
          f |= is_default_name(s.as_named().orig) ? kDefault : kNamed;
      }
    } else if (decl.is_export_all()) {
      flags_of(*decl.as_export_all().src) |= kExportStar;
    }
  }
  using helpers::HelperId;
  helpers::Helpers& record = helpers::HELPERS.get();
  bool wildcard = false;
  for (const auto& [src, f] : sources) {
    if (f & kExportStar) record.request(HelperId::ExportStar);
    // The star helper is requested before this check since it is needed without interop too.
    if (interop_ == ImportInterop::None) continue;
    // Matches sources with a default import and no named one. Flags 3 use the wildcard helper
    // instead, and Node mode needs no helper for a lone default.
    if (interop_ == ImportInterop::Quarn && (f & kNamespace) == kDefault)
      record.request(HelperId::InteropRequireDefault);
    if ((f & kNamespace) == kNamespace) wildcard = true;
  }
  if (interop_ == ImportInterop::None) return;
  // The module is walked only when the answer can still change the result.
  if (!wildcard && !ignore_dynamic_) {
    DynamicImportFinder finder;
    for (const ast::ModuleItem& item : items) {
      ast::visit_with(item, finder);
      if (finder.found) break;
    }
    wildcard = finder.found;
  }
  if (wildcard) record.request(HelperId::InteropRequireWildcard);
}

}  // namespace quarn::transforms::module
