#pragma once
// The emitter shared by the JavaScript and TypeScript halves of the printer.
// Its operations are defined by kind of node in the files of emitter/ (what
// those share is in emitter/parts.h) and, for TypeScript, in typescript.cpp.

#include <string>
#include <string_view>
#include <vector>

#include "emit_writer.h"
#include "quarn/common/comments.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/source_map.h"
#include "quarn/common/stack_guard.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/codegen/codegen.h"

namespace quarn::codegen {

namespace lf {
enum : uint32_t {
  BreakLines = 0x1,
  BreakLinesNonEmpty = 0x2,
  BarSeparated = 0x4,
  AmpersandSeparated = 0x8,
  CommaSeparated = 0x10,
  TrailingCommaFromSource = 0x20,
  IndentItems = 0x40,
  SpaceInsideBrackets = 0x80,
  SpaceBetweenItems = 0x100,
  SkipIfAbsent = 0x2000,
  SkipIfEmpty = 0x4000,
  NoClosingLineBreak = 0x10000,
  NoItemComments = 0x20000,
  NoSpaceWhenEmpty = 0x40000,
  AlwaysTrailingComma = 0x100000,
  NoTrailingCommaWhenMinified = 0x200000,
};
}  // namespace lf

// Thrown for a tree the printer cannot print; caught at the entry points.
struct EmitAbort {
  std::string message;
};

using namespace quarn::ast;

bool starts_with_word_char(const Expr& e);
bool pat_starts_with_word_char(const Pat& p);

class Emitter {
 public:
  Emitter(const CodegenConfig& cfg, const SourceMapAccess* cm, Comments* comments, EmitWriter& wr)
      : cfg(cfg), cm(cm), comments(comments), wr(wr) {
    build_comment_filters();
    plain_idents_ = !cfg.ascii_only && !wr.care_about_srcmap();
    marks_ = wr.takes_positions();
    tracked_idents_ = !cfg.ascii_only && wr.care_about_srcmap() && !plain_idents_;
  }

  const CodegenConfig& cfg;
  const SourceMapAccess* cm;
  Comments* comments;
  EmitWriter& wr;

  // ---- writing helpers
  void kw(std::string_view t) { wr.write_keyword({}, t); }
  void punct(std::string_view t) { wr.write_punct({}, t); }
  void op(std::string_view t) { wr.write_operator({}, t); }
  void hard_space() { wr.write_space(); }
  void soft_space() {
    if (!cfg.minify) wr.write_space();
  }
  void space_unless_line_start() {
    if (!cfg.minify && wr.last_char() != '\n') wr.write_space();
  }
  void semi() { wr.write_semi({}); }
  // The ";" that ends a statement: comments before it print first.
  void semi_of(Span s) {
    flush_inside(s);
    semi();
  }
  void commit() { wr.commit_pending_semi(); }
  // Without a map nothing takes positions: one test of a flag.
  void mark(BytePos p) {
    if (marks_ && p.value != 0) [[unlikely]]
      wr.add_srcmap_taken(p);
  }
  void mark_lo(Span s) { mark(s.lo); }
  void mark_hi(Span s) { mark(s.hi); }
  void mark_hi_minus_one(Span s) {
    if (marks_ && s.hi.value != 0) [[unlikely]]
      wr.add_srcmap_taken(s.hi - 1);
  }
  void line() {
    if (!cfg.minify) wr.write_line();
  }

