/*
 * Checks that comments survive printing, by parsing a text, printing it with its comments and
 * parsing the print again. One loop supplies both drivers with a fresh parse for the readable and
 * then the minified form, and stops at the first form that fails. The plain check compares the
 * comments and then the text of a second print; the other runs the parenthesis fixer first and
 * compares the programs with comments left out. Findings travel in the shared outcome, whose
 * broken text stays empty when nothing is wrong.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/robustness/drive.h"

namespace quarn::robustness {

namespace {

struct Parsed {
  // Empty when the parser gave no tree. A tree that came with recorded errors is kept, but clean
  // is then false.
  std::optional<ast::Program> program;
  SingleThreadedComments comments;
  bool clean = false;  // a tree and no error
};

enum class As { Program, Module, Script };

void parse(SourceMap& cm, std::string text, Dialect dialect, As as, Parsed& out) {
  auto name = std::make_shared<const FileName>(FileName::real("input"));
  SourceFilePtr file = cm.new_source_file(name, std::move(text));
  std::vector<ecma::ParseError> errors;
  Syntax syntax = syntax_of(dialect);
  // A failed result is dropped here and leaves program empty, which is enough to make clean false.
  auto keep = [&](auto&& r) {
    if (r.is_ok()) out.program.emplace(std::move(r).value());
  };
  if (as == As::Module)
    keep(ecma::parse_file_as_module(*file, syntax, EsVersion::EsNext, &out.comments, errors));
  else if (as == As::Script)
    keep(ecma::parse_file_as_script(*file, syntax, EsVersion::EsNext, &out.comments, errors));
  else
    keep(ecma::parse_file_as_program(*file, syntax, EsVersion::EsNext, &out.comments, errors));
  out.clean = out.program && errors.empty();
}

// Every comment of the store in text order.
CommentList in_order(SingleThreadedComments& store) {
  CommentList all;
  // Comments are stored by position in two maps, leading and trailing, so text order has to be
  // rebuilt by sorting on the start of their spans. The list is a copy and outlives a print that
  // empties the store.
  auto [leading, trailing] = store.borrow_all_mut();
  for (const CommentMap* map : {&*leading, &*trailing})
    for (const auto& [pos, list] : *map) all.insert(all.end(), list.begin(), list.end());
  std::sort(all.begin(), all.end(),
            [](const Comment& a, const Comment& b) { return a.span.lo.value < b.span.lo.value; });
  return all;
}

std::string listed(const CommentList& list) {
  std::string out;
  for (const Comment& c : list) {
    out += c.kind == CommentKind::Line ? "\n    //" : "\n    /*";
    out += c.text.str();
    if (c.kind == CommentKind::Block) out += "*/";
  }
  return out.empty() ? " none" : out;
}

bool same_comments(const CommentList& a, const CommentList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Comment& x, const Comment& y) {
    return x.kind == y.kind && x.text == y.text;
  });
}

// Parses the text as a program and, when it parses cleanly, calls `body`
// with a fresh parse as the module or script it is, once readable and once
// minified (the printer takes comments out of the store: each form starts
// afresh), until `body` returns false.
template <class Body>
void each_form(std::string_view bytes, Dialect dialect, Outcome& out, Body&& body) {
  SourceMap cm;
  ast::Arena arena;
  // The arena and its scope are declared before the parses, so the trees are destroyed first.
  ast::ArenaScope scope(arena);
  Parsed first;
  parse(cm, std::string(bytes), dialect, As::Program, first);
  // A tree with errors counts as parsed, though no form of it is checked.
  out.parsed = first.program.has_value();
  if (!first.clean) return;
  // The first parse settles module or script; later parses are held to that, so a print cannot
  // pass by being read as the other kind.
  const As as = first.program->is_module() ? As::Module : As::Script;
  for (bool minify : {false, true}) {
    Parsed source;
    parse(cm, std::string(bytes), dialect, as, source);
    if (!body(cm, first, source, as, minify)) return;
  }
}

