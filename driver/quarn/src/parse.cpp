/*
 * Turns a source file into a syntax tree and decides which of its comments survive to the output.
 * Parsing runs in one of three modes, and every error it yields goes to the handler as a
 * diagnostic, while the caller gets just one generic error. The syntax options are rendered to
 * text only to give that error context when debugging. Comment filtering is separate: it edits the
 * collected comments in place.
 */
#include "quarn/driver/parse.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "quarn/ecma/parser/error_diagnostic.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::driver {

namespace {

void append_fields(std::string& out, std::initializer_list<std::pair<const char*, bool>> fields) {
  bool first = true;
  for (const auto& [name, value] : fields) {
    if (!first) out += ", ";
    first = false;
    out += name;
    out += ": ";
    out += value ? "true" : "false";
  }
}

}  // namespace

// The result reads like "Es(EsSyntax { jsx: true, fn_bind: false, ... })"; only the options of the
// active variant are listed.
std::string render_syntax(const Syntax& s) {
  std::string out;
  if (s.typescript()) {
    out = "Typescript(TsSyntax { ";
    append_fields(out, {{"tsx", s.ts.tsx},
                        {"decorators", s.ts.decorators},
                        {"dts", s.ts.dts},
                        {"no_early_errors", s.ts.no_early_errors},
                        {"disallow_ambiguous_jsx_like", s.ts.disallow_ambiguous_jsx_like}});
  } else {
    out = "Es(EsSyntax { ";
    append_fields(out, {{"jsx", s.es.jsx},
                        {"fn_bind", s.es.fn_bind},
                        {"decorators", s.es.decorators},
                        {"decorators_before_export", s.es.decorators_before_export},
                        {"export_default_from", s.es.export_default_from},
                        {"import_attributes", s.es.import_attributes},
                        {"allow_super_outside_method", s.es.allow_super_outside_method},
                        {"allow_return_outside_function", s.es.allow_return_outside_function},
                        {"auto_accessors", s.es.auto_accessors},
                        {"explicit_resource_management", s.es.explicit_resource_management}});
  }
  out += " })";
  return out;
}

Result<ast::Program, Error> parse_source_file(const SourceFile& fm, Handler& handler,
                                              EsVersion target, const Syntax& syntax,
                                              options::IsModule is_module, Comments* comments,
                                              ecma::ParseFacts* facts) {
  // Errors the parser recovered from collect here, apart from the fatal one that leaves no
  // program. Each case below fills exactly one of program and fatal.
  std::vector<ecma::ParseError> errors;
  std::optional<ast::Program> program;
  std::optional<ecma::ParseError> fatal;
  switch (is_module) {
    case options::IsModule::True: {
      auto r = ecma::parse_file_as_module(fm, syntax, target, comments, errors, facts);
      if (r)
        program.emplace(std::move(r).value());
      else
        fatal.emplace(std::move(r).error());
      break;
    }
    case options::IsModule::False: {
      auto r = ecma::parse_file_as_script(fm, syntax, target, comments, errors, facts);
      if (r)
        program.emplace(std::move(r).value());
      else
        fatal.emplace(std::move(r).error());
      break;
    }
    case options::IsModule::Unknown: {
      auto r = ecma::parse_file_as_program(fm, syntax, target, comments, errors, facts);
      if (r)
        program.emplace(std::move(r).value());
      else
        fatal.emplace(std::move(r).error());
      break;
    }
  }
  // Moving the elements out leaves the vector's size as it was, so the errors.empty() test below
  // still tells whether there were any. The fatal error is emitted last.
  for (ecma::ParseError& e : errors) ecma::error_into_diagnostic(std::move(e), handler).emit();
  if (fatal) ecma::error_into_diagnostic(std::move(*fatal), handler).emit();
  // One recovered error is enough to fail: the program is then dropped even though it was built.
  if (!fatal && errors.empty()) return std::move(*program);

  Error error("Syntax Error");
  const char* debug = std::getenv("QUARN_DEBUG");
  // The null test must come first, since a string_view cannot be made from null. Only the exact
  // value "1" adds the context.
  if (debug && std::string_view(debug) == "1")
    return Err{std::move(error).context("Parser config: " + render_syntax(syntax))};
  return Err{std::move(error)};
}

bool is_preserved_comment(const Comment& c) {
  std::string_view text = c.text.str();
  // Markers match anywhere in the text and as prefixes of longer words, so "@lic" also covers
  // "@license".
  for (std::string_view marker : {"@lic", "@preserve", "@copyright", "@cc_on", "__PURE__",
                                  "__INLINE__", "__NOINLINE__", "@vite-ignore"})
    if (text.find(marker) != std::string_view::npos) return true;
  // A line comment starting with '!' is not kept by this rule.
  return c.kind == CommentKind::Block && !text.empty() && text[0] == '!';
}

void filter_output_comments(SingleThreadedComments& comments, const options::CommentsOption& keep) {
  using K = options::CommentsOption::Kind;
  // Past this line a Bool kind can only be false, which clears both maps; any other kind keeps
  // just the preserved comments.
  if (keep.kind == K::Unset || keep.kind == K::All || (keep.kind == K::Bool && keep.flag)) return;
  auto [leading, trailing] = comments.borrow_all_mut();
  for (CommentMap* map : {&*leading, &*trailing}) {
    if (keep.kind == K::Bool) {
      map->clear();
      continue;
    }
    for (auto it = map->begin(); it != map->end();) {
      CommentList& list = it->second;
      std::erase_if(list, [](const Comment& c) { return !is_preserved_comment(c); });
      // An entry left without comments is removed whole. The iterator steps on before the erase
      // invalidates its old position.
      if (list.empty())
        map->erase(it++);
      else
        ++it;
    }
  }
}

}  // namespace quarn::driver
