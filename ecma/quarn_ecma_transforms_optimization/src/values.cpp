/*
 * Parses expression text, or wraps a string as a literal, into one process-wide store and hands
 * out pointers to the results. Both makers lock the store first and then enter its arena, so the
 * nodes they build do not belong to the calling compilation. A compilation gets a tree of its own
 * through copy_shared, which clones a stored value and replaces its atoms without taking the lock.
 */
#include "quarn/ecma/transforms/optimization/values.h"

#include <deque>
#include <mutex>

#include "quarn/common/lasting_atoms.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/parser/error_diagnostic.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::optimization {

namespace {

// One arena for every value: parses take turns.
struct ValueStore {
  std::mutex lock;
  ast::Arena arena;
  // A deque, because push_back leaves references to earlier elements valid; the returned pointers
  // point into it.
  std::deque<SharedExpr> values;
};

ValueStore& store() {
  static ValueStore* s = new ValueStore;  // never destroyed: compilations may run at exit
  return *s;
}

class SpanReset final : public ast::VisitMut {
 public:
  void visit_mut_span(Span& n) override { n = Span(); }
};

// Names copied out of the store become the compilation's, so identity
// comparisons with its own names hold.
class Reintern final : public ast::VisitMut {
 public:
  void visit_mut_atom(Atom& n) override { n = Atom(n.str()); }
};

}  // namespace

const SharedExpr* parse_shared_expr(SourceMap& cm, Handler* handler, std::string_view text,
                                    FileName file_name) {
  SourceFilePtr file =
      cm.new_source_file(std::make_shared<const FileName>(std::move(file_name)), std::string(text));
  ValueStore& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  LastingAtoms lasting;
  ast::ArenaScope scope(s.arena);
  std::vector<ecma::ParseError> recovered;
  auto parsed = ecma::parse_file_as_expr(*file, Syntax{}, EsVersion::EsNext, nullptr, recovered);
  // Recovered errors are reported, but do not by themselves make the result null.
  if (handler)
    for (ecma::ParseError& e : recovered)
      ecma::error_into_diagnostic(std::move(e), *handler).emit();
  if (!parsed) {
    if (handler) ecma::error_into_diagnostic(std::move(parsed).error(), *handler).emit();
    return nullptr;
  }
  ast::Box<ast::Expr> e = std::move(parsed).value();
  // The whole text must be the one expression.
  uint32_t end = ast::span_of(*e).hi.value - file->start_pos().value;
  // Span positions count from the file's start_pos, so `end` is an offset into `text`. If the
  // expression in `1 ;` ends at offset 1, the blank passes and the semicolon is refused.
  for (std::size_t i = end; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') {
      if (handler) handler->err("unexpected text after the expression");
      return nullptr;
    }
  // Spans are cleared only now, since the end check above reads them.
  SpanReset reset;
  reset.visit_mut_expr(*e);
  s.values.push_back(SharedExpr{std::move(*e)});
  return &s.values.back();
}

const SharedExpr* shared_str(std::string_view text) {
  ValueStore& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  LastingAtoms lasting;
  ast::ArenaScope scope(s.arena);
  s.values.push_back(SharedExpr{ast::build::expr_lit(ast::build::lit_str(Atom(text)))});
  return &s.values.back();
}

ast::Box<ast::Expr> copy_shared(const SharedExpr& value) {
  ast::Expr copy = ast::clone(value.expr);
  Reintern reintern;
  reintern.visit_mut_expr(copy);
  return ast::Box<ast::Expr>(std::move(copy));
}

}  // namespace quarn::transforms::optimization
