/*
 * Runs one test input through parse, resolver, pass under test, chain tail and printer, then
 * parses the print again and compares the two trees. A thread-local pointer to the running row's
 * context links the steps: the pass factories read marks, syntax and comments from it when they
 * are called, so they work only inside a row. Differences are returned as text, which the table
 * runner turns into test failures. Tree equality and binding identity are checked separately,
 * because hygiene replaces contexts with names.
 */
#include "quarn/ecma/testing/harness.h"

#include <absl/container/flat_hash_map.h>

#include <memory>
#include <optional>
#include <utility>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/source_map.h"
#include "quarn/driver/main_chain.h"
#include "quarn/driver/print.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/print_equivalence.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/error_reporters/text_report.h"

namespace quarn::ast::testing {

namespace {
// Null when no row runs on this thread; it borrows the context, which run_row keeps on its stack.
thread_local const RowContext* current_row = nullptr;

class RowScope {
 public:
  // The earlier pointer is put back on exit, so a row run from inside another row leaves the outer
  // one's context in place.
  explicit RowScope(const RowContext& c) : saved_(current_row) { current_row = &c; }
  ~RowScope() { current_row = saved_; }
  RowScope(const RowScope&) = delete;
  RowScope& operator=(const RowScope&) = delete;

 private:
  const RowContext* saved_;
};
}  // namespace

const RowContext& row_context() {
  QUARN_ASSERT_MSG(current_row != nullptr, "row_context() outside a harness row");
  return *current_row;
}

std::vector<PassFactory> standard_passes_before() {
  // The context is read inside the lambda, not here: a Harness calls this function for its default
  // members before a row exists.
  return {[] {
    struct Resolve : VisitMut {
      RowContext c;
      explicit Resolve(RowContext c) : c(std::move(c)) {}
      void visit_mut_program(Program& p) override {
        driver::resolve_program(p, c.unresolved_mark, c.top_level_mark, c.syntax.typescript());
      }
    };
    return BoxedPass::make(Resolve(row_context()));
  }};
}

std::vector<PassFactory> standard_passes_after(driver::Slot slot) {
  return {[slot] {
    const RowContext& c = row_context();
    options::Options opts;
    // The tail is switched by the row's own syntax and gets the same two marks as the resolver, so
    // both agree on which names are unresolved or top level.
    opts.config.jsc.parser = c.syntax;
    driver::ChainSettings s;
    s.unresolved_mark = c.unresolved_mark;
    s.top_level_mark = c.top_level_mark;
    driver::ChainSwitches on = driver::chain_switches(opts.config, c.syntax, opts, s);
    std::optional<SingleThreadedComments> comments;
    if (c.comments) comments = *c.comments;
    Program none;
    driver::BeforePassFactory no_extensions;
    Handler quiet(true, false, nullptr);
    // A handler without an emitter stands in when none is entered, so the tail can be built either
    // way.
    Handler& handler = HANDLER.is_set() ? HANDLER.get() : quiet;
    driver::ChainBuild b{opts.config, c.syntax, s, c.cm, comments, handler, none, no_extensions};
    return BoxedPass(driver::build_chain_tail(b, on, slot));
  }};
}

namespace {

// Every identifier's key, in walk order.
struct Keys : Visit {
  // The order matters: compare_with_printed pairs the keys of two trees by index.
  std::vector<Id> keys;
  void visit_ident(const Ident& i) override { keys.push_back(to_id(i)); }
};

// Serves the report only, not the comparison: it drops the dump lines that may differ between
// equal trees, so that first_difference does not stop at one of them.
std::string without_positions(const std::string& dump) {
  std::string out;
  for (std::size_t at = 0; at < dump.size();) {
    std::size_t end = dump.find('\n', at);
    // Keeps the newline with its line; a last line without one runs to the end of the dump.
    end = end == std::string::npos ? dump.size() : end + 1;
    std::string_view line(dump.data() + at, end - at);
    std::size_t text = line.find_first_not_of(' ');
    std::string_view body = text == std::string_view::npos ? line : line.substr(text);
    if (!body.starts_with("span: ") && !body.starts_with("ctxt: ") &&
        !body.starts_with("dot3_token: "))
      out += line;
    at = end;
  }
  return out;
}

std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // Goes back to the start of the line that differs. For "x\ny: 1" and "x\ny: 2" the texts part at
  // 5, the newline before is at 1, and both excerpts start at 2 with "y: ". One offset serves both
  // texts because they agree up to there.
  std::size_t from = a.rfind('\n', i > 0 ? i - 1 : 0);
  from = from == std::string::npos ? 0 : from + 1;
  return "\n    printed tree: " + a.substr(from, 300) +
         "\n    re-parsed:    " + b.substr(from, 300);
}

// The program is absent exactly when the text was rejected, and the error then says why.
struct Parsed {
  std::optional<Program> program;
  std::string error;
};

Parsed parse(SourceMap& cm, const Harness& h, std::string_view text, Comments* comments) {
  auto name = h.file_name.empty() ? FileName::custom("input") : FileName::real(h.file_name);
  auto file =
      cm.new_source_file(std::make_shared<const FileName>(std::move(name)), std::string(text));
  std::vector<ecma::ParseError> errors;
  Parsed out;
  if (h.module) {
    auto r = ecma::parse_file_as_module(*file, h.syntax, EsVersion::EsNext, comments, errors);
    if (r.is_ok())
      out.program.emplace(Program(std::move(r).value()));
    else
      out.error = r.error().debug();
  } else {
    auto r = ecma::parse_file_as_program(*file, h.syntax, EsVersion::EsNext, comments, errors);
    if (r.is_ok())
      out.program.emplace(std::move(r).value());
    else
      out.error = r.error().debug();
  }
  // The parser can recover, giving a tree and a list of errors; such a text counts as not parsing,
  // and the first error is reported.
  if (out.program && !errors.empty()) {
    out.error = errors[0].debug();
    out.program.reset();
  }
  return out;
}

Program run_chain(const std::vector<PassFactory>& passes, Program p) {
  // Each factory is called only when its turn comes, so a pass is built after the ones before it
  // have run.
  for (const PassFactory& make : passes) p = make().fold_program(std::move(p));
  return p;
}

}  // namespace

