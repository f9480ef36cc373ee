#pragma once
// Loader functions that perform one import() become loader objects
// (`resolved`, `chunkName`, `isReady`, `importAsync`, `requireAsync`,
// `requireSync`, `resolve`), and the import's argument gets its
// webpackChunkName comment. Runs before the pass chain, which lowers the
// loader objects for the target.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::plugins {

// The chunk name of a module path: leading "." and "/" and a final ".js" go,
// runs of other characters than [a-zA-Z0-9_!§$()=\-^°] become "-", and one
// "-" goes from each end.
std::string module_to_chunk(std::string_view path);
// One part of a template path: disallowed runs become "-", and with the flag
// one leading "-" goes.
std::string replace_quasi(std::string_view text, bool strip_left_hyphen);

// Keys and values of a chunk-name comment, in insertion order.
using CommentValues = std::vector<std::pair<std::string, std::string>>;
// "key: \"value\", ..." with the values as JSON strings.
std::string chunk_comment_text(const CommentValues& values);

class LoadableComponentsVisitor final : public ast::VisitMut {
 public:
  explicit LoadableComponentsVisitor(SingleThreadedComments comments)
      : comments_(std::move(comments)) {}
  void visit_mut_expr(ast::Expr& n) override;
  void visit_mut_prop(ast::Prop& n) override;

 private:
  bool take_loadable_marker(BytePos pos);
  // Empty when the compilation failed.
  ast::Expr build_loadable_object(const ast::CallExpr& import_call, const ast::Expr& loader);
  void fail(std::string_view message);

  SingleThreadedComments comments_;
  bool failed_ = false;
};

}  // namespace quarn::plugins
