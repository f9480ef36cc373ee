#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "quarn/common/file_name.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/print_equivalence.h"
#include "quarn/ecma/visit/visit.h"
#include "quarn/robustness/drive.h"

namespace quarn::robustness {

namespace {

std::string span_text(Span s) {
  return "[" + std::to_string(s.lo.value) + ", " + std::to_string(s.hi.value) + ")";
}

// One parse of one text, with the tree in the caller's arena.
struct Parse {
  SourceFilePtr file;
  std::optional<ast::Program> program;
  std::vector<ecma::ParseError> errors;  // the fatal one last
};

enum class As { Program, Module, Script };

// `as` Program lets the text decide; a print is read back as the kind its
// source was, as a compiler told the kind would.
void parse_into(SourceMap& cm, std::string text, Dialect dialect, As as, Parse& out) {
  auto name = std::make_shared<const FileName>(FileName::real("input"));
  out.file = cm.new_source_file(name, std::move(text));
  auto keep = [&](auto&& r) {
    if (r.is_ok())
      out.program.emplace(std::move(r).value());
    else
      out.errors.push_back(std::move(r).error());
  };
  Syntax syntax = syntax_of(dialect);
  if (as == As::Module)
    keep(ecma::parse_file_as_module(*out.file, syntax, EsVersion::EsNext, nullptr, out.errors));
  else if (as == As::Script)
    keep(ecma::parse_file_as_script(*out.file, syntax, EsVersion::EsNext, nullptr, out.errors));
  else
    keep(ecma::parse_file_as_program(*out.file, syntax, EsVersion::EsNext, nullptr, out.errors));
}

// Error spans must lie inside the file they were found in.
std::string check_errors(const Parse& p) {
  uint32_t lo = p.file->start_pos().value, hi = p.file->end_pos().value;
  for (const auto& e : p.errors) {
    Span s = e.span();
    if (s.lo.value < lo || s.hi.value > hi || s.hi.value < s.lo.value)
      return "error span " + span_text(s) + " outside the input [" + std::to_string(lo) + ", " +
             std::to_string(hi) + ")";
  }
  return {};
}

// Finds the first Invalid node: the parser puts one where it recovers from an
// error, so a tree without errors must hold none.
class FindInvalid : public ast::Visit {
 public:
  void visit_invalid(const ast::Invalid& n) override {
    if (!found) found = n.span;
  }
  std::optional<Span> found;
};

// A tree's dump without its span lines.
std::string dump_without_spans(const ast::Program& p) {
  std::string dump = ast::dump(p), out;
  for (std::size_t at = 0; at < dump.size();) {
    std::size_t end = dump.find('\n', at);
    end = end == std::string::npos ? dump.size() : end + 1;
    std::string_view line(dump.data() + at, end - at);
    std::size_t text = line.find_first_not_of(' ');
    if (text == std::string_view::npos || !line.substr(text).starts_with("span: ")) out += line;
    at = end;
  }
  return out;
}

// The first line where two dumps differ, with what follows.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::size_t from = a.rfind('\n', i > 0 ? i - 1 : 0);
  from = from == std::string::npos ? 0 : from + 1;
  return "\n  first: " + a.substr(from, 400) + "\n  again: " + b.substr(from, 400);
}

Outcome run(std::string_view bytes, Dialect dialect, bool print, bool readable) {
  return guarded_text(bytes, [&](Outcome& out) {
    SourceMap cm;
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    Parse first;
    parse_into(cm, std::string(bytes), dialect, As::Program, first);
    out.parsed = first.program.has_value();
    out.errors = first.errors.size();
    out.broken = check_errors(first);
    if (out.broken.empty() && first.program && first.errors.empty()) {
      FindInvalid invalid;
      ast::visit_with(*first.program, invalid);
      if (invalid.found)
        out.broken = "the tree holds an invalid node at " + span_text(*invalid.found) +
                     " but no error was recorded";
    }
    if (!out.broken.empty() || !print || !first.program || !first.errors.empty()) return;
    const As as = first.program->is_module() ? As::Module : As::Script;
    for (bool minify : {false, true}) {
      if (!minify && !readable) continue;
      const char* form = minify ? "minified" : "readable";
      // Each form starts from a tree of its own, normalised in place at the
      // end: deep trees are not copied.
      Parse source;
      if (minify && readable)
        parse_into(cm, std::string(bytes), dialect, as, source);
      else
        source = std::move(first);
      if (!source.program || !source.errors.empty()) {
        out.broken = std::string("the text parses as a program but not again as a ") +
                     (as == As::Module ? "module" : "script");
        return;
      }
      codegen::CodegenConfig cfg;
      cfg.minify = minify;
      std::string text;
      auto printed = codegen::print_program(cfg, &cm, nullptr, *source.program, text);
      if (!printed.is_ok()) {
        out.broken = std::string(form) + " print failed: " + printed.error().message;
        return;
      }
      Parse second;
      parse_into(cm, text, dialect, as, second);
      if (!second.program || !second.errors.empty()) {
        const ecma::ParseError& e = second.errors.front();
        uint32_t off = e.span().lo.value - second.file->start_pos().value;
        out.broken = std::string("the ") + form + " print does not parse again (" +
                     std::string(syntax_error_kind_name(e.kind().kind)) + " at offset " +
                     std::to_string(off) + "):\n" + text;
        return;
      }
      std::string again;
      printed = codegen::print_program(cfg, &cm, nullptr, *second.program, again);
      // The source tree was parsed: its print must keep what it read (the
      // parentheses, the raw texts of literals), but for raw line breaks and
      // what minified output drops.
      const ast::testing::PrintEquivalence rules{.minified = minify, .built = false};
      const bool had_empty_members =
          ast::testing::normalise_for_print(*source.program, rules).empty_class_members > 0;
      ast::testing::normalise_for_print(*second.program, rules);
      if (!ast::eq_ignore_span(*source.program, *second.program)) {
        out.broken = std::string("the ") + form + " print parses to another tree:\n" + text +
                     first_difference(dump_without_spans(*source.program),
                                      dump_without_spans(*second.program));
        return;
      }
      // Minified output drops runs of empty statements one at a time ("a;;;b"
      // prints "a;;b;", then "a;b;"); the trees already matched without them.
      bool settles = minify && printed.is_ok() && again != text &&
                     collapse_semicolons(again) == collapse_semicolons(text);
      // An empty class member printed after a member whose ";" the printer
      // leaves out becomes that ";" (`[k: T]: U` then `;`): the next print
      // lacks it and must then be stable.
      if (!settles && had_empty_members && printed.is_ok() && again != text) {
        Parse third;
        parse_into(cm, again, dialect, as, third);
        std::string last;
        settles = third.program && third.errors.empty() &&
                  codegen::print_program(cfg, &cm, nullptr, *third.program, last).is_ok() &&
                  last == again;
      }
      if (!printed.is_ok() || (again != text && !settles)) {
        out.broken = std::string("printing the ") + form + " print's tree gives other text:\n" +
                     text + "\n  then:\n" + again;
        return;
      }
    }
  });
}

}  // namespace

Outcome parse_text(std::string_view bytes, Dialect dialect) {
  return run(bytes, dialect, false, false);
}

Outcome round_trip(std::string_view bytes, Dialect dialect, bool readable) {
  return run(bytes, dialect, true, readable);
}

}  // namespace quarn::robustness