// With the standard resolver in h.before this must be called inside a row, since that pass takes
// its marks from row_context().
std::string compare_with_printed(const Harness& h, const Program& tree, std::string_view printed,
                                 bool minified, const Program* bindings) {
  SourceMap cm;
  Parsed again = parse(cm, h, printed, nullptr);
  if (!again.program) return "the printed text does not parse: " + again.error;
  Program back = run_chain(h.before, std::move(*again.program));
  // Normalising rewrites the tree, so it works on a copy and leaves the caller's as it was.
  Program ours = clone(tree);
  const PrintEquivalence rules{.minified = minified, .built = true};
  normalise_for_print(ours, rules);
  normalise_for_print(back, rules);
  bool same;
  {
    // Contexts are left out here because the printed tree has been through hygiene and the
    // re-parsed one only through the resolver; the key check below covers bindings.
    auto ignore = IGNORE_CTXT_EQ_FLAG.enter(kIgnoreCtxtEq);
    same = eq_ignore_span(ours, back);
  }
  if (!same) {
    return "the printed text reads back as another tree:" +
           first_difference(without_positions(dump(ours)), without_positions(dump(back)));
  }
  // With the resolver in the chain both trees carry binding contexts: each
  // binding must print as a name of its own.
  if (h.before.empty() || !h.check_bindings) return "";
  Keys a, b;
  if (bindings) {
    Program named = clone(*bindings);
    // The same rules as for the re-parsed tree, so that both walks meet the identifiers in step.
    normalise_for_print(named, rules);
    visit_with(named, a);
  } else {
    visit_with(ours, a);
  }
  visit_with(back, b);
  if (a.keys.size() != b.keys.size()) return "the passes after the pass added or removed names";
  // The pairs must form a one-to-one mapping, and emplace keeps the first partner of each key. If
  // two bindings a#1 and a#2 both read back as a#3, the second pair finds a#3 already tied to a#1
  // and is reported; one binding that reads back as two is caught by the forward map.
  absl::flat_hash_map<Id, Id> forward, backward;
  for (std::size_t i = 0; i < a.keys.size() && i < b.keys.size(); ++i) {
    auto [f, f_new] = forward.emplace(a.keys[i], b.keys[i]);
    auto [r, r_new] = backward.emplace(b.keys[i], a.keys[i]);
    if (!(f->second == b.keys[i]) || !(r->second == a.keys[i])) {
      return "two bindings print as one name: " + a.keys[i].sym.to_string();
    }
  }
  return "";
}

