#include "quarn/driver/source_map_names.h"

#include "quarn/ecma/visit/visit.h"

namespace quarn::driver {

namespace {

class SourceMapNameCollector final : public ast::Visit {
 public:
  explicit SourceMapNameCollector(SourceMapNames& names) : names_(names) {}

  void visit_ident(const ast::Ident& n) override { names_[n.span.lo] = n.sym; }
  void visit_ident_name(const ast::IdentName& n) override { names_[n.span.lo] = n.sym; }

  // Type syntax names nothing that survives into the output.
  void visit_ts_type_ann(const ast::TsTypeAnn&) override {}
  void visit_ts_type_param_decl(const ast::TsTypeParamDecl&) override {}
  void visit_ts_type_param_instantiation(const ast::TsTypeParamInstantiation&) override {}
  void visit_ts_interface_decl(const ast::TsInterfaceDecl&) override {}
  void visit_ts_type_alias_decl(const ast::TsTypeAliasDecl&) override {}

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
