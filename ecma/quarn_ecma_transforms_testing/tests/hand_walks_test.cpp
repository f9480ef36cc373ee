// The passes that take the commonest nodes apart by hand instead of through the generic walk,
// held to the schema. The child walks they build on must visit what the generic walk visits, in
// its order, on real code; and every node some hand walk takes apart must still have the
// children that walk was written for: a slot added in the schema fails its row here, naming the
// walks that would never see it.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/driver/source_map_names.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/testing/corpus_modules.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/utils/reserved_word_renamer.h"
#include "quarn/ecma/visit/children.h"
#include "quarn/ecma/visit/no_types.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::ast {
namespace {

// A node some hand walk may take apart: the passes whose hand walks name it.
struct Row {
  // The type name as the ROW macro spells it. The macro uses the same token to look up the schema
  // text, so the name and the schema of a row cannot drift apart.
  std::string_view node;
  // Slots as name:Type, separated by single spaces, in order. For a sum type such as Callee the
  // entries are its alternatives instead of its fields. The text is compared as a whole, so a
  // renamed, retyped or reordered slot fails the row as surely as an added one.
  std::string_view children;  // as the hand walks expect them
  // Taken from kChildren at the point where the row is built, never typed in by hand. Plain flags
  // do not appear in it: TsPropertySignature has a computed flag, read further down, that its row
  // does not mention.
  std::string_view schema;    // as the schema has them
  // Used only in the failure message, to say which passes need a new slot. Nothing checks this
  // list, so a pass that starts or stops taking a node apart has to be written in or struck out by
  // hand.
  std::string_view walks;
};
// clang-format off
#define ROW(N, C, W) Row{#N, C, kChildren<N>, W}

// Rows stand alone and are compared one by one, so a node may have two, as TsAsExpr has one for
// the resolver and one for the lints. When such a node changes, both rows have to be updated. A
// node without a row is not checked at all, so a hand walk that begins to take apart a new node
// needs a row here.
const Row kRows[] = {
    ROW(ArrayLit, "span:Span elems:Vec<Option<ExprOrSpread>>", "minifier, react, resolver, typescript"),
    ROW(ArrayPat, "span:Span elems:Vec<Option<Pat>> type_ann:Option<Box<TsTypeAnn>>", "react, resolver, typescript"),
    ROW(ArrowExpr, "span:Span ctxt:SyntaxContext params:Vec<Pat> body:Box<BlockStmtOrExpr> type_params:Option<Box<TsTypeParamDecl>> return_type:Option<Box<TsTypeAnn>>", "fixer, lints, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(AssignExpr, "span:Span op:AssignOp left:AssignTarget right:Box<Expr>", "fixer, lints, minifier, react, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(AssignPat, "span:Span left:Box<Pat> right:Box<Expr>", "fixer, react, resolver, typescript, usage analyzer"),
    ROW(AssignPatProp, "span:Span key:BindingIdent value:Option<Box<Expr>>", "fixer, lints, react, reserved words, resolver, source map names, typescript"),
    ROW(AssignProp, "span:Span key:Ident value:Box<Expr>", "fixer"),
    ROW(AssignTarget, "Simple:SimpleAssignTarget Pat:AssignTargetPat", "fixer, react, source map names, usage analyzer"),
    ROW(AssignTargetPat, "Array:ArrayPat Object:ObjectPat Invalid:Invalid", "fixer, usage analyzer"),
    ROW(AutoAccessor, "span:Span key:Key value:Option<Box<Expr>> type_ann:Option<Box<TsTypeAnn>> decorators:Vec<Decorator> accessibility:Option<Accessibility>", "fixer, rename, resolver, typescript, usage analyzer"),
    ROW(AwaitExpr, "span:Span arg:Box<Expr>", "react"),
    ROW(BinExpr, "span:Span op:BinaryOp left:Box<Expr> right:Box<Expr>", "fixer, minifier, react, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(BindingIdent, "id:Ident type_ann:Option<Box<TsTypeAnn>>", "fixer, lints, minifier, rename, resolver, source map names, typescript, usage analyzer"),
    ROW(BlockStmt, "span:Span ctxt:SyntaxContext stmts:Vec<Stmt>", "fixer, lints, minifier, react, rename, resolver, source map names"),
    ROW(BlockStmtOrExpr, "BlockStmt:BlockStmt Expr:Box<Expr>", "fixer, react"),
    ROW(BreakStmt, "span:Span label:Option<Ident>", "resolver, typescript, usage analyzer"),
    ROW(CallExpr, "span:Span ctxt:SyntaxContext callee:Callee args:Vec<ExprOrSpread> type_args:Option<Box<TsTypeParamInstantiation>>", "fixer, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(Callee, "Super:Super Import:Import Expr:Box<Expr>", "fixer, react, source map names"),
    ROW(CatchClause, "span:Span param:Option<Pat> body:BlockStmt", "lints, rename, resolver"),
    ROW(Class, "span:Span ctxt:SyntaxContext decorators:Vec<Decorator> body:Vec<ClassMember> super_class:Option<Box<Expr>> type_params:Option<Box<TsTypeParamDecl>> super_type_params:Option<Box<TsTypeParamInstantiation>> implements:Vec<TsExprWithTypeArgs>", "fixer, lints, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(ClassDecl, "ident:Ident class_:Box<Class>", "lints, minifier, rename, resolver, typescript, usage analyzer"),
    ROW(ClassExpr, "ident:Option<Ident> class_:Box<Class>", "minifier, react, rename, resolver, typescript, usage analyzer"),
    ROW(ClassMember, "Constructor:Constructor Method:ClassMethod PrivateMethod:PrivateMethod ClassProp:ClassProp PrivateProp:PrivateProp TsIndexSignature:TsIndexSignature Empty:EmptyStmt StaticBlock:StaticBlock AutoAccessor:AutoAccessor", "fixer, react, resolver, typescript, usage analyzer"),
    ROW(ClassMethod, "span:Span key:PropName function:Box<Function> kind:MethodKind accessibility:Option<Accessibility>", "fixer, react, rename, resolver, typescript"),
    ROW(ClassProp, "span:Span key:PropName value:Option<Box<Expr>> type_ann:Option<Box<TsTypeAnn>> decorators:Vec<Decorator> accessibility:Option<Accessibility>", "fixer, react, rename, resolver, typescript, usage analyzer"),
    ROW(ComputedPropName, "span:Span expr:Box<Expr>", "fixer, resolver, usage analyzer"),
    ROW(CondExpr, "span:Span test:Box<Expr> cons:Box<Expr> alt:Box<Expr>", "fixer, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(Constructor, "span:Span ctxt:SyntaxContext key:PropName params:Vec<ParamOrTsParamProp> body:Option<BlockStmt> accessibility:Option<Accessibility>", "fixer, lints, rename, resolver, typescript, usage analyzer"),
    ROW(ContinueStmt, "span:Span label:Option<Ident>", "resolver, typescript, usage analyzer"),
    ROW(Decl, "Class:ClassDecl Fn:FnDecl Var:Box<VarDecl> Using:Box<UsingDecl> TsInterface:Box<TsInterfaceDecl> TsTypeAlias:Box<TsTypeAliasDecl> TsEnum:Box<TsEnumDecl> TsModule:Box<TsModuleDecl>", "fixer, lints, react, rename, resolver, source map names, typescript, usage analyzer"),
    ROW(Decorator, "span:Span expr:Box<Expr>", "fixer, resolver, usage analyzer"),
    ROW(DefaultDecl, "Class:ClassExpr Fn:FnExpr TsInterfaceDecl:Box<TsInterfaceDecl>", "rename, resolver, typescript, usage analyzer"),
    ROW(DoWhileStmt, "span:Span test:Box<Expr> body:Box<Stmt>", "usage analyzer"),
    ROW(ExportAll, "span:Span src:Box<Str> with:Option<Box<ObjectLit>>", "fixer, typescript"),
    ROW(ExportDecl, "span:Span decl:Decl", "lints, react, resolver, source map names"),
    ROW(ExportDefaultDecl, "span:Span decl:DefaultDecl", "lints, rename, resolver"),
    ROW(ExportDefaultExpr, "span:Span expr:Box<Expr>", "fixer, lints, react, resolver"),
    ROW(ExportDefaultSpecifier, "exported:Ident", "lints, source map names"),
    ROW(ExportNamedSpecifier, "span:Span orig:ModuleExportName exported:Option<ModuleExportName>", "lints, resolver, source map names"),
    ROW(ExportNamespaceSpecifier, "span:Span name:ModuleExportName", "lints, source map names"),
    ROW(ExportSpecifier, "Namespace:ExportNamespaceSpecifier Default:ExportDefaultSpecifier Named:ExportNamedSpecifier", "source map names, usage analyzer"),
    ROW(Expr, "This:ThisExpr Array:ArrayLit Object:ObjectLit Fn:FnExpr Unary:UnaryExpr Update:UpdateExpr Bin:BinExpr Assign:AssignExpr Member:MemberExpr SuperProp:SuperPropExpr Cond:CondExpr Call:CallExpr New:NewExpr Seq:SeqExpr Ident:Ident Lit:Lit Tpl:Tpl TaggedTpl:TaggedTpl Arrow:ArrowExpr Class:ClassExpr Yield:YieldExpr MetaProp:MetaPropExpr Await:AwaitExpr Paren:ParenExpr JSXMember:JSXMemberExpr JSXNamespacedName:JSXNamespacedName JSXEmpty:JSXEmptyExpr JSXElement:Box<JSXElement> JSXFragment:JSXFragment TsTypeAssertion:TsTypeAssertion TsConstAssertion:TsConstAssertion TsNonNull:TsNonNullExpr TsAs:TsAsExpr TsInstantiation:TsInstantiation TsSatisfies:TsSatisfiesExpr PrivateName:PrivateName OptChain:OptChainExpr Invalid:Invalid", "fixer, jsx walk, lints, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(ExprOrSpread, "spread:Option<Span> expr:Box<Expr>", "fixer, minifier, react, reserved words, source map names, usage analyzer"),
    ROW(ExprStmt, "span:Span expr:Box<Expr>", "fixer, minifier, react, source map names"),
    ROW(FnDecl, "ident:Ident function:Box<Function>", "lints, minifier, rename, resolver, typescript, usage analyzer"),
    ROW(FnExpr, "ident:Option<Ident> function:Box<Function>", "lints, minifier, react, rename, resolver, source map names, typescript, usage analyzer"),
    ROW(ForHead, "VarDecl:Box<VarDecl> UsingDecl:Box<UsingDecl> Pat:Box<Pat>", "fixer, lints, rename, typescript, usage analyzer"),
    ROW(ForInStmt, "span:Span left:ForHead right:Box<Expr> body:Box<Stmt>", "fixer, lints, minifier, rename, resolver, typescript"),
    ROW(ForOfStmt, "span:Span left:ForHead right:Box<Expr> body:Box<Stmt>", "fixer, lints, minifier, rename, resolver, typescript"),
    ROW(ForStmt, "span:Span init:Option<VarDeclOrExpr> test:Option<Box<Expr>> update:Option<Box<Expr>> body:Box<Stmt>", "fixer, lints, minifier, rename, resolver, usage analyzer"),
    ROW(Function, "params:Vec<Param> decorators:Vec<Decorator> span:Span ctxt:SyntaxContext body:Option<BlockStmt> type_params:Option<Box<TsTypeParamDecl>> return_type:Option<Box<TsTypeAnn>>", "fixer, lints, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(GetterProp, "span:Span key:PropName type_ann:Option<Box<TsTypeAnn>> body:Option<BlockStmt>", "fixer, lints, minifier, rename, typescript, usage analyzer"),
    ROW(Ident, "span:Span ctxt:SyntaxContext sym:Atom", "fixer, lints, minifier, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(IdentName, "span:Span sym:Atom", "fixer, source map names"),
    ROW(IfStmt, "span:Span test:Box<Expr> cons:Box<Stmt> alt:Option<Box<Stmt>>", "fixer, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(ImportDecl, "span:Span specifiers:Vec<ImportSpecifier> src:Box<Str> with:Option<Box<ObjectLit>> phase:ImportPhase", "fixer, lints, rename, resolver, source map names, typescript, usage analyzer"),
    ROW(ImportDefaultSpecifier, "span:Span local:Ident", "lints, minifier, source map names"),
    ROW(ImportNamedSpecifier, "span:Span local:Ident imported:Option<ModuleExportName>", "lints, minifier, rename, reserved words, source map names"),
    ROW(ImportSpecifier, "Named:ImportNamedSpecifier Default:ImportDefaultSpecifier Namespace:ImportStarAsSpecifier", "lints, source map names, usage analyzer"),
    ROW(ImportStarAsSpecifier, "span:Span local:Ident", "lints, minifier, source map names"),
    ROW(JSXAttr, "span:Span name:JSXAttrName value:Option<JSXAttrValue>", "source map names, usage analyzer"),
    ROW(JSXAttrOrSpread, "JSXAttr:JSXAttr SpreadElement:SpreadElement", "source map names, usage analyzer"),
    ROW(JSXAttrValue, "Lit:Lit JSXExprContainer:JSXExprContainer JSXElement:Box<JSXElement> JSXFragment:JSXFragment", "source map names, usage analyzer"),
    ROW(JSXElement, "span:Span opening:JSXOpeningElement children:Vec<JSXElementChild> closing:Option<JSXClosingElement>", "jsx walk, lints, resolver, typescript, usage analyzer"),
    ROW(JSXElementChild, "JSXText:JSXText JSXExprContainer:JSXExprContainer JSXSpreadChild:JSXSpreadChild JSXElement:Box<JSXElement> JSXFragment:JSXFragment", "usage analyzer"),
    ROW(JSXElementName, "Ident:Ident JSXMemberExpr:JSXMemberExpr JSXNamespacedName:JSXNamespacedName", "jsx walk, lints, rename, reserved words, resolver, typescript"),
    ROW(JSXExprContainer, "span:Span expr:JSXExpr", "fixer, jsx walk, source map names"),
    ROW(JSXFragment, "span:Span opening:JSXOpeningFragment children:Vec<JSXElementChild> closing:JSXClosingFragment", "typescript"),
    ROW(JSXMemberExpr, "span:Span obj:JSXObject prop:IdentName", "rename, typescript"),
    ROW(JSXObject, "JSXMemberExpr:Box<JSXMemberExpr> Ident:Ident", "resolver"),
    ROW(JSXOpeningElement, "name:JSXElementName span:Span attrs:Vec<JSXAttrOrSpread> type_args:Option<Box<TsTypeParamInstantiation>>", "jsx walk, typescript"),
    ROW(JSXSpreadChild, "span:Span expr:Box<Expr>", "fixer"),
    ROW(JSXText, "span:Span value:Atom raw:Atom", "source map names"),
    ROW(KeyValuePatProp, "key:PropName value:Box<Pat>", "fixer, minifier, react, source map names"),
    ROW(KeyValueProp, "key:PropName value:Box<Expr>", "fixer, react, resolver, source map names"),
    ROW(LabeledStmt, "span:Span label:Ident body:Box<Stmt>", "minifier, resolver, typescript, usage analyzer"),
    ROW(Lit, "Str:Str Bool:Bool Null:Null Num:Number BigInt:BigInt Regex:Regex JSXText:JSXText", "fixer, minifier, typescript"),
    ROW(MemberExpr, "span:Span obj:Box<Expr> prop:MemberProp", "fixer, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(MemberProp, "Ident:IdentName PrivateName:PrivateName Computed:ComputedPropName", "minifier, react, source map names"),
    ROW(MethodProp, "key:PropName function:Box<Function>", "fixer, react, rename, resolver, usage analyzer"),
    ROW(Module, "span:Span body:Vec<ModuleItem> shebang:Option<Atom>", "fixer, lints, rename, reserved words, resolver, source map names"),
    ROW(ModuleDecl, "Import:ImportDecl ExportDecl:ExportDecl ExportNamed:NamedExport ExportDefaultDecl:ExportDefaultDecl ExportDefaultExpr:ExportDefaultExpr ExportAll:ExportAll TsImportEquals:Box<TsImportEqualsDecl> TsExportAssignment:TsExportAssignment TsNamespaceExport:TsNamespaceExportDecl", "fixer, lints, react, rename, resolver, source map names, typescript, usage analyzer"),
    ROW(ModuleExportName, "Ident:Ident Str:Str", "fixer, lints, source map names"),
    ROW(ModuleItem, "ModuleDecl:ModuleDecl Stmt:Stmt", "fixer, lints, minifier, react, resolver, source map names, typescript, usage analyzer"),
    ROW(NamedExport, "span:Span specifiers:Vec<ExportSpecifier> src:Option<Box<Str>> with:Option<Box<ObjectLit>>", "fixer, lints, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(NewExpr, "span:Span ctxt:SyntaxContext callee:Box<Expr> args:Option<Vec<ExprOrSpread>> type_args:Option<Box<TsTypeParamInstantiation>>", "fixer, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(ObjectLit, "span:Span props:Vec<PropOrSpread>", "fixer, minifier, react, resolver, source map names, typescript, usage analyzer"),
    ROW(ObjectPat, "span:Span props:Vec<ObjectPatProp> type_ann:Option<Box<TsTypeAnn>>", "fixer, react, resolver, typescript"),
    ROW(ObjectPatProp, "KeyValue:KeyValuePatProp Assign:AssignPatProp Rest:RestPat", "fixer, lints, react, reserved words, source map names, typescript, usage analyzer"),
    ROW(OptCall, "span:Span ctxt:SyntaxContext callee:Box<Expr> args:Vec<ExprOrSpread> type_args:Option<Box<TsTypeParamInstantiation>>", "fixer, minifier, react, resolver, typescript"),
    ROW(OptChainBase, "Member:MemberExpr Call:OptCall", "fixer, react, resolver, usage analyzer"),
    ROW(OptChainExpr, "span:Span base:Box<OptChainBase>", "fixer, react, usage analyzer"),
    ROW(Param, "span:Span decorators:Vec<Decorator> pat:Pat", "fixer, lints, react, rename, resolver, source map names, typescript, usage analyzer"),
    ROW(ParamOrTsParamProp, "TsParamProp:TsParamProp Param:Param", "fixer, lints, resolver, usage analyzer"),
    ROW(ParenExpr, "span:Span expr:Box<Expr>", "fixer, lints, react, source map names"),
    ROW(Pat, "Ident:BindingIdent Array:ArrayPat Rest:RestPat Object:ObjectPat Assign:AssignPat Invalid:Invalid Expr:Box<Expr>", "fixer, lints, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(PrivateMethod, "span:Span key:PrivateName function:Box<Function> kind:MethodKind accessibility:Option<Accessibility>", "rename, resolver, typescript"),
    ROW(PrivateName, "span:Span name:Atom", "fixer"),
    ROW(PrivateProp, "span:Span ctxt:SyntaxContext key:PrivateName value:Option<Box<Expr>> type_ann:Option<Box<TsTypeAnn>> decorators:Vec<Decorator> accessibility:Option<Accessibility>", "fixer, rename, resolver, typescript, usage analyzer"),
    ROW(Program, "Module:Module Script:Script", "fixer, lints, minifier, source map names, typescript, usage analyzer"),
    ROW(Prop, "Shorthand:Ident KeyValue:KeyValueProp Assign:AssignProp Getter:GetterProp Setter:SetterProp Method:MethodProp", "fixer, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(PropName, "Ident:IdentName Str:Str Num:Number Computed:ComputedPropName BigInt:BigInt", "fixer, minifier, react, rename, resolver, source map names, typescript, usage analyzer"),
    ROW(PropOrSpread, "Spread:SpreadElement Prop:Box<Prop>", "fixer, minifier, react, source map names, usage analyzer"),
    ROW(RestPat, "span:Span dot3_token:Span arg:Box<Pat> type_ann:Option<Box<TsTypeAnn>>", "react, resolver, typescript"),
    ROW(ReturnStmt, "span:Span arg:Option<Box<Expr>>", "minifier, react, source map names"),
    ROW(Script, "span:Span body:Vec<Stmt> shebang:Option<Atom>", "fixer, lints, rename, reserved words, resolver, source map names"),
    ROW(SeqExpr, "span:Span exprs:Vec<Box<Expr>>", "fixer, minifier, react, rename, reserved words"),
    ROW(SetterProp, "span:Span key:PropName this_param:Option<Pat> param:Box<Pat> body:Option<BlockStmt>", "fixer, lints, minifier, rename, resolver, typescript, usage analyzer"),
    ROW(SimpleAssignTarget, "Ident:BindingIdent Member:MemberExpr SuperProp:SuperPropExpr Paren:ParenExpr OptChain:OptChainExpr TsAs:TsAsExpr TsSatisfies:TsSatisfiesExpr TsNonNull:TsNonNullExpr TsTypeAssertion:TsTypeAssertion TsInstantiation:TsInstantiation Invalid:Invalid", "fixer, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(SpreadElement, "dot3_token:Span expr:Box<Expr>", "fixer, source map names"),
    ROW(StaticBlock, "span:Span body:BlockStmt", "lints, minifier, rename"),
    ROW(Stmt, "Block:BlockStmt Empty:EmptyStmt Debugger:DebuggerStmt With:WithStmt Return:ReturnStmt Labeled:LabeledStmt Break:BreakStmt Continue:ContinueStmt If:IfStmt Switch:SwitchStmt Throw:ThrowStmt Try:Box<TryStmt> While:WhileStmt DoWhile:DoWhileStmt For:ForStmt ForIn:ForInStmt ForOf:ForOfStmt Decl:Decl Expr:ExprStmt", "fixer, lints, minifier, react, rename, reserved words, resolver, source map names, typescript, usage analyzer"),
    ROW(Str, "span:Span value:Atom raw:Option<Atom>", "fixer, minifier"),
    ROW(SuperProp, "Ident:IdentName Computed:ComputedPropName", "fixer"),
    ROW(SuperPropExpr, "span:Span obj:Super prop:SuperProp", "minifier, rename, usage analyzer"),
    ROW(SwitchCase, "span:Span test:Option<Box<Expr>> cons:Vec<Stmt>", "lints, minifier, usage analyzer"),
    ROW(SwitchStmt, "span:Span discriminant:Box<Expr> cases:Vec<SwitchCase>", "lints, rename, resolver, usage analyzer"),
    ROW(TaggedTpl, "span:Span ctxt:SyntaxContext tag:Box<Expr> type_params:Option<Box<TsTypeParamInstantiation>> tpl:Box<Tpl>", "fixer, minifier, typescript, usage analyzer"),
    ROW(Tpl, "span:Span exprs:Vec<Box<Expr>> quasis:Vec<TplElement>", "minifier, react, typescript"),
    ROW(TryStmt, "span:Span block:BlockStmt handler:Option<CatchClause> finalizer:Option<BlockStmt>", "resolver, usage analyzer"),
    ROW(TsAsExpr, "span:Span expr:Box<Expr> type_ann:Box<TsType>", "resolver"),
    ROW(TsAsExpr, "span:Span expr:Box<Expr> type_ann:Box<TsType>", "lints"),
    ROW(TsCallSignatureDecl, "span:Span params:Vec<TsFnParam> type_ann:Option<Box<TsTypeAnn>> type_params:Option<Box<TsTypeParamDecl>>", "resolver"),
    ROW(TsConditionalType, "span:Span check_type:Box<TsType> extends_type:Box<TsType> true_type:Box<TsType> false_type:Box<TsType>", "resolver"),
    ROW(TsConstAssertion, "span:Span expr:Box<Expr>", "lints"),
    ROW(TsConstructSignatureDecl, "span:Span params:Vec<TsFnParam> type_ann:Option<Box<TsTypeAnn>> type_params:Option<Box<TsTypeParamDecl>>", "resolver"),
    ROW(TsConstructorType, "span:Span params:Vec<TsFnParam> type_params:Option<Box<TsTypeParamDecl>> type_ann:Box<TsTypeAnn>", "resolver"),
    ROW(TsEntityName, "TsQualifiedName:Box<TsQualifiedName> Ident:Ident", "lints, resolver, typescript"),
    ROW(TsEnumDecl, "span:Span id:Ident members:Vec<TsEnumMember>", "resolver, typescript"),
    ROW(TsEnumMember, "span:Span id:TsEnumMemberId init:Option<Box<Expr>>", "fixer, resolver, usage analyzer"),
    ROW(TsEnumMemberId, "Ident:Ident Str:Str", "typescript"),
    ROW(TsExportAssignment, "span:Span expr:Box<Expr>", "fixer, lints, resolver, typescript"),
    ROW(TsExprWithTypeArgs, "span:Span expr:Box<Expr> type_args:Option<Box<TsTypeParamInstantiation>>", "resolver"),
    ROW(TsFnOrConstructorType, "TsFnType:TsFnType TsConstructorType:TsConstructorType", "resolver"),
    ROW(TsFnType, "span:Span params:Vec<TsFnParam> type_params:Option<Box<TsTypeParamDecl>> type_ann:Box<TsTypeAnn>", "resolver"),
    ROW(TsGetterSignature, "span:Span key:Box<Expr> type_ann:Option<Box<TsTypeAnn>>", "resolver"),
    ROW(TsImportEqualsDecl, "span:Span id:Ident module_ref:TsModuleRef", "lints, resolver, typescript"),
    ROW(TsImportType, "span:Span arg:Str attributes:Option<Box<ObjectLit>> qualifier:Option<TsEntityName> type_args:Option<Box<TsTypeParamInstantiation>>", "resolver"),
    ROW(TsIndexSignature, "params:Vec<TsFnParam> type_ann:Option<Box<TsTypeAnn>> span:Span", "resolver"),
    ROW(TsIndexedAccessType, "span:Span obj_type:Box<TsType> index_type:Box<TsType>", "resolver"),
    ROW(TsInterfaceDecl, "span:Span id:Ident type_params:Option<Box<TsTypeParamDecl>> extends:Vec<TsExprWithTypeArgs> body:TsInterfaceBody", "resolver"),
    ROW(TsMappedType, "span:Span readonly:Option<TruePlusMinus> type_param:TsTypeParam name_type:Option<Box<TsType>> optional:Option<TruePlusMinus> type_ann:Option<Box<TsType>>", "resolver"),
    ROW(TsMethodSignature, "span:Span key:Box<Expr> params:Vec<TsFnParam> type_ann:Option<Box<TsTypeAnn>> type_params:Option<Box<TsTypeParamDecl>>", "resolver"),
    ROW(TsModuleBlock, "span:Span body:Vec<ModuleItem>", "lints, rename, resolver"),
    ROW(TsModuleDecl, "span:Span id:TsModuleName body:Option<TsNamespaceBody>", "resolver, typescript"),
    ROW(TsNamespaceBody, "TsModuleBlock:TsModuleBlock TsNamespaceDecl:TsNamespaceDecl", "resolver, typescript"),
    ROW(TsNamespaceDecl, "span:Span id:Ident body:Box<TsNamespaceBody>", "resolver, typescript"),
    ROW(TsNamespaceExportDecl, "span:Span id:Ident", "resolver"),
    ROW(TsNonNullExpr, "span:Span expr:Box<Expr>", "lints"),
    ROW(TsParamProp, "span:Span decorators:Vec<Decorator> accessibility:Option<Accessibility> param:TsParamPropParam", "fixer, rename, resolver, typescript, usage analyzer"),
    ROW(TsParamPropParam, "Ident:BindingIdent Assign:AssignPat", "lints, resolver"),
    ROW(TsPropertySignature, "span:Span key:Box<Expr> type_ann:Option<Box<TsTypeAnn>>", "resolver"),
    ROW(TsQualifiedName, "span:Span left:TsEntityName right:IdentName", "typescript"),
    ROW(TsSatisfiesExpr, "span:Span expr:Box<Expr> type_ann:Box<TsType>", "resolver"),
    ROW(TsSatisfiesExpr, "span:Span expr:Box<Expr> type_ann:Box<TsType>", "lints"),
    ROW(TsSetterSignature, "span:Span key:Box<Expr> param:TsFnParam", "resolver"),
    ROW(TsTupleElement, "span:Span label:Option<Pat> ty:Box<TsType>", "resolver"),
    ROW(TsType, "TsKeywordType:TsKeywordType TsThisType:TsThisType TsFnOrConstructorType:TsFnOrConstructorType TsTypeRef:TsTypeRef TsTypeQuery:TsTypeQuery TsTypeLit:TsTypeLit TsArrayType:TsArrayType TsTupleType:TsTupleType TsOptionalType:TsOptionalType TsRestType:TsRestType TsUnionOrIntersectionType:TsUnionOrIntersectionType TsConditionalType:TsConditionalType TsInferType:TsInferType TsParenthesizedType:TsParenthesizedType TsTypeOperator:TsTypeOperator TsIndexedAccessType:TsIndexedAccessType TsMappedType:TsMappedType TsLitType:TsLitType TsTypePredicate:TsTypePredicate TsImportType:TsImportType", "fixer, resolver"),
    ROW(TsTypeAliasDecl, "span:Span id:Ident type_params:Option<Box<TsTypeParamDecl>> type_ann:Box<TsType>", "resolver"),
    ROW(TsTypeAnn, "span:Span type_ann:Box<TsType>", "fixer, resolver"),
    ROW(TsTypeAssertion, "span:Span expr:Box<Expr> type_ann:Box<TsType>", "resolver"),
    ROW(TsTypeAssertion, "span:Span expr:Box<Expr> type_ann:Box<TsType>", "lints"),
    ROW(TsTypeParamDecl, "span:Span params:Vec<TsTypeParam>", "fixer, resolver"),
    ROW(TsTypeParamInstantiation, "span:Span params:Vec<Box<TsType>>", "fixer, resolver"),
    ROW(TsTypeQuery, "span:Span expr_name:TsTypeQueryExpr type_args:Option<Box<TsTypeParamInstantiation>>", "resolver"),
    ROW(TsTypeRef, "span:Span type_name:TsEntityName type_params:Option<Box<TsTypeParamInstantiation>>", "resolver"),
    ROW(TsUnionOrIntersectionType, "TsUnionType:TsUnionType TsIntersectionType:TsIntersectionType", "resolver"),
    ROW(UnaryExpr, "span:Span op:UnaryOp arg:Box<Expr>", "fixer, minifier, react, source map names, typescript, usage analyzer"),
    ROW(UpdateExpr, "span:Span op:UpdateOp arg:Box<Expr>", "lints, minifier, react, typescript, usage analyzer"),
    ROW(UsingDecl, "span:Span decls:Vec<VarDeclarator>", "minifier, resolver"),
    ROW(VarDecl, "span:Span ctxt:SyntaxContext kind:VarDeclKind decls:Vec<VarDeclarator>", "lints, minifier, react, rename, resolver, usage analyzer"),
    ROW(VarDeclOrExpr, "VarDecl:Box<VarDecl> Expr:Box<Expr>", "fixer"),
    ROW(VarDeclarator, "span:Span name:Pat init:Option<Box<Expr>>", "fixer, lints, minifier, react, rename, resolver, source map names, typescript, usage analyzer"),
    ROW(WhileStmt, "span:Span test:Box<Expr> body:Box<Stmt>", "minifier, resolver, usage analyzer"),
    ROW(WithStmt, "span:Span obj:Box<Expr> body:Box<Stmt>", "minifier, rename, reserved words"),
    ROW(YieldExpr, "span:Span arg:Option<Box<Expr>>", "fixer"),
};
// clang-format on

TEST(HandWalks, NodesTakenApartByHandKeepTheirChildren) {
  // EXPECT rather than ASSERT, so that one run reports every row that no longer matches. If
  // ReturnStmt gained a slot, its schema text would grow past "span:Span arg:Option<Box<Expr>>"
  // and the message would name minifier, react and source map names as the walks to change first.
  for (const Row& row : kRows)
    EXPECT_EQ(row.schema, row.children)
        << row.node << " has other children in the schema now: the hand walks of " << row.walks
        << " take it apart slot by slot; walk the new slots there, then write them in this row";
}

// Every identifier a walk reaches, in order.
template <class Base>
struct Idents : Base {
  // Addresses, not names. Two walks agree only if they reach the very same nodes in the same
  // order; two different identifiers both called x would not pass for each other. The pointers are
  // good only while the walked tree is alive and its nodes stay where they are.
  std::vector<const Ident*> seen;
  // Does not descend further, which loses nothing: the slots of an Ident are a span, a context and
  // an atom, and none of them can hold another identifier.
  void visit_ident(const Ident& n) override { seen.push_back(&n); }
};

// The same through the child walks alone, recursively.
template <bool kRuntime>
struct ChildWalk {
  // Filled in the order of the recursion, so it can be compared directly with the list that Idents
  // collects from the same tree.
  std::vector<const Ident*> seen;
  template <class T>
  void walk(const T& n) {
    // This test has to come first. Ident is itself a node with a row in the table above, so
    // further down the chain it would be opened like any other node and its address would never be
    // recorded.
    if constexpr (std::is_same_v<T, Ident>) {
      seen.push_back(&n);
    } else if constexpr (kIsBox<T>) {
      // Boxes, options and vectors are containers without a node of their own. They are unwrapped
      // here until a node is reached, so a slot such as Option<Box<Expr>> passes through two of
      // these branches before the expression is walked.
      walk(*n);
    } else if constexpr (kIsOption<T>) {
      // An absent child adds nothing to the list, just as a visitor is not called for it.
      if (n) walk(*n);
    } else if constexpr (kIsVec<T>) {
      // Front to back, which matters because the lists are compared by position. A hole in an
      // array literal is an empty option inside the vector and is passed over by the branch above.
      for (const auto& x : n) walk(x);
    } else if constexpr (kRuntime) {
      // The type-pruning visitors leave `declare` declarations out; the child walks leave
      // that to their callers.
      if constexpr (requires { n.declare; })
        if (n.declare) return;
      // A type that the child walk does not accept is a leaf, and the recursion ends there without
      // a word. The same test guards the other branch below. That is how spans and atoms drop out
      // with no list of leaf types to maintain.
      if constexpr (requires { for_each_runtime_child(n, [](const auto&) {}); })
        for_each_runtime_child(n, [&](const auto& c) { walk(c); });
    } else if constexpr (requires { for_each_child(n, [](const auto&) {}); }) {
      // The callback is generic, so walk is instantiated anew for the type of each child. The
      // alternatives of a sum type come through here as well, which lets one function cover the
      // whole tree.
      for_each_child(n, [&](const auto& c) { walk(c); });
    }
  }
};

using testing::for_each_corpus_module;

// Each module is walked four times: by the full visitor and the full child walk, then by the
// type-pruning visitor and the runtime child walk. The two pairs are compared separately, since
// the second is expected to reach fewer identifiers wherever a module contains types or declare
// declarations.
TEST(HandWalks, ChildWalksVisitWhatTheGenericWalkVisitsOnRealCode) {
  size_t idents = 0;
  bool found = for_each_corpus_module([&](Module& m) {
    // The generated visitor is the reference; the child walk is what is being measured against it.
    Idents<Visit> generic;
    visit_with(m, generic);
    ChildWalk<false> children;
    children.walk(m);
    // Comparing whole vectors catches a missed identifier, one visited twice and two visited in
    // the wrong order. An ASSERT inside the lambda leaves only the lambda, so a failure here skips
    // the runtime pair for this module but does not itself return from the test.
    ASSERT_EQ(children.seen, generic.seen);
    Idents<NoTypesVisit> runtime;
    visit_with(m, runtime);
    // The runtime variant prunes declare declarations itself, inside walk, because its callers
    // would otherwise have to do so before each call.
    ChildWalk<true> runtime_children;
    runtime_children.walk(m);
    ASSERT_EQ(runtime_children.seen, runtime.seen);
    // Counted only after both comparisons held, so the total speaks for modules that were really
    // checked.
    idents += generic.seen.size();
  });
  // Tells an absent corpus apart from one that was walked and failed. It comes before the count
  // below, which would otherwise fail with a total of zero on a machine without the packages.
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  // Two empty lists are equal, so the comparisons alone would pass on a corpus that yields next to
  // nothing. This floor makes sure that a substantial amount of code was walked.
  EXPECT_GT(idents, 100000u);
}

// The reserved-word renamer walks the commonest expressions itself. Renaming nothing, it must
// reach every identifier the type-pruning walk reaches, in its order, but those of an import
// specifier, which it leaves at once when the local name is not renamed.
struct RenamerIdents final : utils::ReservedWordRenamer {
  // The key style only has to be given to construct the base; with renamed answering false below,
  // no name is ever put forward for renaming.
  RenamerIdents() : ReservedWordRenamer(KeyStyle::Ident) {}
  std::vector<const Ident*> seen;
  // Takes the place of the base's handling of an identifier, so the node is only noted. The walk
  // leading here is still the base's own, and that is the part under test.
  void visit_mut_ident(Ident& n) override { seen.push_back(&n); }
  // Answering false for every name keeps the tree as it was. That matters for the comparison,
  // which relies on node addresses collected from the same module by an earlier walk.
  bool renamed(std::string_view) const override { return false; }
};

// The reference for the renamer. It differs from the plain type-pruning walk only in what it does
// with named import specifiers.
struct RuntimeIdentsButImports final : NoTypesVisit {
  std::vector<const Ident*> seen;
  void visit_ident(const Ident& n) override { seen.push_back(&n); }
  // An empty body cuts off the whole specifier, both the local and the imported name: from import
  // { a as b } neither a nor b is listed. Default and namespace imports are not overridden and are
  // still visited.
  void visit_import_named_specifier(const ImportNamedSpecifier&) override {}
};

TEST(HandWalks, ReservedWordRenamerReachesWhatTheGenericWalkReachesOnRealCode) {
  size_t idents = 0;
  bool found = for_each_corpus_module([&](Module& m) {
    RuntimeIdentsButImports generic;
    // Runs before the renamer on the same module. Both lists hold addresses into m, so no copy may
    // be made between the two walks.
    visit_with(m, generic);
    RenamerIdents renamer;
    visit_mut_with(m, renamer);
    // An expression slot that the renamer's own walk forgets shows up here as a shorter list, and
    // a slot walked too early as a list in another order.
    ASSERT_EQ(renamer.seen, generic.seen);
    idents += generic.seen.size();
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  // As in the test before, this guards against a pass with almost nothing compared.
  EXPECT_GT(idents, 100000u);
}

// What the corpus lacks (JSX, decorators, enum members that read names, the newer statements),
// written out: the checks below walk it too.
constexpr std::string_view kBeyondTheCorpus = R"(
import def, * as ns from "m";
import { a as b, c } from "n";
export { b as d, c };
export * as e from "o";
enum E { A = def, B = A | c, C = ns.x }
@deco(b) class K extends (def as any) implements I {
  @deco accessor x = c;
  #p = b;
  static { let s = this.#p; s?.[c]?.(b); }
  constructor(@deco(c) private readonly q = b, ...rest: any[]) { super(rest); }
  @deco method<T>(@deco y: T = b!) { return y satisfies T; }
  get [c]() { return ns as unknown as K; }
}
using u = def;
label: for (const [k, { v = c, ...w }] of b) { if (k) continue label; else break label; }
const el = <ns.Tag a="1" {...b} n:s={c}><p.q.r>{c}</p.q.r><>{...w}{/* */}</><x:y k={<i />} /></ns.Tag>;
function g(this: K, { a: [z] = [b], ...o }: any, t = new.target ?? import.meta) {
  block: { z; o; t; }
  switch (z) { case b: return `${c}${o}`; default: throw el; }
}
(async function* () { for await (const x of b) yield* x; await c; })();
namespace N { export const n = b; export namespace M { export let m = c; } }
import q = N.M;
const h = @deco(c) class extends b { @deco static #m() { return b; } @deco set v(x) { c; } };
const o = { get g() { return b; }, set s(x) { c; }, [b]: c, m() { return b; }, ...c, b };
let f2 = <T,>(x: T = b) => x!.y;
new b<string>(c)?.d(`t${c}`, c`u${b}`);
export default @deco(b) class { @deco(c) [b] = c; };
)";

// Calls f on every module of the corpus, then on the module above. False when the corpus is not
// installed.
template <class F>
bool for_each_module(F&& f) {
  // Without the corpus the module above is not walked either. The caller gets false and takes its
  // skip path, so the extra module never makes a run without the corpus look complete.
  if (!for_each_corpus_module(f)) return false;
  // A fatal failure in the corpus makes the rest pointless. The answer is still true, because the
  // corpus was there; false would send the caller down the path for missing input.
  if (::testing::Test::HasFatalFailure()) return true;
  SourceMap cm;
  // The source map, the arena and its scope are declared before the parsed module and so outlive
  // it. Moving them below the parse would leave the tree without the storage it is built in.
  Arena arena;
  ArenaScope scope(arena);
  // The name is more than a label. The resolver test looks at its ending to decide between
  // TypeScript and JavaScript, and .tsx selects TypeScript.
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real("beyond.tsx")),
                                 std::string(kBeyondTheCorpus));
  std::vector<ecma::ParseError> errors;
  // Both options are needed for the text above: tsx for the elements written among type
  // annotations, decorators for the @deco forms.
  Syntax syntax = Syntax::make_ts({.tsx = true, .decorators = true});
  auto parsed = ecma::parse_file_as_module(*file, syntax, EsVersion::EsNext, nullptr, errors);
  // The error that ended the parse is added to those the parser recovered from, so the loop below
  // reports them all in one place.
  if (!parsed.is_ok()) errors.push_back(parsed.error());
  // ADD_FAILURE is not fatal. A module that parsed with recovered errors marks the test as failed
  // but is still walked, which may show more.
  for (const ecma::ParseError& e : errors) ADD_FAILURE() << e.debug();
  // Nothing to walk, and the failures have been recorded already. It returns true because false is
  // kept for a missing corpus.
  if (!parsed.is_ok()) return true;
  // The tree is handed to f as an lvalue and not touched afterwards, so a callback may move out of
  // it, as the source map names test does.
  Module m = std::move(parsed).value();
  // Names the module in the message of any failure inside f, which the assertions themselves do
  // not do.
  SCOPED_TRACE("beyond.tsx");
  // Picks the call by what f accepts. The resolver test takes the source map and the file as well,
  // for the file name; the others take the module alone. The choice is made at compile time, so a
  // callback needs to support only one of the two forms.
  if constexpr (std::is_invocable_v<F&, Module&, SourceMap&, const SourceFile&>)
    f(m, cm, *file);
  else
    f(m);
  return true;
}

// The resolver walks most nodes itself and can be watched only through what it writes: every
// identifier it reaches gets a context, the unresolved one at least. So every identifier the
// generic walk reaches must carry one after it, but labels, the names of enum members, the plain
// keys of type members and the names another module gives, which the resolver leaves as they
// are; and, when it is told to leave types, the names inside them.
struct IdentsWithoutContext final : Visit {
  // With types false, the overrides below stop at each kind of type node, matching a resolver told
  // to leave types alone.
  explicit IdentsWithoutContext(bool types) : types_(types) {}
  // Identifiers that should have been given a context and were not. An empty list is the passing
  // result, unlike the lists of the other walks here, which are compared with a second one.
  std::vector<const Ident*> seen;
  void visit_ident(const Ident& n) override {
    // An empty context is the trace of an identifier the resolver never wrote to. The second
    // condition lets through the single key that member noted just before; it compares addresses,
    // so another identifier with the same name is still reported.
    if (n.ctxt.is_empty() && &n != plain_key_) seen.push_back(&n);
  }
  // Goes straight to the body, passing over the label. In label: for (...) the loop is checked and
  // the word before the colon is not.
  void visit_labeled_stmt(const LabeledStmt& n) override { visit_stmt(*n.body); }
  // The label is the only identifier a break can hold, so there is nothing left to visit. The same
  // goes for continue.
  void visit_break_stmt(const BreakStmt&) override {}
  void visit_continue_stmt(const ContinueStmt&) override {}
  // Another module's names.
  void visit_import_named_specifier(const ImportNamedSpecifier& n) override {
    // In import { a as b } this checks b, the name bound in this module, and leaves out a, which
    // belongs to the other one.
    visit_ident(n.local);
  }
  void visit_named_export(const NamedExport& n) override {
    // With a source, as in export { x } from "m", the names are those of the other module and the
    // whole statement is passed over. Without one they refer to bindings of this module and are
    // checked.
    if (!n.src) visit_children_with(n, *this);
  }
  void visit_ts_enum_member(const TsEnumMember& n) override {
    // Only the initialiser is visited: in B = A | c the identifiers A and c must carry a context
    // and the member name B need not. The option is opened first and the box inside it second,
    // hence the two stars.
    if (n.init) visit_expr(**n.init);
  }
  // These four kinds of member each have a key expression and a computed flag, so one template
  // serves them all.
  void visit_ts_property_signature(const TsPropertySignature& n) override { member(n); }
  void visit_ts_method_signature(const TsMethodSignature& n) override { member(n); }
  void visit_ts_getter_signature(const TsGetterSignature& n) override { member(n); }
  void visit_ts_setter_signature(const TsSetterSignature& n) override { member(n); }
  void visit_ts_type(const TsType& n) override {
    // Cuts off a type wherever it stands, whether in an annotation, after as, or in an alias. The
    // overrides that follow do the same for nodes that hold types or type names but are not a
    // TsType themselves.
    if (types_) visit_children_with(n, *this);
  }
  void visit_ts_type_ann(const TsTypeAnn& n) override {
    if (types_) visit_children_with(n, *this);
  }
  void visit_ts_type_param_decl(const TsTypeParamDecl& n) override {
    if (types_) visit_children_with(n, *this);
  }
  void visit_ts_type_param_instantiation(const TsTypeParamInstantiation& n) override {
    if (types_) visit_children_with(n, *this);
  }
  void visit_ts_expr_with_type_args(const TsExprWithTypeArgs& n) override {
    // Covers the entries of implements and extends. Their names are expressions in the tree, so
    // pruning TsType alone would still reach them and report them as missed.
    if (types_) visit_children_with(n, *this);
  }
  void visit_ts_index_signature(const TsIndexSignature& n) override {
    // The parameter of an index signature is a pattern, not a type, and has to be cut off along
    // with the signature around it.
    if (types_) visit_children_with(n, *this);
  }
  void visit_ts_interface_decl(const TsInterfaceDecl& n) override {
    // The name an interface declares is checked in both modes, since it is a binding of the
    // surrounding scope. Its type parameters, extended types and body count as types and are
    // entered only when those are resolved.
    types_ ? visit_children_with(n, *this) : visit_ident(n.id);
  }
  void visit_ts_type_alias_decl(const TsTypeAliasDecl& n) override {
    // Same division as for an interface: the declared name in both modes, the rest only with
    // types.
    types_ ? visit_children_with(n, *this) : visit_ident(n.id);
  }

 private:
  bool types_;
  template <class T>
  void member(const T& n) {
    // Notes the key before the children are walked, so that visit_ident can pass over it. In { a:
    // T } the key a is exempt; in { [a]: T } the flag is set, a refers to a binding, and it is
    // checked like any other identifier.
    if (!n.computed && n.key->is_ident()) plain_key_ = &n.key->as_ident();
    visit_children_with(n, *this);
  }
  // One pointer is enough although members can nest, as in { a: { b: T } }. The key stands ahead
  // of the parameters and the annotation in the slots of these members, so a has been passed by
  // the time the inner member replaces the pointer with b.
  const Ident* plain_key_ = nullptr;
};

// Unlike the walks above, the resolver offers no list to compare. It is run on a copy of the
// module, and a second walk then looks for identifiers that came out without a context.
TEST(HandWalks, ResolverReachesWhatTheGenericWalkReachesOnRealCode) {
  size_t idents = 0;
  bool found = for_each_module([&](Module& m, SourceMap&, const SourceFile& file) {
    // A file ending in .js is resolved as JavaScript and any other as TypeScript, including
    // beyond.tsx.
    bool typescript = !file.name()->payload().ends_with(".js");
    // Both settings are tried on each module, because leaving types alone sends the resolver past
    // slots that it otherwise has to enter.
    for (bool types : {true, false}) {
      SCOPED_TRACE(types ? "types resolved" : "types left");
      // Each round gets globals of its own, entered before the marks are made and in force until
      // the round ends.
      Globals globals;
      auto g = GLOBALS.enter(globals);
      // A fresh copy per round. Resolving m itself would leave contexts from the first round in
      // place, and the second would then pass even for identifiers it had not reached.
      Module resolved = clone(m);
      // The first mark is the one for unresolved names. The last argument has to agree with the
      // one given to IdentsWithoutContext below; otherwise pruned types would be reported as
      // missed, or missed ones overlooked.
      transforms::ScopeResolver resolver(Mark::make(), Mark::make(), typescript, types);
      resolver.visit_mut_module(resolved);
      IdentsWithoutContext missed(types);
      visit_with(resolved, missed);
      // The message reads the first element of the list, which is sound because the streamed part
      // is evaluated only when the assertion fails, and then the list has at least one entry. The
      // position is the raw start of the span, not a line and column.
      ASSERT_TRUE(missed.seen.empty())
          << missed.seen.size() << " identifiers left without a context, the first "
          << missed.seen[0]->sym.str() << " at " << missed.seen[0]->span.lo.value;
    }
    // Counts on the untouched module, after both rounds and once only, so the total is not doubled
    // by the two settings.
    Idents<Visit> all;
    visit_with(m, all);
    idents += all.seen.size();
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  EXPECT_GT(idents, 100000u);
}

// The fixer takes every parenthesis it meets out (the remover only that) and puts back where
// the text needs one. Given the module with every expression outside types parenthesised once
// more, it must leave as many as it leaves in the module as parsed: a parenthesis it never met
// would stay. A directive stays as it is: parenthesised it would be a string the fixer keeps so.
struct ParenthesiseAll final : VisitMut {
  void visit_mut_expr_stmt(ExprStmt& n) override {
    // A statement made of nothing but a string literal is left whole, wherever in a body it
    // stands. Wrapped, "use strict" would turn into ("use strict"), which is no longer a
    // directive. Such a literal has no inner expression that would be missed by returning here.
    if (const Lit* lit = n.expr->get_lit(); lit && lit->is_str()) return;
    // Goes to the expression directly, so that the statement's expression is itself wrapped and
    // not only the parts inside it.
    visit_mut_expr(*n.expr);
  }
  void visit_mut_expr(Expr& n) override {
    // The children come first, and the order cannot be turned round: wrapping n before descending
    // would make the old expression a child of the new parenthesis, to be visited and wrapped
    // again without end. Done this way, a + b becomes ((a) + (b)).
    visit_mut_children_with(n, *this);
    // Read before the expression is taken out of n in the next step. The new parenthesis gets the
    // span of what it encloses, so no position is made up for it.
    Span span = span_of(n);
    // Moves the old expression into a box and puts the parenthesis in its place. An expression
    // that is already parenthesised gets a second pair around the first, which the fixer has to
    // remove as well.
    n = build::expr_paren(Box<Expr>(take(n)), {.span = span});
  }
  // The fixer leaves types alone, and the type names a class implements or an interface
  // extends: they hold no expression it fixes.
  void visit_mut_ts_expr_with_type_args(TsExprWithTypeArgs&) override {}
  // An empty body stops the descent, so expressions found only inside types get no parentheses. If
  // they did, the fixer would leave them standing and the counts would differ without any slot
  // having been missed.
  void visit_mut_ts_type(TsType&) override {}
  void visit_mut_ts_type_ann(TsTypeAnn&) override {}
  void visit_mut_ts_type_param_decl(TsTypeParamDecl&) override {}
  void visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation&) override {}
};

struct Parens final : Visit {
  // A count is enough for the comparison made here; where the parentheses stand is not recorded.
  size_t count = 0;
  void visit_paren_expr(const ParenExpr& n) override {
    ++count;
    // Carries on inside, so that nested pairs are counted one by one: ((a)) adds two.
    visit_children_with(n, *this);
  }
};

// Runs the fixer on a copy of m, with or without the extra parentheses, and returns how many are
// left. With removal_only set, the fixer takes parentheses out and puts none back.
size_t parens_after_fixer(const Module& m, bool removal_only, bool parenthesise) {
  // The test calls this four times for each module, and every call has to start from the same
  // tree, so neither the wrapping nor the fixing may touch m.
  Program p{clone(m)};
  if (parenthesise) {
    ParenthesiseAll more;
    visit_mut_with(p, more);
  }
  transforms::fix_program(p, nullptr, removal_only, false);
  Parens parens;
  visit_with(p, parens);
  return parens.count;
}

TEST(HandWalks, FixerReachesWhatTheGenericWalkReachesOnRealCode) {
  size_t parens = 0;
  bool found = for_each_module([&](Module& m) {
    for (bool removal_only : {true, false}) {
      SCOPED_TRACE(removal_only ? "remover" : "fixer");
      // The baseline: what is left when the module goes in as it was parsed. It is taken
      // separately for each mode, since the fixer proper may put parentheses back.
      size_t kept = parens_after_fixer(m, removal_only, false);
      // Suppose the fixer never enters one slot. Its expression is wrapped by ParenthesiseAll and
      // the pair is never taken out, so this count comes out at least one above kept. The test
      // tells that a slot was missed and in which mode, but not which slot.
      ASSERT_EQ(parens_after_fixer(m, removal_only, true), kept);
      // Only the full fixer adds to the total, as it alone puts back the parentheses the text
      // needs. Counting the remover too would blur what the floor below stands for.
      if (!removal_only) parens += kept;
    }
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  // Shows that the fixer really had parentheses to put back. Were the counts zero on both sides,
  // the equality above would hold without saying much.
  EXPECT_GT(parens, 1000u);
}

// The source-map names walk takes the commonest nodes apart itself; what it collects must be what
// the type-pruning walk reaches: every identifier and property name outside types, in order once
// sorted by position.
struct AllNames final : NoTypesVisit {
  // Keeps a reference, so the collection has to outlive the visitor.
  explicit AllNames(driver::SourceMapNames& names) : names_(names) {}
  // Entries are keyed by where the name starts in the source. The symbol is the one in the tree,
  // and no context is recorded with it.
  void visit_ident(const Ident& n) override { names_.add(n.span.lo, n.sym); }
  // Property names are nodes of a kind of their own, IdentName, so without this override b in a.b
  // would be missing from the reference.
  void visit_ident_name(const IdentName& n) override { names_.add(n.span.lo, n.sym); }

 private:
  driver::SourceMapNames& names_;
};

TEST(HandWalks, SourceMapNamesReachWhatTheGenericWalkReachesOnRealCode) {
  size_t names = 0;
  bool found = for_each_module([&](Module& m) {
    // Takes the tree out of m, which is not used again in this callback. Both walks then run on
    // the same program.
    Program p{std::move(m)};
    driver::SourceMapNames generic;
    AllNames all(generic);
    visit_with(p, all);
    // The visitor only adds entries, so the closing step has to be called by hand before the
    // entries are read. No such call follows collect_source_map_names below; what it returns is
    // compared as it stands.
    generic.finish();
    driver::SourceMapNames collected;
    driver::collect_source_map_names(p, collected);
    // Sizes first: the loop below indexes both collections up to the size of one, and this keeps
    // it within the bounds of the other.
    ASSERT_EQ(collected.size(), generic.size());
    for (size_t i = 0; i < generic.size(); ++i) {
      // Position and symbol are compared separately, with the index in the message, so a failure
      // tells whether the entry at i lies elsewhere or carries another name.
      ASSERT_EQ(collected[i].first, generic[i].first) << i;
      ASSERT_EQ(collected[i].second, generic[i].second) << i;
    }
    names += generic.size();
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  // Counts identifiers and property names together, outside types only, so it is not the same
  // figure as the totals of the identifier tests, though the floor is equal.
  EXPECT_GT(names, 100000u);
}

}  // namespace
}  // namespace quarn::ast