  // ---- comments
  // Every comment keyed before a position the emitter reaches is printed
  // there, so a comment keyed at a token the tree does not record (a
  // punctuator, a keyword) is printed before the next one it does record.
  // Below next_pos_ no comment is left (for this system's store) outside
  // the range of the skipped ones, so most calls end at one comparison.
  [[gnu::always_inline]] void emit_leading_comments(BytePos pos, bool is_hi) {
    BytePos at = is_hi ? pos - 1 : pos;
    if (at.value >= next_pos_) [[unlikely]] {
      if (pos.value != 0) leading_slow(at);
    } else if (in_skipped_range(at)) [[unlikely]] {
      // Below the next key only comments left by a skip remain, which an
      // exact filter knows without a call.
      if (leading_filter_.maybe_inline(at)) emit_leading_comments_at(at);
    }
  }
  [[gnu::always_inline]] void leading(BytePos pos) { emit_leading_comments(pos, false); }
  // The leading comments at `pos` (after those keyed below it), when it has any.
  void leading_if_any(BytePos pos) {
    if (pos.value >= next_pos_ && next_pos_ != 0 && pos.value < kGeneratedPos &&
        !(leading_filter_.maybe(pos) && comments->has_leading_comments(pos)))
      return;
    leading(pos);
  }
  [[gnu::always_inline]] void emit_trailing_comments(BytePos pos, bool prefix_space) {
    if (pos.value >= next_pos_) [[unlikely]] {
      if (pos.value != 0) trailing_slow(pos, prefix_space);
    } else if (in_skipped_range(pos)) [[unlikely]] {
      if (trailing_filter_.maybe_inline(pos)) emit_trailing_comments_at(pos, prefix_space);
    }
  }
  // Prints the comments keyed below `end`, in position order. Positions of
  // generated nodes are left to their nodes.
  [[gnu::always_inline]] void flush_below(uint32_t end) {
    if (end > next_pos_ && end <= kGeneratedPos) [[unlikely]]
      flush_slow(end);
  }
  // The same, but only comments kept for the next token, and only up to the
  // first one kept after a token: before an operator, what was written before it.
  void flush_leading_below(uint32_t end) {
    if (end > next_pos_ && end <= kGeneratedPos) [[unlikely]]
      flush_leading_slow(end);
  }
  // Before the closing token of a node: every comment inside the node.
  void flush_inside(Span s) {
    if (!s.is_dummy()) flush_below(s.hi.value);
  }
  void flush_all() { flush_slow(kGeneratedPos); }
  // Comments keyed between two printed items of a statement or member list
  // belong to items a pass removed: they are skipped, not flushed.
  void skip_between(BytePos prev_hi, BytePos next_lo) {
    if (prev_hi.value != 0 && next_lo.value > next_pos_ && next_lo.value < kGeneratedPos)
      skip_slow(prev_hi.value, next_lo.value);
  }
  static constexpr uint32_t kGeneratedPos = 0xFFFEFFFFu;
  [[gnu::always_inline]] void trailing(BytePos pos) { emit_trailing_comments(pos, true); }
  void write_comment(const Comment& c, bool prefix_space = false);
  bool has_line_break_comment(BytePos pos) const;
  // Whether a comment still to be flushed below `pos` breaks the line.
  bool line_break_comment_below(BytePos pos) const;
  bool has_comment_before_close(Span span) const;
  // Whether a comment kept after the token that ends at `pos` breaks the line.
  bool has_line_break_trailing(BytePos pos) const;
  // Whether a comment still to be flushed is keyed below `pos`.
  bool comment_below(BytePos pos) const;
  // Whether a comment printed before the first token of `e` breaks the line,
  // which after `return`, `throw` or `yield` would end the statement there.
  bool line_break_before_first_token(const Expr& e) const;

  // ---- lists
  bool trailing_comma_from_source(Span parent) const;
  // The text of `span` in its file, when the source map is this system's
  // own and the span lies within one file on character boundaries.
  std::optional<std::string_view> source_view(Span span) const;
  // Inline, each use with its own lambdas: the caller's constant format
  // folds away the tests of the flags it does not hold.
  template <class Items, class EmitItem, class ItemEnd>
  [[gnu::always_inline]] void emit_list(Span parent, const Items* items, uint32_t format,
                                        EmitItem&& emit_item, ItemEnd&& item_end);

