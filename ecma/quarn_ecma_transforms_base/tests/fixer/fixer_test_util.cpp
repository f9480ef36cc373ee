/*
 * Parses source text into programs, runs the parenthesis remover or the fixer over them in place,
 * prints them back, and compares trees. A Compilation holds the source map and the comment store
 * that parsing and printing share, so a program is best printed through the Compilation that
 * parsed it. Parse results carry an error string, while the wrappers that expect success throw
 * instead. The comparison and Node helpers return text, where an empty string means success. Node
 * checks run in a child process that is handed a JSON file of cases.
 */
#include "fixer/fixer_test_util.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/json.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/print_equivalence.h"
#include "quarn/ecma/transforms/base/fixer.h"

namespace quarn::transforms::testing {

using namespace ast;

Compilation::Parsed Compilation::parse(std::string_view text, Syntax syntax, bool with_comments,
                                       bool module, std::string_view name) {
  return parse_into(with_comments ? &comments : nullptr, text, syntax, module, name);
}

// On failure `program` stays empty and `error` holds the parser's debug text. Both branches end in
// a Program, so callers need not care whether the text was parsed as a module.
Compilation::Parsed Compilation::parse_into(Comments* store, std::string_view text, Syntax syntax,
                                            bool module, std::string_view name) {
  auto file = cm.new_source_file(
      std::make_shared<const FileName>(FileName::real(std::string(name))), std::string(text));
  std::vector<ecma::ParseError> errors;
  Parsed p;
  if (module) {
    auto r = ecma::parse_file_as_module(*file, syntax, EsVersion::EsNext, store, errors);
    if (!r.is_ok())
      p.error = r.error().debug();
    else
      p.program.emplace(Program(std::move(r).value()));
  } else {
    auto r = ecma::parse_file_as_program(*file, syntax, EsVersion::EsNext, store, errors);
    if (!r.is_ok())
      p.error = r.error().debug();
    else
      p.program.emplace(std::move(r).value());
  }
  // The parser can hand back a tree and still list errors it recovered from. Such a tree counts as
  // a failure here: the first error is kept and the program dropped.
  if (p.program && !errors.empty()) {
    p.error = errors[0].debug();
    p.program.reset();
  }
  return p;
}

// Comments are not collected on this path, so a later print with comments finds none from this
// text.
Program Compilation::parse_ok(std::string_view text, Syntax syntax, bool module) {
  Parsed p = parse(text, syntax, false, module);
  if (!p.program)
    throw std::runtime_error("parse error in `" + std::string(text) + "`: " + p.error);
  return std::move(*p.program);
}

std::string Compilation::print(const Program& program, bool minify, bool with_comments) {
  return print_with(with_comments ? &comments : nullptr, program, minify);
}

std::string Compilation::print_with(Comments* store, const Program& program, bool minify) {
  codegen::CodegenConfig cfg;
  cfg.minify = minify;
  std::string out;
  auto r = codegen::print_program(cfg, &cm, store, program, out);
  if (!r.is_ok()) throw std::runtime_error("emit error: " + r.error().message);
  return out;
}

Syntax ts_syntax(bool tsx) {
  TsSyntax ts;
  ts.tsx = tsx;
  return Syntax::make_ts(ts);
}

Syntax jsx_syntax() {
  EsSyntax es;
  es.jsx = true;
  return Syntax::make_es(es);
}

void run_remover(Program& program, Comments* comments) {
  ParenFixer pass = parenthesis_remover(comments);
  pass.visit_mut_program(program);
}

void run_fixer(Program& program, Comments* comments) {
  ParenFixer pass = fixer(comments);
  pass.visit_mut_program(program);
}

namespace {

// Loops because wrappers can nest in any mix: a paren around a one-item sequence around `(a)`
// takes three rounds to reach `a`. Sequences of two or more items stay. The child is moved to a
// local first, since `e` owns it and assigning over `e` destroys its old content.
void unwrap(Expr& e) {
  while (true) {
    if (ParenExpr* p = e.get_paren()) {
      Expr inner = std::move(*p->expr);
      e = std::move(inner);
    } else if (SeqExpr* s = e.get_seq(); s && s->exprs.size() == 1) {
      Expr inner = std::move(*s->exprs[0]);
      e = std::move(inner);
    } else {
      return;
    }
  }
}

class UnwrapAll : public VisitMut {
 public:
  // Unwrapping comes first, so the walk goes on into the children of the expression that remains.
  void visit_mut_expr(Expr& e) override {
    unwrap(e);
    visit_mut_children_with(e, *this);
  }
  // A parenthesised target such as `(a.b) = 1` is a node of its own type, not an Expr, so it has
  // to be unwrapped here and turned back into a target.
  void visit_mut_simple_assign_target(SimpleAssignTarget& t) override {
    if (t.is_paren()) {
      Box<Expr> inner = std::move(t.as_paren().expr);
      unwrap(*inner);
      auto r = simple_assign_target_from_expr(std::move(inner));
      if (!r.is_ok()) throw std::runtime_error("a parenthesised target holds no target");
      t = std::move(r).value();
    }
    visit_mut_children_with(t, *this);
  }
};

// The dump without positions; with `drop_empty`, also without empty
// statements and the braces that close them.
std::string without_positions(const std::string& dump, bool drop_empty) {
  std::string out;
  size_t at = 0;
  while (at < dump.size()) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    std::string_view line(dump.data() + at, end - at);
    size_t k = line.find_first_not_of(' ');
    std::string_view body = k == std::string_view::npos ? line : line.substr(k);
    // The match is on the text after the indent, but the kept line retains its indent, so nesting
    // still shows. With `drop_empty`, a lone `}` goes whichever node it closes.
    if (!body.starts_with("span:") && !body.starts_with("ctxt:") && !body.starts_with("raw:") &&
        !body.starts_with("dot3_token:") && !body.starts_with("spread:") &&
        !(drop_empty && (body == "}" || body.ends_with("Stmt::Empty EmptyStmt {"))))
      out.append(line).push_back('\n');
    at = end + 1;
  }
  return out;
}

}  // namespace

