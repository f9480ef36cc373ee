// The annotation marker.
#include "quarn/ecma/minifier/annotations.h"

#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

// Only the span with both ends 0: generated nodes that carry comments have
// reserved positions, and their annotations count.
bool no_span(Span s) {
  // A span with a zero start but a nonzero end still counts as a real span, so both ends are
  // tested.
  return s.lo.value == 0 && s.hi.value == 0;
}

// Gathers the ids of annotated functions in a full walk of its own, before anything is marked, so
// a call that stands above the declaration it uses is recognised too.
class NoSideEffectsCollector final : public ast::Visit {
 public:
  explicit NoSideEffectsCollector(const Comments* c) : comments_(c) {}
  absl::flat_hash_set<ast::Id> found;

  void visit_fn_decl(const ast::FnDecl& n) override {
    ast::Visit::visit_fn_decl(n);
    if (flag_at(n.function->span)) found.insert(ast::to_id(n.ident));
  }
  void visit_fn_expr(const ast::FnExpr& n) override {
    ast::Visit::visit_fn_expr(n);
    // A function expression without a name has no id to record here; when it initialises a
    // variable, visit_var_decl records the variable instead.
    if (n.ident && flag_at(n.function->span)) found.insert(ast::to_id(*n.ident));
  }
  void visit_var_decl(const ast::VarDecl& n) override {
    ast::Visit::visit_var_decl(n);
    for (const ast::VarDeclarator& d : n.decls) {
      if (!d.name.is_ident() || !d.init) continue;
      // The annotation may lead the whole declaration, one declarator or the initialiser. Ahead of
      // the declaration it covers each named declarator with a value: in `const a = f, b = g` both
      // `a` and `b` are recorded.
      if (flag_at(n.span) || flag_at(d.span) || flag_at(ast::span_of(**d.init)))
        found.insert(ast::to_id(d.name.as_ident().id));
    }
  }

 private:
  bool flag_at(Span s) const {
    return comments_ != nullptr && !no_span(s) && comments_->has_flag(s.lo, "NO_SIDE_EFFECTS");
  }
  const Comments* comments_;
};

// Turns annotations and the `pure_funcs` option into marks on the syntax context of calls, `new`s,
// tagged templates and variable declarations. Each visit walks the children first, then marks the
// node itself.
class Marker final : public ast::VisitMut {
 public:
  Marker(const CompressOptions& o, const Comments* c, const usage_analyzer::Marks& m,
         absl::flat_hash_set<ast::Id> no_side_effects)
      : options_(o), comments_(c), marks_(m), no_side_effects_(std::move(no_side_effects)) {}

  void visit_mut_call_expr(ast::CallExpr& n) override {
    ast::VisitMut::visit_mut_call_expr(n);
    const ast::Expr* callee = n.callee.is_expr() ? &*n.callee.as_expr() : nullptr;
    // This test is separate from the purity chain below, so one call can receive both the noinline
    // and the pure mark.
    if (flag_at(n.span, "NOINLINE") || (callee && flag_at(ast::span_of(*callee), "NOINLINE")))
      n.ctxt = n.ctxt.apply_mark(marks_.noinline);
    if (callee && callee_is_pure(*callee)) {
      // A call without a span gets no mark through this branch, even when its callee counts as
      // pure.
      if (!no_span(n.span)) n.ctxt = n.ctxt.apply_mark(marks_.pure);
    } else if (flag_at(n.span, "PURE")) {
      n.ctxt = n.ctxt.apply_mark(marks_.pure);
    } else if (callee && in_pure_funcs(*callee)) {
      // Identifier callees listed in `pure_funcs` were already matched inside callee_is_pure, so
      // this branch serves other callee shapes, such as `a.b()`. It asks for no span.
      n.ctxt = n.ctxt.apply_mark(marks_.pure);
    }
  }

  void visit_mut_new_expr(ast::NewExpr& n) override {
    ast::VisitMut::visit_mut_new_expr(n);
    if (flag_at(n.span, "PURE")) n.ctxt = n.ctxt.apply_mark(marks_.pure);
  }

  void visit_mut_tagged_tpl(ast::TaggedTpl& n) override {
    ast::VisitMut::visit_mut_tagged_tpl(n);
    // The tag is judged by the same rules as a call's callee, so a tag that names a collected
    // function or an identifier in `pure_funcs` makes the template pure without a comment of its
    // own.
    if (!no_span(n.span) && (flag_at(n.span, "PURE") || callee_is_pure(*n.tag)))
      n.ctxt = n.ctxt.apply_mark(marks_.pure);
  }

  void visit_mut_var_decl(ast::VarDecl& n) override {
    ast::VisitMut::visit_mut_var_decl(n);
    // has_const_annotation takes a bare position and can't tell a missing span, so that test is
    // made here. The mark goes on the whole declaration, not on a single declarator.
    if (!no_span(n.span) && has_const_annotation(comments_, n.span.lo))
      n.ctxt = n.ctxt.apply_mark(marks_.const_annotation);
  }