  // ---- programs and module declarations
  void emit_module(const Module& m);
  void emit_script(const Script& s);
  void emit_module_item(const ModuleItem& item, bool& past_prologue);
  void emit_module_decl(const ModuleDecl& d);
  void emit_import_decl(const ImportDecl& n);
  void emit_import_attrs(const Option<Box<ObjectLit>>& with);
  void emit_export_named(const NamedExport& n);
  void emit_export_all(const ExportAll& n);
  void emit_export_decl(const ExportDecl& n);
  void emit_export_default_decl(const ExportDefaultDecl& n);
  void emit_export_default_expr(const ExportDefaultExpr& n);
  void emit_module_export_name(const ModuleExportName& n);

  // ---- literals and identifiers
  void emit_lit(const Lit& l);
  void emit_str_lit(const Str& s);
  void emit_num_lit(const Number& n);
  bool emit_number(const Number& n, bool want_dot_flag);
  void emit_big_int(const BigInt& b);
  void emit_tpl(const Tpl& t);
  // keep_raw: a template literal type, whose raw text is all the tree holds.
  void emit_tpl_element(const TplElement& e, bool keep_raw = false);
  void emit_ident_text(BytePos start, Atom sym, bool optional);
  [[gnu::noinline]] void emit_ident_text_full(BytePos start, Atom sym, bool optional);
  [[gnu::noinline]] void emit_ident_text_tracked(BytePos start, Atom sym, bool optional);
  [[gnu::noinline]] void emit_ident_text_plain(BytePos start, Atom sym, bool optional);
  void emit_ident(const Ident& i) {
    if (&i == paren_ident_) return emit_paren_ident(i);
    emit_ident_text(i.span.lo, i.sym, i.optional);
  }
  void emit_paren_ident(const Ident& i);
  // The name `let` (or `async`) that begins a statement or a for head, where
  // the parser would read it as the keyword, printed in parentheses.
  void set_paren_word(const Expr& e, bool in_for_of);
  void set_paren_word(const ForHead& h, bool of);
  void emit_ident_name(const IdentName& i) { emit_ident_text(i.span.lo, i.sym, false); }

  // ---- expressions
  void emit_expr(const Expr& e);
  [[gnu::noinline, gnu::cold]] void emit_expr_guarded(const Expr& e);
  // Only tail calls, so that the usual expression costs no saved registers
  // here: each kind is printed by a function of its own.
  void emit_expr_inner(const Expr& e);
  [[gnu::noinline]] void emit_this(const ThisExpr& t);
  [[gnu::noinline]] void emit_array_lit(const ArrayLit& a);
  [[gnu::noinline]] void emit_update(const UpdateExpr& u);
  [[gnu::noinline]] void emit_assign(const AssignExpr& a);
  [[gnu::noinline]] void emit_cond(const CondExpr& c);
  [[gnu::noinline]] void emit_call(const CallExpr& c);
  [[gnu::noinline]] void emit_seq(const SeqExpr& s);
  [[gnu::noinline]] void emit_tagged_tpl(const TaggedTpl& t);
  [[gnu::noinline]] void emit_meta_prop(const MetaPropExpr& m);
  [[gnu::noinline]] void emit_await(const AwaitExpr& a);
  // Whether the stack has room for another level of nesting here.
  static bool stack_room() { return remaining_stack() >= kStackRedZone; }
  void emit_bin(const BinExpr& b);
  void emit_bin_op_and_right(const BinExpr& b);
  void emit_unary(const UnaryExpr& u);
  void emit_callee(const Callee& c);
  void emit_new_expr(const NewExpr& n, bool drop_empty_args);
  void emit_member_expr(const MemberExpr& m);
  void emit_member_prop(const MemberProp& p, bool second_dot, bool dot_comments);
  void emit_super_prop_expr(const SuperPropExpr& s);
  void emit_private_name(const PrivateName& p);
  void emit_opt_chain(const OptChainExpr& o);
  void emit_paren_expr(const ParenExpr& p);
  void emit_assign_target(const AssignTarget& t);
  void emit_simple_assign_target(const SimpleAssignTarget& t);
  void emit_arrow(const ArrowExpr& a);
  void emit_tpl_lit(const Tpl& t);
  void emit_yield(const YieldExpr& y);
  void emit_call_args(const Vec<ExprOrSpread>* args, uint32_t format);
  void emit_expr_or_spread(const ExprOrSpread& e);
  void emit_expr_maybe_new(const Expr& e);

