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

// What one file is compiled from.
struct CompileRequest {
  const options::Options& opts;
  const std::shared_ptr<SourceMap>& cm;
  const SourceFilePtr& fm;
  Handler& handler;
  // Read, and members taken out of it, in place; null stands for the default
  // configuration, or with `builtin_parser` for a built-in entry with that
  // parser.
  options::Config* file_config = nullptr;
  const Syntax* builtin_parser = nullptr;
  // Used unchanged instead of parsing `fm` when given; `program_facts` is what
  // its parse met (without them a given program is taken to hold anything).
  std::optional<ast::Program> program = std::nullopt;
  std::optional<ecma::ParseFacts> program_facts = std::nullopt;
  std::optional<std::string> output_path = std::nullopt;
  std::optional<std::string> source_root = std::nullopt;
  std::optional<std::string> source_file_name = std::nullopt;
  std::optional<SingleThreadedComments> comments = std::nullopt;
  const BeforePassFactory* before_pass = nullptr;
  // The chain's output goes straight to the printer.
  bool printed_after_chain = false;
};

// Builds the effective input of one file.
Result<CompileInput, Error> build_compile_input(CompileRequest req);
// The same, built into `in` (a default input).
Status<Error> build_compile_input_into(CompileInput& in, CompileRequest req);

}  // namespace quarn::driver