 private:
  bool flag_at(Span s, std::string_view word) const {
    return comments_ != nullptr && !no_span(s) && comments_->has_flag(s.lo, word);
  }
  bool in_pure_funcs(const ast::Expr& e) const {
    if (options_.pure_funcs.empty()) return false;
    // The flag is set around this lambda alone, so syntax contexts are left out of the comparison
    // with the option's expressions and comparisons elsewhere keep their usual meaning.
    return IGNORE_CTXT_EQ_FLAG.set(kIgnoreCtxtEq, [&] {
      for (const auto& f : options_.pure_funcs)
        if (ast::eq_ignore_span(*f, e)) return true;
      return false;
    });
  }
  bool callee_is_pure(const ast::Expr& callee) const {
    if (callee.is_seq() && flag_at(callee.as_seq().span, "PURE")) return true;
    if (callee.is_ident() && no_side_effects_.contains(ast::to_id(callee.as_ident()))) return true;
    if (callee.is_ident() && in_pure_funcs(callee)) return true;
    return flag_at(ast::span_of(callee), "PURE");
  }

  // Options, comments and marks are borrowed and must outlive the walk; the set of ids is owned.
  const CompressOptions& options_;
  const Comments* comments_;
  const usage_analyzer::Marks& marks_;
  absl::flat_hash_set<ast::Id> no_side_effects_;
};

}  // namespace