  // ---- objects
  void emit_object_lit(const ObjectLit& o);
  void emit_prop(const Prop& p);
  void emit_prop_name(const PropName& p);
  void emit_spread_element(const SpreadElement& s);

  // ---- JSX
  void emit_jsx_element(const JSXElement& e);
  void emit_jsx_element_inner(const JSXElement& e);
  void emit_jsx_opening_element(const JSXOpeningElement& e);
  void emit_jsx_element_name(const JSXElementName& n);
  void emit_jsx_member_expr(const JSXMemberExpr& m);
  void emit_jsx_namespaced_name(const JSXNamespacedName& n);
  void emit_jsx_attr_value(const JSXAttrValue& v);
  void emit_jsx_attr_str(const Str& s);
  void emit_jsx_children(Span parent, const Vec<JSXElementChild>& children);
  void emit_jsx_fragment(const JSXFragment& f);
  void emit_jsx_expr_container(const JSXExprContainer& c);

  // ---- statements
  // `span`: the statement's span when the caller has it.
  void emit_stmt(const Stmt& s, const Span* span = nullptr);
  void emit_stmt_inner(const Stmt& s);
  void emit_list_stmt(const Stmt& s, bool& past_prologue, const Span* span = nullptr);
  void emit_stmt_list(Span parent, const Vec<Stmt>& stmts, uint32_t format);
  void emit_switch_case(const SwitchCase& c);
  void emit_catch_clause(const CatchClause& c);
  void emit_for_head(const ForHead& h);
  void emit_return_arg(const Expr& arg);
  void word_space_before(const Expr& e) {
    if (starts_with_word_char(e))
      hard_space();
    else
      soft_space();
  }

  // ---- declarations
  void emit_decl(const Decl& d);
  void emit_fn_decl(const FnDecl& f);
  void emit_var_decl(const VarDecl& v);
  void emit_using_decl(const UsingDecl& u);
  void emit_var_declarators(Span parent, const Vec<VarDeclarator>& decls);
  void emit_var_declarator(const VarDeclarator& d);

  // ---- functions, classes and patterns
  void emit_fn_expr(const FnExpr& f);
  void emit_function_tail(const Function& f);
  void emit_param_list(Span parent, const Vec<Param>& params);
  void emit_param(const Param& p);
  void emit_decorator(const Decorator& d);
  void emit_decorator_list(Span parent, const Vec<Decorator>& ds);
  void emit_block_stmt(const BlockStmt& b) { emit_braced_block(b, false); }
  void emit_braced_block(const BlockStmt& b, bool skip_start_mark);
  void emit_class_expr(const ClassExpr& c);
  void emit_class_decl(const ClassDecl& c, bool skip_decorators);
  void emit_class_tail(const Class& c);
  void emit_class_member(const ClassMember& m);
  void emit_class_constructor(const Constructor& c);
  void emit_class_method(const ClassMethod& m);
  void emit_private_method(const PrivateMethod& m);
  void emit_class_prop(const ClassProp& p);
  void emit_private_prop(const PrivateProp& p);
  void emit_prop_value(const Expr& value);
  // The keyword and a hard space when `on`.
  void modifier(bool on, std::string_view keyword);
  // A property's "!", annotation, value and ";".
  void emit_prop_tail(bool definite, const Option<Box<TsTypeAnn>>& type_ann,
                      const Option<Box<Expr>>& value);
  void emit_static_block(const StaticBlock& b);
  void emit_auto_accessor(const AutoAccessor& a);
  void emit_accessibility(const Option<Accessibility>& a);
  void emit_expr_with_type_args_list(Span parent, const Vec<TsExprWithTypeArgs>& list);
  void emit_pat(const Pat& p);
  void emit_pat_inner(const Pat& p);
  void emit_array_pat(const ArrayPat& p);
  void emit_rest_pat(const RestPat& p);
  void emit_object_pat(const ObjectPat& p);
  void emit_assign_pat(const AssignPat& p);
  void emit_binding_ident(const BindingIdent& b);
  void emit_invalid(Span span) {
    leading(span.lo);
    wr.write_str_lit(span, "<invalid>");
  }

