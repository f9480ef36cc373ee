#pragma once
// Real code parsed for the checks that hold hand walks to the generic walk:
// typescript.js, rxjs and the declaration files of the corpus.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::ast::testing {

// `file` parsed as a module into the arena in scope; nothing when it does not
// parse.
inline std::optional<Module> parse_module(const SourceFile& file, const Syntax& syntax) {
  std::vector<ecma::ParseError> errors;
  auto parsed = ecma::parse_file_as_module(file, syntax, EsVersion::EsNext, nullptr, errors);
  if (!parsed.is_ok()) return std::nullopt;
  return std::move(parsed).value();
}

// The same for `text`, named `path` (a name only: nothing is read).
inline std::optional<Module> parse_module(SourceMap& cm, const std::filesystem::path& path,
                                          std::string text, const Syntax& syntax,
                                          const SourceFile** file_out = nullptr) {
  auto file =
      cm.new_source_file(std::make_shared<const FileName>(FileName::real(path)), std::move(text));
  if (file_out) *file_out = file.get();
  return parse_module(*file, syntax);
}

// Calls f(module, source map, file) on every module of the corpus, each in an
// arena of its own. Returns false when the corpus is not installed.
template <class F>
bool for_each_corpus_module(F&& f) {
  std::vector<std::pair<std::filesystem::path, bool>> files;  // (path, TypeScript)
  std::filesystem::path ts = quarn::testing::node_modules() / "typescript/lib/typescript.js";
  if (std::filesystem::exists(ts)) files.emplace_back(ts, false);
  for (const quarn::testing::CorpusPackage& pkg : quarn::testing::kCorpusPackages)
    if (std::string_view(pkg.dir) == "rxjs/src" || (pkg.typescript && pkg.dts))
      for (const std::filesystem::path& p : quarn::testing::package_files(pkg))
        files.emplace_back(p, true);
  if (files.size() < 2) return false;
  SourceMap cm;
  for (const auto& [path, typescript] : files) {
    SCOPED_TRACE(path.string());
    Arena arena;
    ArenaScope scope(arena);
    TsSyntax ts_syntax;
    ts_syntax.dts = path.string().ends_with(".d.ts");
    Syntax syntax = typescript ? Syntax::make_ts(ts_syntax) : Syntax::make_es({});
    const SourceFile* file = nullptr;
    std::optional<Module> parsed =
        parse_module(cm, path, quarn::testing::read_file(path), syntax, &file);
    if (!parsed) continue;
    Module& m = *parsed;
    if constexpr (std::is_invocable_v<F&, Module&, SourceMap&, const SourceFile&>)
      f(m, cm, *file);
    else
      f(m);
    if (::testing::Test::HasFatalFailure()) return true;
  }
  return true;
}

}  // namespace quarn::ast::testing
