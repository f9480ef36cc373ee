/*
 * Supplies the statements of helpers that are written straight into a file. A helper's text is
 * parsed on first use and the result stays in a cache shared by the whole process. For each file
 * `build_inline_helpers` clones the cached statements of the used helpers and runs a
 * `HelperMarker` over each copy. The marker gives parameters and local variables fresh contexts,
 * which keep them apart from the user's names, while references between helpers stay in the common
 * helper context. The cached trees must not be changed in place.
 */
#include "quarn/ecma/transforms/base/helpers/inline_helpers.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/lasting_atoms.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::helpers {
namespace {

// The source map of a parse ends with `parse_helper_source`, so positions into it would mean
// nothing in the file that receives the statements.
class SpanResetter final : public ast::VisitMut {
 public:
  void visit_mut_span(Span& n) override { n = Span(); }
};

}  // namespace

ast::Vec<ast::Stmt> parse_helper_source(std::string_view text) {
  SourceMap cm{PathPrefixMap{}};
  SourceFilePtr file = cm.new_source_file(
      std::make_shared<const FileName>(FileName::custom("$name")), std::string(text));
  std::vector<ecma::ParseError> recovered;
  auto parsed = ecma::parse_file_as_script(*file, Syntax::make_es(EsSyntax{}), EsVersion::Es5,
                                           nullptr, recovered);
  if (!parsed.is_ok())
    internal_error("Error occurred while parsing error: " + std::move(parsed).error().debug());
  ast::Script script = std::move(parsed).value();
  SpanResetter resetter;
  resetter.visit_mut_stmts(script.body);
  return std::move(script.body);
}

// The state leaves `kEmpty` once, under the shared lock, and is stored after the data it
// announces. A thread that loads `kReady` with acquire therefore sees complete statements without
// taking the lock. Ready and failed are both final.
struct HelperStatementCache::Cell {
  enum State : uint8_t { kEmpty, kReady, kFailed };
  std::atomic<uint8_t> state{kEmpty};
  std::string_view text;
  ast::Vec<ast::Stmt> stmts;
  std::string error;
};

// One arena for every helper: an arena takes memory in 2 MiB chunks, and a
// hundred helpers of a few hundred bytes each must not hold a chunk apiece.
// It is not thread-safe, so parses take turns.
struct HelperStatementCache::Shared {
  std::mutex lock;
  ast::Arena arena;
};

// The cells hold views and copy no text, so the characters must outlive the cache.
HelperStatementCache::HelperStatementCache(std::span<const std::string_view> texts)
    : cells_(new Cell[texts.size()]), shared_(new Shared), size_(texts.size()) {
  for (std::size_t i = 0; i < texts.size(); ++i) cells_[i].text = texts[i];
}

HelperStatementCache::~HelperStatementCache() = default;

const ast::Vec<ast::Stmt>& HelperStatementCache::get(std::size_t index) {
  QUARN_ASSERT(index < size_);
  Cell& cell = cells_[index];
  uint8_t state = cell.state.load(std::memory_order_acquire);
  if (state == Cell::kReady) return cell.stmts;
  // The first thread parses under the lock; the others wait on it.
  std::lock_guard<std::mutex> guard(shared_->lock);
  // Another thread may have finished this cell while this one waited. Relaxed order is enough, as
  // the lock already makes that thread's writes visible.
  state = cell.state.load(std::memory_order_relaxed);
  if (state == Cell::kEmpty) {
    try {
      // Kept for the process, so its names are the process's.
      LastingAtoms lasting;
      ast::ArenaScope scope(shared_->arena);
      cell.stmts = parse_helper_source(cell.text);
      cell.state.store(Cell::kReady, std::memory_order_release);
    } catch (const InternalError& e) {
      // Only an `InternalError` is remembered, and later calls raise it again without parsing. Any
      // other exception leaves the cell empty, so the next call tries once more.
      cell.error = e.message();
      cell.state.store(Cell::kFailed, std::memory_order_release);
      throw;
    }
    return cell.stmts;
  }
  if (state == Cell::kFailed) internal_error(cell.error);
  return cell.stmts;
}

// Counts the cells that have left `kEmpty`, so failed parses are included.
std::size_t HelperStatementCache::parse_count() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < size_; ++i)
    if (cells_[i].state.load(std::memory_order_acquire) != Cell::kEmpty) ++n;
  return n;
}