  // ---- TypeScript (typescript.cpp)
  void emit_ts_type(const TsType& t);
  void emit_ts_type_inner(const TsType& t);
  void emit_ts_type_ann(const TsTypeAnn& a);
  void space_before_type_args(const Vec<Box<TsType>>& params);
  void emit_ts_type_param_decl(const TsTypeParamDecl& d, bool of_arrow = false);
  void emit_ts_type_param(const TsTypeParam& p);
  void emit_ts_type_param_instantiation(const TsTypeParamInstantiation& i);
  void emit_ts_type_list(Span parent, const Vec<Box<TsType>>& types, uint32_t format);
  void emit_ts_entity_name(const TsEntityName& n);
  void emit_ts_import_type(const TsImportType& t);
  void emit_ts_lit(const TsLit& l);
  void emit_ts_fn_param(const TsFnParam& p);
  void emit_ts_fn_params(Span parent, const Vec<TsFnParam>& params);
  void emit_ts_fn_type(const TsFnType& t);
  void emit_ts_signature_tail(Span span, const Vec<TsFnParam>& params, const TsTypeAnn& result);
  void emit_ts_constructor_type(const TsConstructorType& t);
  void emit_ts_mapped_type(const TsMappedType& t);
  void emit_ts_type_elements(Span parent, const Vec<TsTypeElement>& members);
  void emit_ts_type_element(const TsTypeElement& e);
  void emit_ts_member_key(const Expr& key, bool computed);
  void emit_ts_index_signature(const TsIndexSignature& s);
  void emit_ts_param_prop(const TsParamProp& p);
  void emit_constructor_params(Span parent, const Vec<ParamOrTsParamProp>& params);
  void emit_ts_as_expr(const TsAsExpr& e);
  void emit_ts_satisfies_expr(const TsSatisfiesExpr& e);
  void emit_ts_const_assertion(const TsConstAssertion& e);
  void emit_ts_non_null_expr(const TsNonNullExpr& e);
  void emit_ts_type_assertion(const TsTypeAssertion& e);
  void emit_ts_instantiation(const TsInstantiation& e);
  void emit_ts_interface_decl(const TsInterfaceDecl& d);
  void emit_ts_type_alias_decl(const TsTypeAliasDecl& d);
  void emit_ts_enum_decl(const TsEnumDecl& d);
  void emit_ts_module_decl(const TsModuleDecl& d);
  void emit_ts_module_block(const TsModuleBlock& b);
  void emit_ts_import_equals_decl(const TsImportEqualsDecl& d);
  void emit_ts_export_assignment(const TsExportAssignment& d);
  void emit_ts_namespace_export_decl(const TsNamespaceExportDecl& d);

