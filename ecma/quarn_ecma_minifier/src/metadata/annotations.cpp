// The annotation marker.
#include "quarn/ecma/minifier/annotations.h"

#include <absl/container/flat_hash_set.h>

#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

// Only the span with both ends 0: generated nodes that carry comments have
// reserved positions, and their annotations count.
bool no_span(Span s) {
  return s.lo.value == 0 && s.hi.value == 0;
}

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
    if (n.ident && flag_at(n.function->span)) found.insert(ast::to_id(*n.ident));
  }
  void visit_var_decl(const ast::VarDecl& n) override {
    ast::Visit::visit_var_decl(n);
    for (const ast::VarDeclarator& d : n.decls) {
      if (!d.name.is_ident() || !d.init) continue;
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

class Marker final : public ast::VisitMut {
 public:
  Marker(const CompressOptions& o, const Comments* c, const usage_analyzer::Marks& m,
         absl::flat_hash_set<ast::Id> no_side_effects)
      : options_(o), comments_(c), marks_(m), no_side_effects_(std::move(no_side_effects)) {}

  void visit_mut_call_expr(ast::CallExpr& n) override {
    ast::VisitMut::visit_mut_call_expr(n);
    const ast::Expr* callee = n.callee.is_expr() ? &*n.callee.as_expr() : nullptr;
    if (flag_at(n.span, "NOINLINE") || (callee && flag_at(ast::span_of(*callee), "NOINLINE")))
      n.ctxt = n.ctxt.apply_mark(marks_.noinline);
    if (callee && callee_is_pure(*callee)) {
      if (!no_span(n.span)) n.ctxt = n.ctxt.apply_mark(marks_.pure);
    } else if (flag_at(n.span, "PURE")) {
      n.ctxt = n.ctxt.apply_mark(marks_.pure);
    } else if (callee && in_pure_funcs(*callee)) {
      n.ctxt = n.ctxt.apply_mark(marks_.pure);
    }
  }

  void visit_mut_new_expr(ast::NewExpr& n) override {
    ast::VisitMut::visit_mut_new_expr(n);
    if (flag_at(n.span, "PURE")) n.ctxt = n.ctxt.apply_mark(marks_.pure);
  }

  void visit_mut_tagged_tpl(ast::TaggedTpl& n) override {
    ast::VisitMut::visit_mut_tagged_tpl(n);
    if (!no_span(n.span) && (flag_at(n.span, "PURE") || callee_is_pure(*n.tag)))
      n.ctxt = n.ctxt.apply_mark(marks_.pure);
  }

  void visit_mut_var_decl(ast::VarDecl& n) override {
    ast::VisitMut::visit_mut_var_decl(n);
    if (!no_span(n.span) && has_const_annotation(comments_, n.span.lo))
      n.ctxt = n.ctxt.apply_mark(marks_.const_annotation);
  }

 private:
  bool flag_at(Span s, std::string_view word) const {
    return comments_ != nullptr && !no_span(s) && comments_->has_flag(s.lo, word);
  }
  bool in_pure_funcs(const ast::Expr& e) const {
    if (options_.pure_funcs.empty()) return false;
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
  collector.visit_program(program);
  Marker(options, comments, marks, std::move(collector.found)).visit_mut_program(program);
}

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

// Where the calls, `new`s and tagged templates of a program start.
class CallStarts final : public ast::Visit {
 public:
  absl::flat_hash_set<BytePos, BytePosHash> at;

  void visit_call_expr(const ast::CallExpr& n) override {
    at.insert(n.span.lo);
    ast::Visit::visit_call_expr(n);
  }
  void visit_new_expr(const ast::NewExpr& n) override {
    at.insert(n.span.lo);
    ast::Visit::visit_new_expr(n);
  }
  void visit_tagged_tpl(const ast::TaggedTpl& n) override {
    at.insert(n.span.lo);
    ast::Visit::visit_tagged_tpl(n);
  }
};

}  // namespace

void drop_stray_annotations(const ast::Program& program, SingleThreadedComments& comments) {
  CallStarts starts;
  starts.visit_program(program);
  auto [leading, trailing] = comments.borrow_all_mut();
  for (auto& [pos, list] : *leading) {
    if (starts.at.contains(pos)) continue;
    std::erase_if(list, [](const Comment& c) { return comment_has_flag(c, "PURE"); });
  }
  absl::erase_if(*leading, [](const auto& entry) { return entry.second.empty(); });
}

}  // namespace quarn::minifier