HelperStatementCache& process_helper_cache() {
  // Never destroyed: worker threads may still read it while the process exits.
  static HelperStatementCache* cache = [] {
    static std::array<std::string_view, kHelperCount> texts;
    for (std::size_t i = 0; i < kHelperCount; ++i) texts[i] = detail::kHelperTable[i].source;
    return new HelperStatementCache(texts);
  }();
  return *cache;
}

const ast::Vec<ast::Stmt>& helper_statements(HelperId id) {
  return process_helper_cache().get(static_cast<std::size_t>(id));
}

void HelperMarker::visit_mut_ident(ast::Ident& n) {
  // A name not recorded in `decls_` takes the helper context, which is how a call to another
  // helper matches that helper's declaration.
  auto it = decls_.find(n.sym);
  n.ctxt = it != decls_.end() ? it->second : base_;
}

void HelperMarker::mark_function(ast::Function& f) {
  for (ast::Param& param : f.params) {
    if (const ast::BindingIdent* b = param.pat.get_ident()) decls_[b->id.sym] = decl_ctxt_;
    visit_mut_decorators(param.decorators);
    visit_mut_pat(param.pat);
  }
  visit_mut_decorators(f.decorators);
  if (f.body) visit_mut_stmts(f.body->stmts);
}

// In a top-level `function f(a) { var b; }`, `f` takes `base_` while `a` and `b` share a fresh
// mark. Restoring `decls_` afterwards keeps the function's names from reaching the code that
// follows it.
void HelperMarker::visit_mut_fn_decl(ast::FnDecl& n) {
  SyntaxContext saved_ctxt = decl_ctxt_;
  decl_ctxt_ = SyntaxContext::empty().apply_mark(Mark::make());
  auto saved_decls = decls_;
  visit_mut_ident(n.ident);
  ++function_depth_;
  mark_function(*n.function);
  --function_depth_;
  decls_ = std::move(saved_decls);
  decl_ctxt_ = saved_ctxt;
}

void HelperMarker::visit_mut_fn_expr(ast::FnExpr& n) {
  SyntaxContext saved_ctxt = decl_ctxt_;
  decl_ctxt_ = SyntaxContext::empty().apply_mark(Mark::make());
  auto saved_decls = decls_;
  if (n.ident) visit_mut_ident(*n.ident);
  ++function_depth_;
  mark_function(*n.function);
  --function_depth_;
  decls_ = std::move(saved_decls);
  decl_ctxt_ = saved_ctxt;
}

void HelperMarker::visit_mut_param(ast::Param& n) {
  if (const ast::BindingIdent* b = n.pat.get_ident()) decls_[b->id.sym] = decl_ctxt_;
  visit_mut_decorators(n.decorators);
  visit_mut_pat(n.pat);
}

void HelperMarker::visit_mut_var_declarator(ast::VarDeclarator& n) {
  ast::BindingIdent* b = n.name.get_ident();
  if (b == nullptr) {
    ast::visit_mut_children_with(n, *this);
    return;
  }
  Atom sym = b->id.sym;
  if (sym == "id" || sym == "resource") {
    b->id.ctxt = base_;
    decls_[sym] = base_;
    return;
  }
  // The name is not recorded, so it takes `base_` unless an earlier entry already holds it.
  if (sym.str().starts_with("__")) {
    ast::visit_mut_children_with(n, *this);
    return;
  }
  // A variable of the text's top level is a companion of the helper's
  // functions, each marked on its own: it shares their helper context.
  decls_[sym] = function_depth_ == 0 ? base_ : decl_ctxt_;
  // The walk comes after the recording, so that the binding itself and any use in its initializer
  // get the same context.
  ast::visit_mut_children_with(n, *this);
}

void build_inline_helpers(ast::Vec<ast::Stmt>& out) {
  const Helpers& helpers = HELPERS.get();
  Helpers::Reader reader = helpers.read();
  SyntaxContext base = helpers.context();
  ast::Arena& arena = ast::current_arena();
  for (std::size_t i = 0; i < kHelperCount; ++i) {
    if (!reader.used()[i]) continue;
    for (const ast::Stmt& stmt : helper_statements(static_cast<HelperId>(i))) {
      // The cached tree is shared between files and threads, so the marker works on a copy in the
      // caller's arena.
      ast::Stmt copy = ast::clone(stmt, arena);
      // Each statement gets its own marker, so names recorded in one do not carry over to the
      // next.
      HelperMarker marker(base, SyntaxContext::empty().apply_mark(Mark::make()));
      marker.visit_mut_stmt(copy);
      out.push_back_in(arena, std::move(copy));
    }
  }
}

}  // namespace quarn::helpers
