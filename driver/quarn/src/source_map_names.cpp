#include "quarn/driver/source_map_names.h"

#include "quarn/ecma/visit/no_types.h"

namespace quarn::driver {

namespace {

// Type syntax names nothing that survives into the output.
class SourceMapNameCollector final : public ast::NoTypesVisit {
 public:
  explicit SourceMapNameCollector(SourceMapNames& names) : names_(names) {}

  void visit_ident(const ast::Ident& n) override { names_[n.span.lo] = n.sym; }
  void visit_ident_name(const ast::IdentName& n) override { names_[n.span.lo] = n.sym; }

 private:
  SourceMapNames& names_;
};

}  // namespace

void collect_source_map_names(const ast::Program& program, SourceMapNames& names) {
  SourceMapNameCollector collector(names);
  if (const ast::Module* m = program.get_module())
    collector.visit_module_items(m->body);
  else
    collector.visit_stmts(program.as_script().body);
}

}  // namespace quarn::driver
