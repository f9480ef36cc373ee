// The TypeScript branches of the grammar. Type syntax is not parsed yet: each
// hook fails with a clear fatal error instead of misreading the input.

#include "parser/parser.h"

namespace quarn::ecma {

Err<ParseError> Parser::ts_unsupported(Span span) {
  return fail(span,
              SyntaxError::unexpected(cur_token_text(), "TypeScript syntax is not supported yet"));
}

PResult<ast::Box<ast::TsType>> Parser::ts_parse_type() {
  return ts_unsupported(cur_span());
}

PResult<ast::Box<ast::TsTypeAnn>> Parser::ts_parse_type_ann() {
  return ts_unsupported(cur_span());
}

PResult<ast::Box<ast::TsTypeParamInstantiation>> Parser::ts_parse_type_args() {
  return ts_unsupported(cur_span());
}

ast::Option<ast::Box<ast::TsTypeParamInstantiation>> Parser::ts_try_parse_type_args() {
  return ast::None;
}

PResult<ast::Option<ast::Box<ast::TsTypeParamDecl>>> Parser::ts_try_parse_type_params() {
  return ts_unsupported(cur_span());
}

PResult<std::optional<ast::Decl>> Parser::ts_try_parse_decl(BytePos, bool) {
  return ts_unsupported(cur_span());
}

}  // namespace quarn::ecma