// Uses its own visitor rather than ParenFixer, so the result does not depend on the pass that
// run_fixer exercises.
void unwrap_all_parens(Program& program) {
  UnwrapAll pass;
  pass.visit_mut_program(program);
}

void normalise_for_comparison(Program& program) {
  ast::testing::normalise_for_print(program, {.minified = false, .built = true});
}

// Two chances to match: structural equality first, then equality of the filtered dumps, which
// forgives differences in the fields that the filter removes. `minified` also forgives empty
// statements.
std::string tree_difference(const Program& a, const Program& b, bool minified) {
  bool equal = IGNORE_CTXT_EQ_FLAG.set(kIgnoreCtxtEq, [&] { return ast::eq_ignore_span(a, b); });
  if (equal) return "";
  std::string da = without_positions(ast::dump(a), minified);
  std::string db = without_positions(ast::dump(b), minified);
  if (da == db) return "";
  size_t i = 0;
  while (i < da.size() && i < db.size() && da[i] == db[i]) ++i;
  // Shows up to 700 characters before the first difference and 300 from it on: a mismatch at 1000
  // prints 300 to 1299. `from` never exceeds either length, so substr cannot throw.
  size_t from = i > 700 ? i - 700 : 0;
  return "\n--- expected:\n" + da.substr(from, 1000) + "\n--- printed and parsed again:\n" +
         db.substr(from, 1000);
}

std::string source_dir() {
  const char* root = std::getenv("QUARN_SOURCE_DIR");
  return root ? root : "";
}

bool node_available() {
  namespace fs = std::filesystem;
  std::string root = source_dir();
  return !root.empty() && fs::exists(fs::path(root) / "node_modules" / "typescript") &&
         std::system("node --version > /dev/null 2>&1") == 0;
}

std::string node_check(const std::vector<NodeCase>& cases) {
  namespace fs = std::filesystem;
  json::Array list;
  for (const NodeCase& c : cases)
    list.push_back(json::Object{{"name", c.name},
                                {"kind", c.kind},
                                {"code", c.code},
                                {"expected", c.expected},
                                {"file", c.file}});
  // The process id separates concurrent test processes, and the counter separates calls within
  // one.
  static int serial = 0;
  fs::path base = fs::temp_directory_path() /
                  ("quarn_fixer_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
  fs::path input = base.string() + ".json";
  fs::path output = base.string() + ".log";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before node reads it.
  std::ofstream(input, std::ios::binary) << json::write(json::Value(std::move(list)));
  fs::path script =
      fs::path(source_dir()) / "ecma/quarn_ecma_transforms_base/tests/fixer/node_check.mjs";
  std::string cmd = "node --experimental-vm-modules --no-warnings '" + script.string() + "' '" +
                    input.string() + "' '" + source_dir() + "' > '" + output.string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream log(output);
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  fs::remove(input);
  fs::remove(output);
  if (rc == 0) return "";
  // A failure without output still needs a non-empty result, or the caller would take it for
  // success.
  return text.empty() ? "node failed to run" : text;
}

// Counts comments, not positions: three leading comments at one position add three. The cast is
// needed to borrow the maps, which are only read.
size_t count_comments(const SingleThreadedComments& comments) {
  auto [leading, trailing] = const_cast<SingleThreadedComments&>(comments).borrow_all_mut();
  size_t n = 0;
  for (const auto& [pos, list] : *leading) n += list.size();
  for (const auto& [pos, list] : *trailing) n += list.size();
  return n;
}

}  // namespace quarn::transforms::testing