 private:
  // Positions that may hold comments. For this system's store it is a bit
  // per position over the range that held comments when the emission began,
  // cleared as comments are taken (the emitter only takes): exact. Very wide
  // ranges hash the position into a smaller bit set instead, and for other
  // stores every position may hold comments.
  struct PositionFilter {
    std::vector<uint64_t> bits;
    uint32_t base = 0;
    uint32_t size = 0;  // exact: the range; hashed: the mask
    enum Mode : uint8_t { Any, Exact, Hashed } mode = Any;
    bool maybe(BytePos p) const {
      if (mode == Exact) {
        uint32_t i = p.value - base;
        return i < size && ((bits[i >> 6] >> (i & 63)) & 1);
      }
      if (mode == Hashed) {
        uint32_t i = p.value & size;
        return (bits[i >> 6] >> (i & 63)) & 1;
      }
      return p.value != 0;
    }
    // maybe() with the exact test inline and the others out of line.
    [[gnu::always_inline]] bool maybe_inline(BytePos p) const {
      if (mode != Exact) [[unlikely]]
        return maybe_outline(p);
      uint32_t i = p.value - base;
      return i < size && ((bits[i >> 6] >> (i & 63)) & 1);
    }
    [[gnu::noinline]] bool maybe_outline(BytePos p) const { return maybe(p); }
    // Whether an exact filter shows no comment at `p`, with no call.
    bool known_clear(BytePos p) const {
      uint32_t i = p.value - base;
      return mode == Exact && (i >= size || !((bits[i >> 6] >> (i & 63)) & 1));
    }
    void taken(BytePos p) {
      if (mode != Exact) return;
      uint32_t i = p.value - base;
      if (i < size) bits[i >> 6] &= ~(uint64_t{1} << (i & 63));
    }
  };
  PositionFilter leading_filter_, trailing_filter_;
  // The positions of source comments when the emission began, ascending, and
  // the first of them not yet flushed.
  std::vector<uint32_t> keys_;
  size_t next_key_ = 0;
  // keys_[next_key_], kGeneratedPos past the last; 0 for other stores, whose
  // positions are all asked.
  uint32_t next_pos_ = 0;
  // The range of the keys skipped so far (empty at first, never holding 0):
  // their comments stay in the store for their nodes, and below next_pos_
  // they are the only ones left.
  uint32_t skipped_lo_ = 0;
  uint32_t skipped_size_ = 0;
  bool in_skipped_range(BytePos p) const { return p.value - skipped_lo_ < skipped_size_; }
  void set_next_key(size_t i) {
    next_key_ = i;
    next_pos_ = i < keys_.size() ? keys_[i] : kGeneratedPos;
  }
  void leading_slow(BytePos at);
  void trailing_slow(BytePos pos, bool prefix_space);
  void skip_slow(uint32_t prev_hi, uint32_t next_lo);
  void flush_slow(uint32_t end);
  void flush_leading_slow(uint32_t end);
  void build_comment_filters();
  void emit_leading_comments_at(BytePos at);
  void emit_trailing_comments_at(BytePos pos, bool prefix_space);
  // Positions known to hold no leading (no trailing) comments, for the
  // filters that are not exact. Many nested nodes share a start or an end,
  // which makes these small direct-mapped tables answer most lookups.
  static constexpr uint32_t kNoCommentSlots = 256;
  uint32_t no_leading_[kNoCommentSlots] = {};
  uint32_t no_trailing_[kNoCommentSlots] = {};

 public:
  bool may_have_leading(BytePos pos) {
    if (!leading_filter_.maybe(pos)) return false;
    if (leading_filter_.mode == PositionFilter::Exact) return true;
    uint32_t& slot = no_leading_[pos.value % kNoCommentSlots];
    if (slot == pos.value) return false;
    if (comments->has_leading_comments(pos)) return true;
    slot = pos.value;
    return false;
  }
  bool may_have_trailing(BytePos pos) {
    if (!trailing_filter_.maybe(pos)) return false;
    if (trailing_filter_.mode == PositionFilter::Exact) return true;
    uint32_t& slot = no_trailing_[pos.value % kNoCommentSlots];
    if (slot == pos.value) return false;
    if (comments->has_trailing_comments(pos)) return true;
    slot = pos.value;
    return false;
  }

