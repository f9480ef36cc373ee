#pragma once
// Visitor bases that never enter TypeScript types: annotations, type
// parameters and arguments, `implements` lists, interfaces, type aliases and
// index signatures. The expressions that types wrap are still walked.

#include "quarn/ecma/visit/visit.h"

namespace quarn::utils {

class NoTypesVisit : public ast::Visit {
 public:
  void visit_ts_type(const ast::TsType&) override {}
  void visit_ts_type_ann(const ast::TsTypeAnn&) override {}
  void visit_ts_type_param_decl(const ast::TsTypeParamDecl&) override {}
  void visit_ts_type_param_instantiation(const ast::TsTypeParamInstantiation&) override {}
  void visit_ts_expr_with_type_args_vec(const ast::Vec<ast::TsExprWithTypeArgs>&) override {}
  void visit_ts_interface_decl(const ast::TsInterfaceDecl&) override {}
  void visit_ts_type_alias_decl(const ast::TsTypeAliasDecl&) override {}
  void visit_ts_index_signature(const ast::TsIndexSignature&) override {}
};

class NoTypesVisitMut : public ast::VisitMut {
 public:
  void visit_mut_ts_type(ast::TsType&) override {}
  void visit_mut_ts_type_ann(ast::TsTypeAnn&) override {}
  void visit_mut_ts_type_param_decl(ast::TsTypeParamDecl&) override {}
  void visit_mut_ts_type_param_instantiation(ast::TsTypeParamInstantiation&) override {}
  void visit_mut_ts_expr_with_type_args_vec(ast::Vec<ast::TsExprWithTypeArgs>&) override {}
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl&) override {}
  void visit_mut_ts_type_alias_decl(ast::TsTypeAliasDecl&) override {}
  void visit_mut_ts_index_signature(ast::TsIndexSignature&) override {}
};

}  // namespace quarn::utils
