/*
 * Checks the read-only, mutating and by-value walks of the tree against one list of entries, then
 * the passes built on them. Recording walkers log an entry name and a depth for each step, so a
 * test can compare whole logs or the part at one depth; other tests use small walkers that
 * override a few entries and collect what arrives. Pass tests build a tiny program, send it
 * through fold_program and look both at the resulting tree and at counters inside the pass,
 * reached through member<N>(), pass() or inner(). Nodes are built while an ArenaScope is open: the
 * fixture opens one for its tests, and deep_walks opens its own.
 */
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "quarn/common/testing/small_stack.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/testing/trees.h"
#include "quarn/ecma/visit/pass.h"
#include "visit_test_support.h"

namespace quarn::ast {
namespace {

using testing::RecordingFold;
using testing::RecordingVisit;
using testing::RecordingVisitMut;
using namespace quarn::ast::testing;

// Picks the entries logged at one depth and joins them with single spaces. For the log span 1,
// expr 1, ident 2, depth 1 gives "span expr". A depth at which nothing was logged gives an empty
// string.
std::string joined(const std::vector<std::pair<const char*, int>>& log, int depth) {
  std::string out;
  for (auto& [e, d] : log) {
    if (d != depth) continue;
    // The separator goes in front of every match but the first, so the result has no space at
    // either end and can be compared with a hand-written list.
    if (!out.empty()) out += ' ';
    out += e;
  }
  return out;
}

// gtest builds a fresh fixture for each test, so no node is carried from one test to the next.
class VisitTest : public ::testing::Test {
 protected:
  // Must stay declared before the scope: members are initialised in this order and destroyed in
  // reverse, so the scope opens on a finished arena and closes before the arena goes away.
  Arena arena;
  ArenaScope scope{arena};
};

// Pins the names together with their indexes. The table is in byte order, where an underscore
// sorts before a lower-case letter, so "ts_index_signature" stands before "ts_indexed_access_type"
// and "call_expr" before "callee". A new entry goes in at its sorted place, and both counts below
// grow with it.
TEST(Traversal, EntriesAreTheFixedListInOrder) {
  const char* const expected[] = {
      "accessibility",
      "array_lit",
      "array_pat",
      "arrow_expr",
      "assign_expr",
      "assign_op",
      "assign_pat",
      "assign_pat_prop",
      "assign_prop",
      "assign_target",
      "assign_target_pat",
      "atom",
      "auto_accessor",
      "await_expr",
      "big_int",
      "big_int_value",
      "bin_expr",
      "binary_op",
      "binding_ident",
      "block_stmt",
      "block_stmt_or_expr",
      "bool",
      "break_stmt",
      "call_expr",
      "callee",
      "catch_clause",
      "class",
      "class_decl",
      "class_expr",
      "class_member",
      "class_members",
      "class_method",
      "class_prop",
      "computed_prop_name",
      "cond_expr",
      "constructor",
      "continue_stmt",
      "debugger_stmt",
      "decl",
      "decorator",
      "decorators",
      "default_decl",
      "do_while_stmt",
      "empty_stmt",
      "es_version",
      "export_all",
      "export_decl",
      "export_default_decl",
      "export_default_expr",
      "export_default_specifier",
      "export_named_specifier",
      "export_namespace_specifier",
      "export_specifier",
      "export_specifiers",
      "expr",
      "expr_or_spread",
      "expr_or_spreads",
      "expr_stmt",
      "exprs",
      "fn_decl",
      "fn_expr",
      "for_head",
      "for_in_stmt",
      "for_of_stmt",
      "for_stmt",
      "function",
      "getter_prop",
      "ident",
      "ident_name",
      "if_stmt",
      "import",
      "import_decl",
      "import_default_specifier",
      "import_named_specifier",
      "import_phase",
      "import_specifier",
      "import_specifiers",
      "import_star_as_specifier",
      "import_with",
      "import_with_item",
      "import_with_items",
      "invalid",
      "jsx_attr",
      "jsx_attr_name",
      "jsx_attr_or_spread",
      "jsx_attr_or_spreads",
      "jsx_attr_value",
      "jsx_closing_element",
      "jsx_closing_fragment",
      "jsx_element",
      "jsx_element_child",
      "jsx_element_childs",
      "jsx_element_name",
      "jsx_empty_expr",
      "jsx_expr",
      "jsx_expr_container",
      "jsx_fragment",
      "jsx_member_expr",
      "jsx_namespaced_name",
      "jsx_object",
      "jsx_opening_element",
      "jsx_opening_fragment",
      "jsx_spread_child",
      "jsx_text",
      "key",
      "key_value_pat_prop",
      "key_value_prop",
      "labeled_stmt",
      "lit",
      "member_expr",
      "member_prop",
      "meta_prop_expr",
      "meta_prop_kind",
      "method_kind",
      "method_prop",
      "module",
      "module_decl",
      "module_export_name",
      "module_item",
      "module_items",
      "named_export",
      "new_expr",
      "null",
      "number",
      "object_lit",
      "object_pat",
      "object_pat_prop",
      "object_pat_props",
      "opt_accessibility",
      "opt_atom",
      "opt_block_stmt",
      "opt_call",
      "opt_catch_clause",
      "opt_chain_base",
      "opt_chain_expr",
      "opt_expr",
      "opt_expr_or_spread",
      "opt_expr_or_spreads",
      "opt_ident",
      "opt_jsx_attr_value",
      "opt_jsx_closing_element",
      "opt_module_export_name",
      "opt_object_lit",
      "opt_pat",
      "opt_span",
      "opt_stmt",
      "opt_str",
      "opt_true_plus_minus",
      "opt_ts_entity_name",
      "opt_ts_namespace_body",
      "opt_ts_type",
      "opt_ts_type_ann",
      "opt_ts_type_param_decl",
      "opt_ts_type_param_instantiation",
      "opt_var_decl_or_expr",
      "opt_vec_expr_or_spreads",
      "opt_vec_pats",
      "param",
      "param_or_ts_param_prop",
      "param_or_ts_param_props",
      "params",
      "paren_expr",
      "pat",
      "pats",
      "private_method",
      "private_name",
      "private_prop",
      "program",
      "prop",
      "prop_name",
      "prop_or_spread",
      "prop_or_spreads",
      "regex",
      "rest_pat",
      "return_stmt",
      "script",
      "seq_expr",
      "setter_prop",
      "simple_assign_target",
      "span",
      "spread_element",
      "static_block",
      "stmt",
      "stmts",
      "str",
      "super",
      "super_prop",
      "super_prop_expr",
      "switch_case",
      "switch_cases",
      "switch_stmt",
      "syntax_context",
      "tagged_tpl",
      "this_expr",
      "throw_stmt",
      "tpl",
      "tpl_element",
      "tpl_elements",
      "true_plus_minus",
      "try_stmt",
      "ts_array_type",
      "ts_as_expr",
      "ts_call_signature_decl",
      "ts_conditional_type",
      "ts_const_assertion",
      "ts_construct_signature_decl",
      "ts_constructor_type",
      "ts_entity_name",
      "ts_enum_decl",
      "ts_enum_member",
      "ts_enum_member_id",
      "ts_enum_members",
      "ts_export_assignment",
      "ts_expr_with_type_args",
      "ts_expr_with_type_args_vec",
      "ts_external_module_ref",
      "ts_fn_or_constructor_type",
      "ts_fn_param",
      "ts_fn_params",
      "ts_fn_type",
      "ts_getter_signature",
      "ts_import_equals_decl",
      "ts_import_type",
      "ts_index_signature",
      "ts_indexed_access_type",
      "ts_infer_type",
      "ts_instantiation",
      "ts_interface_body",
      "ts_interface_decl",
      "ts_intersection_type",
      "ts_keyword_type",
      "ts_keyword_type_kind",
      "ts_lit",
      "ts_lit_type",
      "ts_mapped_type",
      "ts_method_signature",
      "ts_module_block",
      "ts_module_decl",
      "ts_module_name",
      "ts_module_ref",
      "ts_namespace_body",
      "ts_namespace_decl",
      "ts_namespace_export_decl",
      "ts_non_null_expr",
      "ts_optional_type",
      "ts_param_prop",
      "ts_param_prop_param",
      "ts_parenthesized_type",
      "ts_property_signature",
      "ts_qualified_name",
      "ts_rest_type",
      "ts_satisfies_expr",
      "ts_setter_signature",
      "ts_this_type",
      "ts_this_type_or_ident",
      "ts_tpl_lit_type",
      "ts_tuple_element",
      "ts_tuple_elements",
      "ts_tuple_type",
      "ts_type",
      "ts_type_alias_decl",
      "ts_type_ann",
      "ts_type_assertion",
      "ts_type_element",
      "ts_type_elements",
      "ts_type_lit",
      "ts_type_operator",
      "ts_type_operator_op",
      "ts_type_param",
      "ts_type_param_decl",
      "ts_type_param_instantiation",
      "ts_type_params",
      "ts_type_predicate",
      "ts_type_query",
      "ts_type_query_expr",
      "ts_type_ref",
      "ts_types",
      "ts_union_or_intersection_type",
      "ts_union_type",
      "unary_expr",
      "unary_op",
      "update_expr",
      "update_op",
      "using_decl",
      "var_decl",
      "var_decl_kind",
      "var_decl_or_expr",
      "var_declarator",
      "var_declarators",
      "while_stmt",
      "with_stmt",
      "yield_expr",
  };
  // Counts the rows of the table itself, so a row dropped or doubled by hand fails at compile
  // time, apart from any change in the library's list.
  static_assert(sizeof(expected) / sizeof(expected[0]) == 292);
  // ASSERT leaves the test here on a mismatch; otherwise the loop could index past the end of the
  // table.
  ASSERT_EQ(kTraversalEntryCount, 292);
  // One entry missing in the middle shifts everything behind it, so of a long run of failures the
  // first index is the one to look at.
  for (int i = 0; i < kTraversalEntryCount; ++i)
    EXPECT_STREQ(kTraversalEntryNames[i], expected[i]) << i;
}

// Gathers the registered samples into a list that can be iterated or searched by name. A sample is
// a name and three plain function pointers, one for each walking interface.
struct Samples {
  struct Sample {
    std::string name;
    void (*walk)(Visit&);
    void (*walk_mut)(VisitMut&);
    void (*fold)(Fold&);
  };
  std::vector<Sample> all;
  Samples() {
    // The callback is a plain function pointer, so the lambda may capture nothing; the object to
    // fill travels through the void pointer and is cast back inside.
    testing::for_each_sample(
        [](void* ctx, const char* name, void (*w)(Visit&), void (*wm)(VisitMut&),
           void (*f)(Fold&)) {
          static_cast<Samples*>(ctx)->all.push_back({name, w, wm, f});
        },
        this);
  }
  // Linear search by exact name. The returned reference points into the vector, so it lasts as
  // long as this object does and nothing is added to the list.
  const Sample& get(const std::string& name) const {
    for (auto& s : all)
      if (s.name == name) return s;
    // ADD_FAILURE marks the test as failed but does not leave the function, so the first sample is
    // returned to have something to refer to. That needs a list with at least one sample.
    ADD_FAILURE() << "no sample " << name;
    return all.front();
  }
};

// Runs each sample through the three interfaces and compares the logs step by step, depths
// included, so a child walked at another level fails as well as one walked out of turn.
TEST_F(VisitTest, AllThreeInterfacesReachEveryEntryInTheSameOrder) {
  Samples samples;
  std::set<std::string> reached;
  for (auto& s : samples.all) {
    // New recorders for each sample keep the logs apart, so a failure names the one sample that
    // caused it.
    RecordingVisit v;
    RecordingVisitMut vm;
    RecordingFold f;
    s.walk(v);
    s.walk_mut(vm);
    s.fold(f);
    // The logs hold const char* names, and == on those compares addresses, not letters. The
    // recorders therefore have to take their names from the same storage for equal walks to
    // compare equal.
    EXPECT_EQ(v.log, vm.log) << s.name;
    EXPECT_EQ(v.log, f.log) << s.name;
    // One log is enough here, because the two checks above tie the other two to it. The set holds
    // strings, so the lookup below goes by text.
    for (auto& [e, d] : v.log) reached.insert(e);
  }
  // Filled in table order, and compared as a whole list: an entry that stops being reached fails
  // the test, and so does es_version once something reaches it.
  std::vector<std::string> missing;
  for (int i = 0; i < kTraversalEntryCount; ++i)
    if (!reached.count(kTraversalEntryNames[i])) missing.push_back(kTraversalEntryNames[i]);
  // No node holds the language version.
  EXPECT_EQ(missing, std::vector<std::string>{"es_version"});
}

// The rows fix the order of direct children, which need not be the order in the source: a do-while
// gives its condition before its body, and a binary expression its operator before both operands.
// Repeated names count, as in the two spans of RestPat. Rows named like "Expr::Array" are nodes
// that hold one of several kinds, and their single child is the kind held.
TEST_F(VisitTest, ChildrenAreWalkedInDeclarationOrder) {
  // The root is the first entry logged, and the children are those at depth 1, written in the
  // format that joined returns.
  struct Case {
    const char* sample;
    const char* root;
    const char* children;
  };
  const Case cases[] = {
      {"Class", "class",
       "span syntax_context decorators class_members opt_expr opt_ts_type_param_decl "
       "opt_ts_type_param_instantiation ts_expr_with_type_args_vec"},
      {"Function", "function",
       "params decorators span syntax_context opt_block_stmt opt_ts_type_param_decl "
       "opt_ts_type_ann"},
      {"Param", "param", "span decorators pat"},
      {"ArrowExpr", "arrow_expr",
       "span syntax_context pats block_stmt_or_expr opt_ts_type_param_decl opt_ts_type_ann"},
      {"Constructor", "constructor",
       "span syntax_context prop_name param_or_ts_param_props opt_block_stmt opt_accessibility"},
      {"ClassMethod", "class_method", "span prop_name function method_kind opt_accessibility"},
      {"PrivateMethod", "private_method",
       "span private_name function method_kind opt_accessibility"},
      {"ClassProp", "class_prop",
       "span prop_name opt_expr opt_ts_type_ann decorators opt_accessibility"},
      {"PrivateProp", "private_prop",
       "span syntax_context private_name opt_expr opt_ts_type_ann decorators opt_accessibility"},
      {"AutoAccessor", "auto_accessor",
       "span key opt_expr opt_ts_type_ann decorators opt_accessibility"},
      {"DoWhileStmt", "do_while_stmt", "span expr stmt"},
      {"BinExpr", "bin_expr", "span binary_op expr expr"},
      {"AssignExpr", "assign_expr", "span assign_op assign_target expr"},
      {"UnaryExpr", "unary_expr", "span unary_op expr"},
      {"UpdateExpr", "update_expr", "span update_op expr"},
      {"Tpl", "tpl", "span exprs tpl_elements"},
      {"TsTplLitType", "ts_tpl_lit_type", "span ts_types tpl_elements"},
      {"JSXOpeningElement", "jsx_opening_element",
       "jsx_element_name span jsx_attr_or_spreads opt_ts_type_param_instantiation"},
      {"TsIndexSignature", "ts_index_signature", "ts_fn_params opt_ts_type_ann span"},
      {"TsMethodSignature", "ts_method_signature",
       "span expr ts_fn_params opt_ts_type_ann opt_ts_type_param_decl"},
      {"TsCallSignatureDecl", "ts_call_signature_decl",
       "span ts_fn_params opt_ts_type_ann opt_ts_type_param_decl"},
      {"TsConstructSignatureDecl", "ts_construct_signature_decl",
       "span ts_fn_params opt_ts_type_ann opt_ts_type_param_decl"},
      {"TsFnType", "ts_fn_type", "span ts_fn_params opt_ts_type_param_decl ts_type_ann"},
      {"TsConstructorType", "ts_constructor_type",
       "span ts_fn_params opt_ts_type_param_decl ts_type_ann"},
      {"CallExpr", "call_expr",
       "span syntax_context callee expr_or_spreads opt_ts_type_param_instantiation"},
      {"OptCall", "opt_call",
       "span syntax_context expr expr_or_spreads opt_ts_type_param_instantiation"},
      {"NewExpr", "new_expr",
       "span syntax_context expr opt_expr_or_spreads opt_ts_type_param_instantiation"},
      {"ImportNamedSpecifier", "import_named_specifier", "span ident opt_module_export_name"},
      {"ImportDecl", "import_decl", "span import_specifiers str opt_object_lit import_phase"},
      {"ExprOrSpread", "expr_or_spread", "opt_span expr"},
      {"SpreadElement", "spread_element", "span expr"},
      {"RestPat", "rest_pat", "span span pat opt_ts_type_ann"},
      {"SetterProp", "setter_prop", "span prop_name opt_pat pat opt_block_stmt"},
      {"TsParamProp", "ts_param_prop", "span decorators opt_accessibility ts_param_prop_param"},
      {"ForInStmt", "for_in_stmt", "span for_head expr stmt"},
      {"ForOfStmt", "for_of_stmt", "span for_head expr stmt"},
      {"ForStmt", "for_stmt", "span opt_var_decl_or_expr opt_expr opt_expr stmt"},
      {"TryStmt", "try_stmt", "span block_stmt opt_catch_clause opt_block_stmt"},
      {"Ident", "ident", "span syntax_context atom"},
      {"Str", "str", "span atom opt_atom"},
      {"Number", "number", "span opt_atom"},
      {"BigInt", "big_int", "span big_int_value opt_atom"},
      {"JSXText", "jsx_text", "span atom atom"},
      {"Module", "module", "span module_items opt_atom"},
      {"Expr::Array", "expr", "array_lit"},
      {"Expr::Fn", "expr", "fn_expr"},
      {"Expr::JSXElement", "expr", "jsx_element"},
      {"Expr::OptChain", "expr", "opt_chain_expr"},
      {"Program::Script", "program", "script"},
      {"ModuleItem::ModuleDecl", "module_item", "module_decl"},
      {"Pat::Ident", "pat", "binding_ident"},
      {"Pat::Expr", "pat", "expr"},
      {"PropName::Ident", "prop_name", "ident_name"},
      {"MemberProp::Computed", "member_prop", "computed_prop_name"},
      {"ForHead::Pat", "for_head", "pat"},
      {"Decl::Var", "decl", "var_decl"},
  };
  Samples samples;
  for (const Case& c : cases) {
    RecordingVisit v;
    samples.get(c.sample).walk(v);
    // The next check reads the first element, so an empty log has to end the test here.
    ASSERT_FALSE(v.log.empty()) << c.sample;
    // Compared as text, since the expected name is a literal of this table and need not share its
    // address with the logged one.
    EXPECT_STREQ(v.log[0].first, c.root) << c.sample;
    EXPECT_EQ(joined(v.log, 1), c.children) << c.sample;
  }
}

// Shows the declaration order on real trees, with one walker that notes identifiers, functions and
// template parts in a single list, so their relative order can be read off.
TEST_F(VisitTest, ClassBodyBeforeSuperClassAndTemplateExpressionsBeforeParts) {
  // class C extends S { m() {} }
  Vec<ClassMember> members;
  // The method's name is an IdentName, which does not go to visit_ident; that is why "m" is absent
  // from the expected list.
  members.push_back(build::class_member_method(PropName(IdentName(Span(), "m")),
                                               Box<Function>(placeholder<Function>()),
                                               MethodKind::Method));
  // The placeholder supplies the fields this test has no interest in; just the body and the
  // superclass are set.
  Class cls = placeholder<Class>();
  cls.body = std::move(members);
  cls.super_class = id("S");
  Stmt decl(Decl(ClassDecl(ident("C"), false, Box<Class>(std::move(cls)))));
  // `${a}${b}`
  Vec<TplElement> quasis;
  // A template has one more text part than it has expressions: two expressions, three parts.
  for (int i = 0; i < 3; ++i) quasis.push_back(placeholder<TplElement>());
  Stmt tpl =
      expr_stmt(Box<Expr>(Expr(Tpl(Span(), vec<Box<Expr>>(id("a"), id("b")), std::move(quasis)))));
  // do body; while (t)
  Stmt loop(DoWhileStmt(Span(), id("t"), Box<Stmt>(expr_stmt(id("body")))));
  Program p = program_script(vec<Stmt>(std::move(decl), std::move(tpl)));
  struct Order : Visit {
    std::vector<std::string> seen;
    // An override takes the place of the default walk, so it must call visit_children_with itself
    // if anything below the node is to be seen. The other two overrides do not, and their subtrees
    // end there.
    void visit_function(const Function& f) override {
      seen.push_back("function");
      visit_children_with(f, *this);
    }
    void visit_ident(const Ident& i) override { seen.push_back(i.sym.to_string()); }
    void visit_tpl_element(const TplElement&) override { seen.push_back("quasi"); }
  } order;
  // Both walks append to the same list, so the loop's "t" and "body" come after everything from
  // the program.
  visit_with(p, order);
  visit_with(loop, order);
  EXPECT_EQ(order.seen, (std::vector<std::string>{"C", "function", "S", "a", "b", "quasi", "quasi",
                                                  "quasi", "t", "body"}));
}

// Identifiers and plain names have separate entries. The object of a member access, a JSX element
// name, a declared binding and a type reference arrive as identifiers; a property after the dot
// and an attribute name arrive as names. A pass that renames variables through visit_ident thus
// leaves property names alone.
TEST_F(VisitTest, IdentOverridesSeeReferencesNotNames) {
  // a.b; <X y="1" />; let c: T;
  struct Idents : Visit {
    std::vector<std::string> idents, names;
    void visit_ident(const Ident& i) override { idents.push_back(i.sym.to_string()); }
    void visit_ident_name(const IdentName& i) override { names.push_back(i.sym.to_string()); }
  } v;
  Vec<JSXAttrOrSpread> attrs;
  attrs.push_back(
      JSXAttrOrSpread(JSXAttr(Span(), JSXAttrName(IdentName(Span(), "y")),
                              Option<JSXAttrValue>(JSXAttrValue(Lit(Str(Span(), "1", None)))))));
  // The rest of the placeholder adds no identifier of its own: X is expected once, with nothing
  // beside it.
  JSXElement el = placeholder<JSXElement>();
  el.opening.name = JSXElementName(ident("X"));
  el.opening.attrs = std::move(attrs);
  // The annotation hangs on the binding, so T is reached through c and follows it in the list.
  Box<TsTypeAnn> ann(
      TsTypeAnn(Span(), Box<TsType>(TsType(TsTypeRef(Span(), TsEntityName(ident("T")), None)))));
  Vec<VarDeclarator> decls;
  decls.push_back(
      VarDeclarator(Span(), Pat(BindingIdent(ident("c"), std::move(ann))), None, false));
  Program p = program_module(vec<Stmt>(expr_stmt(member(id("a"), "b")),
                                       expr_stmt(Box<Expr>(Expr(Box<JSXElement>(std::move(el)))))));
  visit_with(p, v);
  Stmt let(Decl(Box<VarDecl>(VarDecl(Span(), {}, VarDeclKind::Let, false, std::move(decls)))));
  visit_with(let, v);
  EXPECT_EQ(v.idents, (std::vector<std::string>{"a", "X", "c", "T"}));
  EXPECT_EQ(v.names, (std::vector<std::string>{"b", "y"}));
}

// Optional parts behave in two ways: an absent span produces no visit_span call, while a hole in
// an array still produces a call for the optional element.
TEST_F(VisitTest, SpansHolesAndAbsentValues) {
  // f(...x, y) and [, z]
  Vec<ExprOrSpread> args = vec<ExprOrSpread>(ExprOrSpread(Span(2, 5), id("x", at(5))),
                                             ExprOrSpread(None, id("y", at(8))));
  Expr c(CallExpr(Span(0, 10), {}, Callee(id("f", at(0))), std::move(args), None));
  struct Spans : Visit {
    std::vector<Span> spans;
    int opt_elems = 0, present_elems = 0;
    void visit_span(const Span& s) override { spans.push_back(s); }
    // Called for holes too. Walking the children of an absent value reaches nothing, so the second
    // counter moves just for elements that are there.
    void visit_opt_expr_or_spread(const Option<ExprOrSpread>& e) override {
      ++opt_elems;
      visit_children_with(e, *this);
    }
    void visit_expr_or_spread(const ExprOrSpread& e) override {
      ++present_elems;
      visit_children_with(e, *this);
    }
  } v;
  visit_with(c, v);
  // The offsets follow the text f(...x, y): the call is 0 to 10, f is 0 to 1, the dots 2 to 5, x 5
  // to 6 and y 8 to 9. The argument y has no spread, so there is no sixth span.
  EXPECT_EQ(v.spans,
            (std::vector<Span>{Span(0, 10), Span(0, 1), Span(2, 5), Span(5, 6), Span(8, 9)}));
  Vec<Option<ExprOrSpread>> elems;
  elems.push_back(None);
  elems.push_back(ExprOrSpread(None, id("z")));
  Expr arr(ArrayLit(Span(), std::move(elems)));
  // The two call arguments were counted here as well. The other counter needs no reset, since call
  // arguments are not optional elements and left it at 0.
  v.present_elems = 0;
  visit_with(arr, v);
  EXPECT_EQ(v.opt_elems, 2);
  EXPECT_EQ(v.present_elems, 1);
}

// The same statement is wrapped once as a script and once as a module, so a difference between the
// logs comes from the kind of program alone.
TEST_F(VisitTest, ScriptsNeverReachModuleEntries) {
  RecordingVisit v;
  Program s = program_script(vec<Stmt>(expr_stmt(id("a"))));
  visit_with(s, v);
  Program m = program_module(vec<Stmt>(expr_stmt(id("a"))));
  RecordingVisit vm;
  visit_with(m, vm);
  // Builds a string from each logged name to compare text, where comparing the two pointers would
  // compare addresses.
  auto has = [](const RecordingVisit& r, const char* e) {
    for (auto& [x, d] : r.log)
      if (std::string(x) == e) return true;
    return false;
  };
  EXPECT_TRUE(has(v, "script"));
  EXPECT_FALSE(has(v, "module"));
  EXPECT_FALSE(has(v, "module_items"));
  EXPECT_TRUE(has(vm, "module_items"));
  EXPECT_FALSE(has(vm, "script"));
}

// Replaces `a` by `c.d`; with `walk` the replacement's children are visited.
struct ReplaceA : VisitMut {
  bool walk;
  std::vector<std::string> idents;
  explicit ReplaceA(bool w) : walk(w) {}
  // Replaces on the way down, before the children are walked. With the flag set, the walk goes on
  // into the new c.d; the object found there is c, not a, so the replacement does not trigger
  // itself again.
  void visit_mut_expr(Expr& e) override {
    if (is_ident_ref_to(e, "a")) {
      // Moves the new expression into the slot the parent already holds, so the reference stays
      // valid for the call below and the parent needs no update.
      e = std::move(*member(id("c"), "d"));
      if (!walk) return;
    }
    visit_mut_children_with(e, *this);
  }
  void visit_mut_ident(Ident& i) override { idents.push_back(i.sym.to_string()); }
};

// The tree is a + b, and its left side becomes c.d either way. What differs is the identifiers
// seen: c and b when the replacement is walked, just b when it is not. The property d is a name,
// so it is in neither list.
TEST_F(VisitTest, VisitMutReplacementTakesEffectAndIsWalked) {
  for (bool walk : {true, false}) {
    Box<Expr> e = Box<Expr>(Expr(BinExpr(Span(), BinaryOp::Add, id("a"), id("b"))));
    ReplaceA r(walk);
    visit_mut_with(*e, r);
    EXPECT_TRUE(e->as_bin().left->is_member());
    EXPECT_TRUE(is_ident_ref_to(*e->as_bin().left->as_member().obj, "c"));
    EXPECT_EQ(r.idents,
              (walk ? std::vector<std::string>{"c", "b"} : std::vector<std::string>{"b"}));
  }
}

// Works by value: the identifier comes in, is changed and must be returned, because the result is
// what ends up in the tree. The counter tells a renaming from a pass that found nothing.
struct Rename : Fold {
  int renamed = 0;
  Ident fold_ident(Ident i) override {
    if (i.sym == std::string_view("a")) {
      i.sym = Atom("z");
      ++renamed;
    }
    return i;
  }
};

// Folding moves nodes out and back by value, yet must reuse the cells they came from. Three
// addresses are noted first, of the statement buffer, a boxed expression and the object nested in
// it, and compared afterwards.
TEST_F(VisitTest, FoldKeepsStorage) {
  Program p = program_module(vec<Stmt>(expr_stmt(member(id("a"), "b")), expr_stmt(id("c"))));
  Module& m = p.as_module();
  const ModuleItem* items = m.body.data();
  const Expr* first = m.body[0].as_stmt().as_expr().expr.get();
  const Expr* obj = m.body[0].as_stmt().as_expr().expr->as_member().obj.get();
  Rename r;
  p = fold_with(std::move(p), r);
  Module& out = p.as_module();
  EXPECT_EQ(r.renamed, 1);
  EXPECT_EQ(out.body.data(), items);
  EXPECT_EQ(out.body.size(), 2u);
  EXPECT_EQ(out.body[0].as_stmt().as_expr().expr.get(), first);
  EXPECT_EQ(out.body[0].as_stmt().as_expr().expr->as_member().obj.get(), obj);
  EXPECT_TRUE(is_ident_ref_to(*out.body[0].as_stmt().as_expr().expr->as_member().obj, "z"));
  // An identity fold changes nothing.
  Fold identity;
  // The copy has to be taken before the fold, which consumes its argument.
  Program before = clone(p);
  p = fold_with(std::move(p), identity);
  EXPECT_TRUE(eq_ignore_span(p, before));
  EXPECT_EQ(p.as_module().body.data(), items);
}

// Walking a box logs "expr" at depth 0, the same as walking its content, so the box adds no level.
// Walking its children starts one step lower, at "member_expr".
TEST_F(VisitTest, BoxedNodesForwardEveryEntryPoint) {
  // The box itself has no entry: each operation acts on the expression it holds.
  Box<Expr> e = member(id("a"), "b");
  const Expr* cell = e.get();
  RecordingVisit v, vc;
  visit_with(e, v);
  visit_children_with(e, vc);
  EXPECT_EQ(joined(v.log, 0), "expr");
  EXPECT_EQ(joined(vc.log, 0), "member_expr");
  RecordingVisitMut m, mc;
  visit_mut_with(e, m);
  visit_mut_children_with(e, mc);
  EXPECT_EQ(m.log, v.log);
  EXPECT_EQ(mc.log, vc.log);
  RecordingFold f, fc;
  // A fold consumes the box, so the result is assigned back before the next one starts; the last
  // check shows that both kept the same cell.
  e = fold_with(std::move(e), f);
  e = fold_children_with(std::move(e), fc);
  EXPECT_EQ(f.log, v.log);
  EXPECT_EQ(fc.log, vc.log);
  EXPECT_EQ(e.get(), cell);
}

// ---- passes

struct ModuleOnly : Fold {
  // Does not walk into the module. The extra statement is the trace it leaves: a body that grew by
  // one proves that this entry ran.
  Module fold_module(Module m) override {
    m.body.push_back(ModuleItem(Stmt(EmptyStmt(Span()))));
    return m;
  }
};
// Adds one underscore per visit, so a name carries its own count: "a__" has been visited twice.
// The counter gives the total over all identifiers.
struct CountingVisitMut : VisitMut {
  int calls = 0;
  void visit_mut_ident(Ident& i) override {
    ++calls;
    i.sym = Atom(i.sym.to_string() + "_");
  }
};
// Renames `a` to `b`, `b` to `c` and so on up to `limit`: one step per iteration.
struct Step : VisitMut {
  char limit;
  int iterations = 0;
  bool changed_ = false;
  explicit Step(char l) : limit(l) {}
  // Has to run before each round. If the flag stayed set from the round before, the condition in
  // visit_mut_ident would block any further renaming.
  void reset_iteration() {
    changed_ = false;
    ++iterations;
  }
  bool changed() const { return changed_; }
  void visit_mut_ident(Ident& i) override {
    std::string s = i.sym.to_string();
    // The flag also serves as a lock: once one identifier has moved, the others wait for the next
    // round. The limit itself is never renamed, so with 'd' the name a takes three changing rounds
    // to reach d.
    if (s.size() == 1 && s[0] < limit && !changed_) {
      i.sym = Atom(std::string(1, char(s[0] + 1)));
      changed_ = true;
    }
  }
};

// The result tells the order: had Rename come before the first member, a would have become z and
// ended as "z__".
TEST_F(VisitTest, ChainsApplyMembersInOrderAtRootsOnly) {
  PassChain chain{VisitMutAsFold(CountingVisitMut()), Rename(), VisitMutAsFold(CountingVisitMut())};
  Program p = chain.fold_program(program_script(vec<Stmt>(expr_stmt(id("a")))));
  // a -> a_ (first member), Rename leaves a_ alone, then a__.
  EXPECT_TRUE(is_ident_ref_to(*p.as_script().body[0].as_expr().expr, "a__"));
  // The counter confirms that the middle member met no plain a.
  EXPECT_EQ(chain.member<1>().renamed, 0);
  // A non-root operation walks and applies no member.
  Expr e = chain.fold_expr(std::move(*id("a")));
  EXPECT_TRUE(is_ident_ref_to(e, "a"));
  // Still 1, from fold_program above: fold_expr on the chain did not reach this member.
  EXPECT_EQ(chain.member<0>().pass().calls, 1);
}

// The empty log shows that a switched-off pass is not even entered at the program, rather than
// walking and changing nothing.
TEST_F(VisitTest, DisabledOptionalPassesDoNotWalk) {
  PassChain chain(optional(RecordingFold(), false), optional(CountingVisitMut(), false));
  Program p = chain.fold_program(program_module(vec<Stmt>(expr_stmt(id("a")))));
  EXPECT_TRUE(chain.member<0>().pass().log.empty());
  EXPECT_EQ(chain.member<1>().pass().calls, 0);
  EXPECT_TRUE(is_ident_ref_to(*p.as_module().body[0].as_stmt().as_expr().expr, "a"));
  // The same wrapper switched on, and used alone without a chain.
  auto on = optional(CountingVisitMut(), true);
  p = on.fold_program(std::move(p));
  EXPECT_EQ(on.pass().calls, 1);
}

// The pass overrides the module entry alone, so a script keeps its one statement while a module
// grows from one to two.
TEST_F(VisitTest, ProgramOperationDispatchesToModuleOrScript) {
  ModuleOnly pass;
  Program s = pass.fold_program(program_script(vec<Stmt>(expr_stmt(id("a")))));
  EXPECT_EQ(s.as_script().body.size(), 1u);
  Program m = pass.fold_program(program_module(vec<Stmt>(expr_stmt(id("a")))));
  EXPECT_EQ(m.as_module().body.size(), 2u);
}

TEST_F(VisitTest, RepeatUntilUnchanged) {
  // Nothing to change: exactly one iteration.
  RepeatUntilUnchanged<PassChain<Step>> once(PassChain<Step>(Step('a')));
  Program p = once.fold_program(program_script(vec<Stmt>(expr_stmt(id("a")))));
  // One round is the least possible, since it takes a full round to learn that nothing changes.
  // With limit 'a' the test 'a' < 'a' fails at once.
  EXPECT_EQ(once.inner().member<0>().iterations, 1);
  // a -> b -> c -> d, then one iteration that changes nothing.
  RepeatUntilUnchanged<PassChain<Step>> rep(PassChain<Step>(Step('d')));
  // The program still holds a, because the first group changed nothing.
  p = rep.fold_program(std::move(p));
  EXPECT_TRUE(is_ident_ref_to(*p.as_script().body[0].as_expr().expr, "d"));
  EXPECT_EQ(rep.inner().member<0>().iterations, 4);
}

// Flips every identifier between `a` and `b`: it never settles.
struct Flip : VisitMut {
  int iterations = 0;
  void reset_iteration() { ++iterations; }
  // The group goes by this flag and does not compare trees, so reporting a change each time is
  // enough to keep it running.
  bool changed() const { return true; }
  void visit_mut_ident(Ident& i) override { i.sym = Atom(i.sym == "a" ? "b" : "a"); }
};
// A member that misspells the flag: it may not join a repetition group.
struct Misspelt : VisitMut {
  void reset_iteration() {}
  bool chaged() const { return false; }
};
// Naming the type checks the template's constraints without instantiating its body. A rejection
// therefore has to be a constraint to show up here as false; a static_assert inside the class
// would go unnoticed.
template <class P>
concept Repeatable = requires {
  typename RepeatUntilUnchanged<P>;
};
// A chain can be repeated when each of its members can, and the adapter passes the flag of the
// wrapped pass on.
static_assert(Repeatable<Step> && Repeatable<PassChain<Step, VisitMutAsFold<Step>>>);
static_assert(Repeatable<PassChain<OptionalPass<Step>>>);
// One member without a usable flag rules out the whole chain, even next to a good one.
static_assert(!Repeatable<Misspelt> && !Repeatable<PassChain<Step, Misspelt>>);
// Wrapping does not hide a missing flag, and a boxed pass is refused because its type does not say
// which pass it holds.
static_assert(!Repeatable<PassChain<OptionalPass<Misspelt>>> && !Repeatable<PassChain<BoxedPass>>);
// A pass without the flag is refused even if it changes nothing.
static_assert(!Repeatable<PassChain<Step, NoopPass>>);

TEST_F(VisitTest, RepetitionStopsTheCompilationWhenItNeverSettles) {
  // The second argument is the highest number of rounds, and the same 7 appears in the message and
  // in the final count.
  RepeatUntilUnchanged rep(PassChain{Flip()}, 7);
  // Caught by hand instead of with EXPECT_THROW, because the message is checked too.
  try {
    (void)rep.fold_program(program_script(vec<Stmt>(expr_stmt(id("a")))));
    FAIL() << "no internal error";
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(),
                 "passes repeated until unchanged still change the program after 7 rounds");
  }
  // The group can still be inspected after the exception, and shows that no eighth round was
  // started.
  EXPECT_EQ(rep.inner().member<0>().iterations, 7);
}

// A member whose flag can only be read through a mutable reference.
struct MutableFlagStep : Step {
  using Step::Step;
  // Hides the const version of the base class, so a check made through a const reference would not
  // find a usable flag.
  bool changed() { return changed_; }
};

// If a wrapper lost the flag, the group would take the first round for the last and stop with the
// name at b, so both the name and the count are checked.
TEST_F(VisitTest, RepetitionSeesTheFlagsOfWrappedMembers) {
  // Each group renames a -> b -> c -> d: four iterations, the last changing nothing.
  struct Case {
    const char* what;
    // Each group has a different type, and std::function lets them share one table.
    std::function<std::pair<int, std::string>(Program)> run;
  };
  // Copies the name out before the program is gone. A result that is no identifier gives "?",
  // which fails the comparison with "d" instead of being read as the wrong kind of node.
  auto result = [](Program p, int iterations) {
    const Expr& e = *p.as_script().body[0].as_expr().expr;
    return std::make_pair(iterations, e.is_ident() ? e.as_ident().sym.to_string() : "?");
  };
  const Case cases[] = {
      {"adapted mutating pass",
       [&](Program p) {
         RepeatUntilUnchanged rep(PassChain(VisitMutAsFold(Step('d'))));
         p = rep.fold_program(std::move(p));
         return result(std::move(p), rep.inner().member<0>().pass().iterations);
       }},
      {"enabled optional pass",
       [&](Program p) {
         RepeatUntilUnchanged rep(PassChain(optional(Step('d'), true)));
         p = rep.fold_program(std::move(p));
         return result(std::move(p), rep.inner().member<0>().pass().iterations);
       }},
      {"flag readable only when mutable",
       [&](Program p) {
         RepeatUntilUnchanged rep(PassChain(MutableFlagStep('d')));
         p = rep.fold_program(std::move(p));
         return result(std::move(p), rep.inner().member<0>().iterations);
       }},
      {"optional around a mutable flag",
       [&](Program p) {
         // Here the wrapper itself must offer a flag that can be read through a mutable reference
         // alone.
         RepeatUntilUnchanged rep(PassChain(optional(MutableFlagStep('d'), true)));
         p = rep.fold_program(std::move(p));
         return result(std::move(p), rep.inner().member<0>().pass().iterations);
       }},
  };
  for (const Case& c : cases) {
    auto [iterations, name] = c.run(program_script(vec<Stmt>(expr_stmt(id("a")))));
    EXPECT_EQ(name, "d") << c.what;
    EXPECT_EQ(iterations, 4) << c.what;
  }
}

TEST_F(VisitTest, NoopBoxedAndAdaptedPasses) {
  struct Noop : NoopPass {
    // Stays at 0 although the program has a statement: the no-op pass hands the program back
    // without walking it, so an override added in a derived class is not reached that way.
    int inner = 0;
    Stmt fold_stmt(Stmt s) override {
      ++inner;
      return s;
    }
  } noop;
  Program p = noop.fold_program(program_script(vec<Stmt>(expr_stmt(id("a")))));
  EXPECT_EQ(noop.inner, 0);
  EXPECT_EQ(p.as_script().body.size(), 1u);
  // A boxed pass's overrides apply, and its defaults walk with it.
  BoxedPass boxed = BoxedPass::make(Rename());
  Program q = boxed.fold_program(program_module(vec<Stmt>(expr_stmt(member(id("a"), "a")))));
  // get() gives a base reference, and the cast is valid because the box was made from a Rename.
  // The count is 1 for a.a, since the property is a name and not an identifier.
  EXPECT_EQ(static_cast<Rename&>(boxed.get()).renamed, 1);
  // Adapting a VisitMut gives the same tree as applying it directly.
  Program direct = clone(q);
  CountingVisitMut cv;
  // Changes the copy in place, while the adapted pass below works on the original, so the two
  // trees can be compared.
  visit_mut_with(direct, cv);
  VisitMutAsFold adapted{CountingVisitMut()};
  q = adapted.fold_program(std::move(q));
  EXPECT_TRUE(eq_ignore_span(q, direct));
  BoxedPass boxed_mut = BoxedPass::make(CountingVisitMut());
  // The object was renamed to z above, the adapted pass made it z_, and this one makes it z__.
  q = boxed_mut.fold_program(std::move(q));
  EXPECT_TRUE(
      is_ident_ref_to(*q.as_module().body[0].as_stmt().as_expr().expr->as_member().obj, "z__"));
}

// ---- deep input

constexpr int kDepth = 100000;

// Wraps from the inside out in a loop, so building the tree needs no recursion: depth 2 gives two
// minus signs around x, depth 0 plain x.
Box<Expr> nested(int depth) {
  Box<Expr> e = id("x");
  for (int i = 0; i < depth; ++i)
    e = Box<Expr>(Expr(UnaryExpr(Span(), UnaryOp::Minus, std::move(e))));
  return e;
}

struct CountIdents : Visit {
  int n = 0;
  void visit_ident(const Ident&) override { ++n; }
};

// Takes no arguments and captures nothing, so it can be handed to the small-stack runner as it is.
// The walks, the clone and the comparison each have to get through the full depth.
void deep_walks() {
  Arena arena;
  ArenaScope scope(arena);
  Box<Expr> e = nested(kDepth);
  CountIdents count;
  visit_with(*e, count);
  // A count of exactly 1 shows that the walk got to the bottom and visited it once.
  EXPECT_EQ(count.n, 1);
  CountingVisitMut mut;
  visit_mut_with(*e, mut);
  EXPECT_EQ(mut.calls, 1);
  // By now the identifier is x_, so this fold renames nothing; it is here for the trip down and
  // back by value.
  Rename fold;
  *e = fold_with(std::move(*e), fold);
  Box<Expr> copy = clone(e, arena);
  EXPECT_TRUE(eq_ignore_span(*e, *copy));
  EXPECT_EQ(span_of(*copy), Span());
  // A failure at the bottom leaves the walk at once, across stack segments.
  struct Stop : Fold {
    // Throws at the innermost node, with all the levels above still open, and needs no return
    // because internal_error does not come back.
    Ident fold_ident(Ident) override { internal_error("stop"); }
  } stop;
  // The old content was moved into the fold and the assignment never happens, so the copy is not
  // read again after this.
  EXPECT_THROW(*copy = fold_with(std::move(*copy), stop), InternalError);
}

TEST(VisitDeep, HundredThousandLevelsOnTheMainThread) {
  deep_walks();
}

TEST(VisitDeep, HundredThousandLevelsOnASmallThread) {
  // 1 << 20 is 1,048,576 bytes, about 10 for each of the 100,000 levels. Plain recursion cannot
  // fit in that, so the walks have to go on in further stack segments.
  quarn::testing::run_on_small_stack(deep_walks, std::size_t(1) << 20);
}

}  // namespace
}  // namespace quarn::ast