 private:
  // Names print as they are (no escapes, no entries): the test that opens
  // their fast path.
  bool plain_idents_ = false;
  // Names print as they are, each with the entry of its start: the test
  // that opens their fast path with a map.
  bool tracked_idents_ = false;
  // Whether the writer takes source positions (a map is made, or another
  // writer sees them).
  bool marks_ = false;
  std::string scratch_;
  std::string scratch2_;
  // A string literal's quoted text.
  std::string quoted_;
  const Ident* paren_ident_ = nullptr;
  // For source_view: the source map as this system's own, found at the
  // first ask, and the file of the last span.
  mutable const SourceMap* text_map_ = nullptr;
  mutable bool text_map_checked_ = false;
  mutable SourceFilePtr text_file_;
};

template <class Items, class EmitItem, class ItemEnd>
inline void Emitter::emit_list(Span parent, const Items* items, uint32_t format,
                               EmitItem&& emit_item, ItemEnd&& item_end) {
  uint32_t seps = format & (lf::BarSeparated | lf::AmpersandSeparated | lf::CommaSeparated);
  if (seps & (seps - 1)) internal_error("internal error: entered unreachable code");
  if (!items && (format & lf::SkipIfAbsent)) return;
  bool empty = !items || items->empty();
  if (empty) {
    if (format & lf::SkipIfEmpty) return;
    if (format & lf::BreakLines) {
      line();
      // Comments alone inside the brackets go on the items' level.
      if ((format & lf::IndentItems) && !cfg.minify && next_key_ < keys_.size() &&
          keys_[next_key_] < parent.hi.value) {
        wr.increase_indent();
        flush_inside(parent);
        wr.decrease_indent();
      }
    } else if ((format & lf::SpaceInsideBrackets) && !(format & lf::NoSpaceWhenEmpty))
      soft_space();
    return;
  }
  bool breaks = format & (lf::BreakLines | lf::BreakLinesNonEmpty);
  bool comment_flag = !(format & lf::NoItemComments);
  if (breaks) {
    line();
    comment_flag = false;
  } else if (format & lf::SpaceInsideBrackets) {
    soft_space();
  }
  bool indent = (format & lf::IndentItems) && !cfg.minify;
  if (indent) wr.increase_indent();
  bool first = true;
  for (const auto& item : *items) {
    if (!first) {
      if (format & lf::BarSeparated) {
        soft_space();
        punct("|");
      } else if (format & lf::AmpersandSeparated) {
        soft_space();
        punct("&");
      } else if (format & lf::CommaSeparated) {
        punct(",");
      }
      if (breaks) {
        line();
        comment_flag = false;
      } else if (format & lf::SpaceBetweenItems) {
        soft_space();
      }
    }
    first = false;
    emit_item(item);
    if (comment_flag) {
      if (comments) emit_trailing_comments(item_end(item), false);
    } else if (!(format & lf::NoItemComments)) {
      comment_flag = true;
    }
  }
  bool want_comma = (format & lf::AlwaysTrailingComma) ||
                    ((format & lf::TrailingCommaFromSource) && trailing_comma_from_source(parent));
  if (want_comma && (format & lf::CommaSeparated) &&
      !((format & lf::NoTrailingCommaWhenMinified) && cfg.minify)) {
    punct(",");
    soft_space();
  }
  if (indent) {
    // Comments after the last item go on lines of their own.
    if (breaks && next_pos_ < parent.hi.value && !cfg.minify) {
      line();
      flush_inside(parent);
    }
    wr.decrease_indent();
  }
  if (((format & lf::BreakLines) && !(format & lf::NoClosingLineBreak)) ||
      ((format & lf::BreakLinesNonEmpty) && !(format & lf::BreakLines)))
    line();
  else if (format & lf::SpaceInsideBrackets)
    // After a line comment the closing bracket starts its line.
    space_unless_line_start();
}

}  // namespace quarn::codegen