RowRun run_row(const Harness& h, const PassFactory& make, std::string_view input, bool minify,
               const EmitterFactory& emitter) {
  RowRun out;
  // Arena, globals, source map and comments are new for each run, so nothing carries over between
  // rows or print styles. The result holds only strings and so outlives them.
  Arena arena;
  ArenaScope scope(arena);
  Globals globals;
  auto in_globals = GLOBALS.enter(globals);
  auto cm = std::make_shared<SourceMap>();
  SingleThreadedComments comments;
  RowContext row{Mark::make(), Mark::make(), h.syntax, cm, &comments};
  RowScope in_row(row);
  Parsed parsed = parse(*cm, h, input, &comments);
  if (!parsed.program) {
    // check_pass_row recognises this failure by its opening words, so the two texts must change
    // together.
    out.failure = "the input does not parse: " + parsed.error;
    return out;
  }
  helpers::Helpers helpers = helpers::new_helpers(h.external_helpers);
  auto in_helpers = helpers::HELPERS.enter(helpers);
  // Can run only once, as it moves the parsed program out.
  auto passes = [&](Handler&) -> Result<Unit, Error> {
    Program p = run_chain(h.before, std::move(*parsed.program));
    p = make().fold_program(std::move(p));
    std::optional<Program> before_after;
    // Copied before the tail, while identifiers still carry their contexts. With no passes after,
    // the final tree still has them and no copy is needed.
    if (!h.after.empty() && h.read_back) before_after.emplace(clone(p));
    p = run_chain(h.after, std::move(p));
    // The product's printer, with the settings of a file with default options.
    driver::PrintRequest req;
    req.comments = &comments;
    req.codegen_config.target = EsVersion::Es5;
    req.codegen_config.minify = minify;
    // A failed print leaves the lambda here with its error, which becomes the row's failure, and
    // the read-back is skipped.
    out.printed = QUARN_TRY(driver::Compiler::print(*cm, p, req)).code;
    if (h.read_back)
      out.mismatch =
          compare_with_printed(h, p, out.printed, minify, before_after ? &*before_after : nullptr);
    return ok();
  };
  try {
    if (emitter) {
      Handler handler(true, false, emitter(cm));
      auto in_handler = HANDLER.enter(handler);
      // Only an error result fails the row here; diagnostics go to the caller's emitter.
      if (auto r = passes(handler); !r.is_ok()) out.failure = r.error().to_string();
    } else {
      auto run = run_with_text_report<Unit>(cm, passes);
      if (!run.is_ok()) out.failure = "the passes failed: " + run.error().to_string();
    }
  } catch (const InternalError& e) {
    out.failure = e.message();
  }
  return out;
}

void expect_same_print(const Harness& h, const PassFactory& make, const PassFactory& reference,
                       std::span<const char* const> inputs) {
  for (const char* input : inputs) {
    for (bool minified : {false, true}) {
      RowRun run = run_row(h, make, input, minified);
      RowRun ref = run_row(h, reference, input, minified);
      EXPECT_EQ(run.failure, "") << input;
      EXPECT_EQ(run.mismatch, "") << input;
      EXPECT_EQ(run.printed, ref.printed) << input;
    }
  }
}

std::string check_pass_row(const Harness& h, const PassFactory& make, std::string_view input,
                           std::string_view readable, std::string_view minified) {
  std::string failures;
  for (bool minify : {false, true}) {
    std::string_view expected = minify ? minified : readable;
    const char* mode = minify ? "minified" : "readable";
    RowRun run = run_row(h, make, input, minify);
    // The input is the same for both styles, so a parse failure is reported once and without a
    // mode.
    if (run.failure.starts_with("the input does not parse")) return run.failure;
    if (!run.failure.empty()) return std::string(mode) + ": " + run.failure;
    // Mismatches and differing output are gathered rather than returned, so one call can report
    // both styles.
    if (!run.mismatch.empty()) failures += std::string(mode) + ": " + run.mismatch + "\n";
    // A row that leaves the minified form out has it read back, not compared.
    bool compared = !minify || !expected.empty() || readable.empty();
    if (compared && run.printed != expected) {
      failures += std::string(mode) + " output differs:\n    expected: " + std::string(expected) +
                  "\n    printed:  " + run.printed + "\n";
    }
  }
  return failures;
}

}  // namespace quarn::ast::testing
