#pragma once
// Annotation marking: the comments `/*#__PURE__*/`, `/*#__NOINLINE__*/`,
// `/*#__NO_SIDE_EFFECTS__*/` and `/** @const */`, and the `pure_funcs` option,
// turned into marks on the contexts of the nodes they concern, so that later
// passes never read comments.

#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/minifier/options.h"
#include "quarn/ecma/usage_analyzer/marks.h"

namespace quarn::minifier {

// Whether a leading block comment at `pos` reads "*" then "@const..." (blanks
// around it ignored).
bool has_const_annotation(const Comments* comments, BytePos pos);

// The no-side-effects collection, then the marking walk.
void mark_annotations(ast::Program& program, const CompressOptions& options,
                      const Comments* comments, const usage_analyzer::Marks& marks);

// Before marking: an annotation on the line of the token before it (after a
// `;` or a `{`) is filed as that token's trailing comment; it belongs to the
// token after it, and becomes that token's leading comment.
void file_annotations_forward(SingleThreadedComments& comments, const SourceMap& cm);

// After compression: a pure annotation whose call, `new` or tagged template
// has gone would be printed before whatever starts there now, and a later
// tool would take that for pure. Those go.
void drop_stray_annotations(const ast::Program& program, SingleThreadedComments& comments);

// Inserts `stmt` after the leading directive prologue of `stmts`.
void insert_stmt_after_directives(ast::Vec<ast::Stmt>& stmts, ast::Stmt stmt);

}  // namespace quarn::minifier
