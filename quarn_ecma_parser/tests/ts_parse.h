#pragma once
// Parses TypeScript text for the TypeScript tests and renders the outcome:
// the tree's debug dump, or the fatal error, and the recorded errors as
// "Kind@lo..hi" entries (positions from 0).

#include <memory>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::ecma::testing {

struct TsOutcome {
  bool ok = false;
  std::string tree;    // the dump when ok
  std::string errors;  // fatal error first, then recorded errors, space separated
  std::string messages;
};

inline TsSyntax ts_syntax(bool tsx = false, bool dts = false) {
  TsSyntax s;
  s.tsx = tsx;
  s.dts = dts;
  s.decorators = true;
  return s;
}

inline TsOutcome parse_ts(const std::string& src, TsSyntax syntax = ts_syntax(),
                          bool as_module = true) {
  auto name = std::make_shared<const FileName>(FileName::anon());
  SourceFile file(name, false, name, std::make_shared<const std::string>(src), BytePos(1));
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  std::vector<ParseError> errors;
  TsOutcome out;
  auto describe = [&](const ParseError& e) {
    if (!out.errors.empty()) out.errors += ' ';
    out.errors += std::string(syntax_error_kind_name(e.kind().kind)) + "@" +
                  std::to_string(e.span().lo.value - 1) + ".." +
                  std::to_string(e.span().hi.value - 1);
    if (!out.messages.empty()) out.messages += '\n';
    out.messages += e.kind().msg();
  };
  if (as_module) {
    auto r =
        parse_file_as_module(file, Syntax::make_ts(syntax), EsVersion::EsNext, nullptr, errors);
    if (r.is_ok()) {
      out.ok = true;
      out.tree = ast::dump(r.value());
    } else {
      describe(r.error());
    }
  } else {
    auto r =
        parse_file_as_script(file, Syntax::make_ts(syntax), EsVersion::EsNext, nullptr, errors);
    if (r.is_ok()) {
      out.ok = true;
      out.tree = ast::dump(r.value());
    } else {
      describe(r.error());
    }
  }
  for (auto& e : errors) describe(e);
  return out;
}

}  // namespace quarn::ecma::testing