bool check_form(SourceMap& cm, Parsed& first, Parsed& source, Dialect dialect, As as, bool minify,
                Outcome& out) {
  const char* form = minify ? "minified" : "readable";
  // The same text has just parsed cleanly as a program, so a failure here is a disagreement
  // between the parser's entry points.
  if (!source.clean) {
    out.broken = std::string("the text parses as a program but not again as a ") +
                 (as == As::Module ? "module" : "script");
    return false;
  }
  // Read from the first parse, whose store is never handed to the printer.
  const CommentList input = in_order(first.comments);
  codegen::CodegenConfig cfg;
  cfg.minify = minify;
  std::string text;
  auto printed = codegen::print_program(cfg, &cm, &source.comments, *source.program, text);
  if (!printed.is_ok()) {
    out.broken = std::string(form) + " print failed: " + printed.error().message;
    return false;
  }
  Parsed second;
  parse(cm, text, dialect, as, second);
  if (!second.clean) {
    out.broken = std::string("the ") + form + " print with comments does not parse again:\n" + text;
    return false;
  }
  // Must come before the second print, which takes the comments out of this store.
  CommentList got = in_order(second.comments);
  if (!same_comments(input, got)) {
    out.broken =
        std::string("the ") + form + " print does not hold each comment once, in order:\n" + text +
        "\n  comments of the text:" + listed(input) + "\n  comments of the print:" + listed(got);
    return false;
  }
  std::string again;
  printed = codegen::print_program(cfg, &cm, &second.comments, *second.program, again);
  // Minified output may lose empty statements on the second print. If text has {;;} and again has
  // {;}, both collapse to {} and the difference is accepted; the readable form must match exactly.
  bool settles = minify && again != text && collapse_semicolons(again) == collapse_semicolons(text);
  if (!printed.is_ok() || (again != text && !settles)) {
    out.broken = std::string("printing the ") + form +
                 " print with its comments gives other text:\n" + text + "\n  then:\n" + again;
    return false;
  }
  return true;
}

// The program printed without comments.
std::string bare_print(SourceMap& cm, const ast::Program& program) {
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  std::string text;
  // A failure becomes ordinary text, so it shows up as a difference when the other program prints.
  if (!codegen::print_program(cfg, &cm, nullptr, program, text).is_ok()) return "print failed";
  return text;
}

bool check_fixed_form(SourceMap& cm, Parsed& source, Dialect dialect, As as, bool minify,
                      Outcome& out) {
  const char* form = minify ? "minified" : "readable";
  // Ends the loop without a finding; check_form is the one that reports this case.
  if (!source.clean) return false;
  // The store goes along so that comments can move off the parentheses taken out.
  transforms::fix_program(*source.program, &source.comments, false, false);
  codegen::CodegenConfig cfg;
  cfg.minify = minify;
  std::string text;
  if (!codegen::print_program(cfg, &cm, &source.comments, *source.program, text).is_ok()) {
    out.broken = std::string(form) + " print of the fixed tree failed";
    return false;
  }
  Parsed second;
  parse(cm, text, dialect, as, second);
  if (!second.clean) {
    out.broken = std::string("the ") + form +
                 " print of the fixed tree with comments does not parse again:\n" + text;
    return false;
  }
  // The tree read back is fixed as well, so that both sides are compared after the same treatment.
  // It needs no comments, as the comparison prints none.
  transforms::fix_program(*second.program, nullptr, false, false);
  std::string want = bare_print(cm, *source.program), got = bare_print(cm, *second.program);
  if (want != got) {
    out.broken = std::string("the ") + form +
                 " print of the fixed tree with comments reads as another program:\n" + text +
                 "\n  without comments:\n" + want + "\n  read back:\n" + got;
    return false;
  }
  return true;
}

}  // namespace

Outcome fixed_comments_trip(std::string_view bytes, Dialect dialect) {
  return guarded_text(bytes, [&](Outcome& out) {
    // The first parse goes unused: the fixer may move comments, so their order is not compared
    // here, just the program they leave.
    each_form(bytes, dialect, out, [&](SourceMap& cm, Parsed&, Parsed& source, As as, bool minify) {
      return check_fixed_form(cm, source, dialect, as, minify, out);
    });
  });
}

Outcome comments_trip(std::string_view bytes, Dialect dialect) {
  return guarded_text(bytes, [&](Outcome& out) {
    // The first parse is passed on as the record of which comments the text had.
    each_form(bytes, dialect, out,
              [&](SourceMap& cm, Parsed& first, Parsed& source, As as, bool minify) {
                return check_form(cm, first, source, dialect, as, minify, out);
              });
  });
}

}  // namespace quarn::robustness
