#pragma once
// The effective options of one file: the call's options merged with the file's
// configuration, defaulted and checked, the parsed and resolved program, the
// pass chain with every member switched, and the settings printing reads.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/file_name.h"
#include "quarn/common/handler.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/compiler.h"
#include "quarn/driver/main_chain.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::driver {

struct CompileInput {
  ast::Program program;
  std::unique_ptr<ast::Fold> pass;
  Syntax syntax;
  EsVersion target = EsVersion::Es5;
  bool minify = false;
  bool external_helpers = false;
  options::SourceMapsConfig source_maps;
  options::InputSourceMap input_source_map;
  options::IsModule is_module = options::IsModule::True;
  std::optional<std::string> output_path;
  std::optional<std::string> source_root;
  std::optional<std::string> source_file_name;
  std::optional<SingleThreadedComments> comments;
  options::CommentsOption preserve_comments;
  bool inline_sources_content = true;
  bool emit_source_map_columns = true;
  options::JscOutputConfig output;
  bool emit_assert_for_import_attributes = false;
  bool emit_isolated_dts = false;
  ChainSettings chain;
};

// Builds the effective input of one file. `program`, when given, is used
// unchanged instead of parsing `fm`; `program_facts`, when given, is what its
// parse met (without them a given program is taken to hold anything).
// `file_config` absent stands for the default configuration.
// `printed_after_chain`: the chain's output goes straight to the printer.
Result<CompileInput, Error> build_compile_input(
    const options::Options& opts, const std::shared_ptr<SourceMap>& cm, const SourceFilePtr& fm,
    std::optional<ast::Program> program, std::optional<std::string> output_path,
    std::optional<std::string> source_root, std::optional<std::string> source_file_name,
    Handler& handler, std::optional<options::Config> file_config,
    std::optional<SingleThreadedComments> comments, const BeforePassFactory& before_pass,
    std::optional<ecma::ParseFacts> program_facts = std::nullopt, bool printed_after_chain = false);
// The same, built into `in` (a default input) and reading (and taking members
// out of) `file_config` in place; null stands for the default configuration,
// or with `builtin_parser` for a built-in entry with that parser.
Status<Error> build_compile_input_into(
    CompileInput& in, const options::Options& opts, const std::shared_ptr<SourceMap>& cm,
    const SourceFilePtr& fm, std::optional<ast::Program> program,
    std::optional<std::string> output_path, std::optional<std::string> source_root,
    std::optional<std::string> source_file_name, Handler& handler, options::Config* file_config,
    std::optional<SingleThreadedComments> comments, const BeforePassFactory& before_pass,
    std::optional<ecma::ParseFacts> program_facts, bool printed_after_chain,
    const Syntax* builtin_parser = nullptr);

}  // namespace quarn::driver