bool has_const_annotation(const Comments* comments, BytePos pos) {
  if (comments == nullptr) return false;
  auto leading = comments->get_leading_comments(pos);
  if (!leading) return false;
  for (const Comment& c : *leading) {
    if (c.kind != CommentKind::Block) continue;
    std::string_view t = c.text.str();
    if (!t.starts_with('*')) continue;
    t.remove_prefix(1);
    while (!t.empty() &&
           (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
      t.remove_prefix(1);
    if (t.starts_with("@const")) return true;
  }
  return false;
}

void mark_annotations(ast::Program& program, const CompressOptions& options,
                      const Comments* comments, const usage_analyzer::Marks& marks) {
  NoSideEffectsCollector collector(comments);
  // The collector has to finish before its set is moved into the marker, which looks up each
  // identifier callee there.
  collector.visit_program(program);
  Marker(options, comments, marks, std::move(collector.found)).visit_mut_program(program);
}

// Keeps the directive prologue at the head of the list: a statement put ahead of "use strict"
// would turn that directive into a plain string expression. For `"use strict"; a();` the insertion
// index is 1; for an empty list or one without directives it is 0.
void insert_stmt_after_directives(ast::Vec<ast::Stmt>& stmts, ast::Stmt stmt) {
  uint32_t at = 0;
  while (at < stmts.size() && stmts[at].is_expr()) {
    const ast::Expr& e = *stmts[at].as_expr().expr;
    if (!e.is_lit() || !e.as_lit().is_str()) break;
    ++at;
  }
  stmts.insert(at, std::move(stmt));
}

namespace {

// Where the calls, `new`s and tagged templates of a program start, and
// where the declarations a no-side-effects annotation may lead start.
class AnnotationTargets final : public ast::Visit {
 public:
  // Several nodes can share one start, as both calls in `a()()` do, so the sets hold positions
  // rather than nodes.
  absl::flat_hash_set<BytePos, BytePosHash> calls;
  absl::flat_hash_set<BytePos, BytePosHash> decls;

  void visit_call_expr(const ast::CallExpr& n) override {
    calls.insert(n.span.lo);
    ast::Visit::visit_call_expr(n);
  }
  void visit_new_expr(const ast::NewExpr& n) override {
    calls.insert(n.span.lo);
    ast::Visit::visit_new_expr(n);
  }
  void visit_tagged_tpl(const ast::TaggedTpl& n) override {
    calls.insert(n.span.lo);
    ast::Visit::visit_tagged_tpl(n);
  }
  void visit_function(const ast::Function& n) override {
    decls.insert(n.span.lo);
    ast::Visit::visit_function(n);
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    decls.insert(n.span.lo);
    ast::Visit::visit_arrow_expr(n);
  }
  void visit_var_decl(const ast::VarDecl& n) override {
    decls.insert(n.span.lo);
    // A declarator starts after the keyword, so its position is added as well, for a comment
    // placed just before the name.
    for (const ast::VarDeclarator& d : n.decls) decls.insert(d.span.lo);
    ast::Visit::visit_var_decl(n);
  }
  void visit_export_decl(const ast::ExportDecl& n) override {
    // The `export` keyword starts before the declaration it wraps, so a comment ahead of it has a
    // position that the inner node doesn't supply.
    decls.insert(n.span.lo);
    ast::Visit::visit_export_decl(n);
  }
  void visit_export_default_decl(const ast::ExportDefaultDecl& n) override {
    decls.insert(n.span.lo);
    ast::Visit::visit_export_default_decl(n);
  }
};

// The printer puts a comment before the first node it reaches at or past the
// comment's position (or before the close of the first node that ends past
// it). A pass that moves code can bring another node there first, and the
// annotation would then lead code it was never about: "/* @__PURE__ */" before
// a call with side effects lets the next tool drop it. This walk follows the
// printing order and finds, for each annotated position, the node that takes
// the comment; only a node that starts exactly there keeps it.
class AnnotationSweep final : public ast::Visit {
 public:
  // Positions at or above this one belong to generated nodes, which the
  // printer serves by their own positions, not in order.
  static constexpr uint32_t kGenerated = 0xFFFEFFFFu;

  // The keys must be in ascending order, because the walk passes over them with one cursor that
  // never goes back.
  explicit AnnotationSweep(std::vector<uint32_t> keys) : keys_(std::move(keys)) {}
  absl::flat_hash_set<uint32_t> reached_exactly;

  void visit_expr(const ast::Expr& n) override {
    around(ast::span_of(n), [&] { ast::Visit::visit_expr(n); });
  }
  void visit_stmt(const ast::Stmt& n) override {
    around(ast::span_of(n), [&] { ast::Visit::visit_stmt(n); });
  }
  void visit_pat(const ast::Pat& n) override {
    around(ast::span_of(n), [&] { ast::Visit::visit_pat(n); });
  }
  void visit_ident(const ast::Ident& n) override {
    around(n.span, [&] { ast::Visit::visit_ident(n); });
  }
  void visit_var_declarator(const ast::VarDeclarator& n) override {
    around(n.span, [&] { ast::Visit::visit_var_declarator(n); });
  }
  void visit_function(const ast::Function& n) override {
    around(n.span, [&] { ast::Visit::visit_function(n); });
  }
  void visit_module(const ast::Module& n) override {
    // Seeds the first list of the program, so that annotations in a gap ahead of its first item
    // are handled like those between items.
    list_start_ = n.span.lo;
    ast::Visit::visit_module(n);
  }
  void visit_script(const ast::Script& n) override {
    list_start_ = n.span.lo;
    ast::Visit::visit_script(n);
  }
  void visit_module_items(const ast::Vec<ast::ModuleItem>& n) override { list(n); }
  void visit_stmts(const ast::Vec<ast::Stmt>& n) override { list(n); }
  void visit_class_members(const ast::Vec<ast::ClassMember>& n) override { list(n); }

 private:
  template <class F>
  void around(Span s, F&& walk) {
    // Nodes without a position and generated ones leave the cursor alone; their positions say
    // nothing about the order of the source.
    bool placed = s.lo.value != 0 && s.lo.value < kGenerated;
    if (placed) {
      // With keys 10 and 20, a node starting at 20 uses up both but records only 20, since the
      // comment at 10 would be printed before a node it wasn't written for. The outermost node at
      // a position takes the key; inner nodes with the same start find it already recorded.
      while (next_ < keys_.size() && keys_[next_] <= s.lo.value) {
        if (keys_[next_] == s.lo.value) reached_exactly.insert(keys_[next_]);
        ++next_;
      }
    }
    walk();
    // Keys inside the node that no child reached are used up at its close, so a later node can't
    // claim them. A key equal to the end stays for a node that starts right there.
    if (placed && s.hi.value < kGenerated)
      while (next_ < keys_.size() && keys_[next_] < s.hi.value) ++next_;
  }

  // Between two items of a list the printer sets aside the comments of
  // removed items; each is printed only at a node that starts exactly there.
  template <class T>
  void list(const ast::Vec<T>& items) {
    BytePos prev = list_start_;
    // The seed is used once. Clearing it before the items are walked keeps nested lists from
    // taking the program's start as their own.
    list_start_ = BytePos{0};
    for (const T& item : items) {
      Span s = ast::span_of(item);
      if (prev.value != 0 && s.lo.value < kGenerated) {
        while (next_ < keys_.size() && keys_[next_] <= prev.value) ++next_;
        // If the previous item ends at 40 and the next starts at 60, a key at 50 is recorded here,
        // while 60 is left for the item's own visit. Recording 50 doesn't by itself save the
        // comment: drop_stray_annotations still asks for a fitting node at that position.
        while (next_ < keys_.size() && keys_[next_] < s.lo.value)
          reached_exactly.insert(keys_[next_++]);
      }
      ast::visit_with(item, *this);
      prev = s.hi;
    }
  }

  BytePos list_start_{0};
  std::vector<uint32_t> keys_;
  size_t next_ = 0;
};

bool is_annotation(const Comment& c) {
  return comment_has_flag(c, "PURE") || comment_has_flag(c, "NO_SIDE_EFFECTS");
}

bool is_flag_comment(const Comment& c) {
  return is_annotation(c) || comment_has_flag(c, "NOINLINE");
}

// The offset of the first byte from `i` on that is neither white space nor in
// a comment; none at the end of the text or at a byte that may be Unicode
// white space (the annotation then stays where it is).
std::optional<std::size_t> next_token_offset(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 2;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      std::size_t end = text.find_first_of("\n\r", i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      // The line break itself is left for the white space branch on the next round.
      i = end;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      return std::nullopt;
    } else {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

// Moves flag comments from the trailing table to the leading table, under the position of the next
// token. That position comes from the source text, not from the tree. A comment whose file or next
// token can't be found stays where it was.
void file_annotations_forward(SingleThreadedComments& comments, const SourceMap& cm) {
  auto [leading, trailing] = comments.borrow_all_mut();
  std::vector<std::pair<BytePos, Comment>> moved;
  for (auto& [pos, list] : *trailing) {
    std::erase_if(list, [&](const Comment& c) {
      if (!is_flag_comment(c)) return false;
      auto file = cm.find_source_file(c.span.hi);
      if (!file) return false;
      const SourceFile& f = *file.value();
      // Without this range check the subtraction below could wrap around, or the scan could start
      // past the end of the text.
      if (c.span.hi < f.start_pos() || c.span.hi > f.end_pos()) return false;
      std::optional<std::size_t> at =
          next_token_offset(f.text(), c.span.hi.value - f.start_pos().value);
      if (!at) return false;
      // Offsets in the text are turned back into global positions: in a file starting at 1, a
      // comment ending at 20 is scanned from offset 19, and a token found at offset 20 is filed
      // under 21.
      moved.emplace_back(BytePos{static_cast<uint32_t>(f.start_pos().value + *at)}, c);
      return true;
    });
  }
  if (moved.empty()) return;
  absl::erase_if(*trailing, [](const auto& entry) { return entry.second.empty(); });
  // Before the comments the token already leads with, in the order written.
  std::stable_sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) {
    // Sorting by target position first also brings comments for the same token together, which the
    // grouping loop below depends on.
    return a.first.value != b.first.value ? a.first.value < b.first.value
                                          : a.second.span.lo.value < b.second.span.lo.value;
  });
  // Handles one target position per round. With targets 30, 30 and 45 the first round takes two
  // comments and the second takes one.
  for (std::size_t i = 0; i < moved.size();) {
    std::size_t j = i;
    CommentList list;
    while (j < moved.size() && moved[j].first == moved[i].first) list.push_back(moved[j++].second);
    CommentList& at = (*leading)[moved[i].first];
    list.insert(list.end(), at.begin(), at.end());
    at = std::move(list);
    i = j;
  }
}

// Removes flag comments that would no longer lead a node of the right kind. The result depends on
// the tree's present order, so a pass that moves code afterwards would make it stale.
void drop_stray_annotations(const ast::Program& program, SingleThreadedComments& comments) {
  AnnotationTargets targets;
  targets.visit_program(program);
  std::vector<uint32_t> keys;
  {
    // The inner block ends this borrow before the tables are borrowed again for the removal.
    auto [leading, trailing] = comments.borrow_all_mut();
    for (const auto& [pos, list] : *leading)
      if (pos.value != 0 && pos.value < AnnotationSweep::kGenerated &&
          std::any_of(list.begin(), list.end(), is_flag_comment))
        keys.push_back(pos.value);
  }
  // The map yields its entries in no useful order, and the sweep needs ascending keys.
  std::sort(keys.begin(), keys.end());
  AnnotationSweep sweep(std::move(keys));
  sweep.visit_program(program);
  auto [leading, trailing] = comments.borrow_all_mut();
  for (auto& [pos, list] : *leading) {
    // Generated positions skip the sweep's verdict but must still match a target below. Position 0
    // is never handed to the sweep, so flag comments filed there are dropped.
    bool in_order =
        pos.value >= AnnotationSweep::kGenerated || sweep.reached_exactly.contains(pos.value);
    bool call = in_order && targets.calls.contains(pos);
    bool decl = in_order && targets.decls.contains(pos);
    // A comment goes as a whole. One that carries both PURE and NO_SIDE_EFFECTS stays only if a
    // call and a declaration both start at its position, and comments without a flag are kept.
    std::erase_if(list, [&](const Comment& c) {
      return ((comment_has_flag(c, "PURE") || comment_has_flag(c, "NOINLINE")) && !call) ||
             (comment_has_flag(c, "NO_SIDE_EFFECTS") && !decl);
    });
  }
  absl::erase_if(*leading, [](const auto& entry) { return entry.second.empty(); });
}

}  // namespace quarn::minifier
