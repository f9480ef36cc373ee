// Parsing the helper texts once per process, and the marked copies of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "helper_test_util.h"
#include "quarn/common/atom.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/lasting_atoms.h"
#include "quarn/ecma/transforms/base/helpers/inline_helpers.h"

namespace quarn::helpers {
namespace {

using testing::Compilation;

// The top-level function and variable names of a statement list, in order.
std::vector<std::string> declared_names(const ast::Vec<ast::Stmt>& stmts) {
  // Statements that are not declarations are skipped, and a `var` gives one name per declarator.
  // Each declarator must be named by a plain identifier, since the result of get_ident() is
  // dereferenced.
  std::vector<std::string> out;
  for (const ast::Stmt& s : stmts) {
    const ast::Decl* d = s.get_decl();
    if (d == nullptr) continue;
    if (const ast::FnDecl* f = d->get_fn()) out.push_back(f->ident.sym.to_string());
    if (const auto* v = d->get_var())
      for (const ast::VarDeclarator& decl : (*v)->decls)
        out.push_back(decl.name.get_ident()->id.sym.to_string());
  }
  return out;
}

// Every identifier of a node with its context, in traversal order.
class IdentCollector : public ast::Visit {
 public:
  // Stores a copy of the identifier, not a pointer into the tree that was walked.
  void visit_ident(const ast::Ident& n) override { idents.push_back(n); }
  std::vector<ast::Ident> idents;
  // Gives one entry per occurrence, repeats included, so a test can check both how often a name
  // appears and whether its occurrences share a binding.
  std::vector<SyntaxContext> contexts_of(std::string_view sym) const {
    std::vector<SyntaxContext> out;
    for (const ast::Ident& i : idents)
      if (i.sym == sym) out.push_back(i.ctxt);
    return out;
  }
};

IdentCollector collect(const ast::Stmt& s) {
  IdentCollector c;
  c.visit_stmt(s);
  return c;
}

ast::Vec<ast::Stmt> build_with(Helpers& h) {
  ast::Vec<ast::Stmt> out;
  // build_inline_helpers takes no record argument, so the record has to be installed in HELPERS
  // while it runs. Requests must come before this call, because the list is built from the flags
  // set by then.
  HELPERS.set(h, [&] { build_inline_helpers(out); });
  return out;
}

TEST(HelperTexts, EveryTextParsesAndDeclaresItsHelper) {
  for (std::size_t i = 0; i < kHelperCount; ++i) {
    const HelperInfo& info = helper_table()[i];
    const ast::Vec<ast::Stmt>& stmts = helper_statements(static_cast<HelperId>(i));
    std::vector<std::string> names = declared_names(stmts);
    // The helper is looked for anywhere in the list, as its text may declare companions before it.
    EXPECT_NE(std::find(names.begin(), names.end(), std::string(info.ident)), names.end())
        << info.name;
    // Cached statements belong to no compilation.
    for (const ast::Stmt& s : stmts)
      for (const ast::Ident& id : collect(s).idents) EXPECT_TRUE(id.ctxt.is_empty()) << info.name;
  }
}

TEST(HelperTexts, CompanionNames) {
  // In these texts the companions come first and the helper itself last. Tests that index into a
  // built list depend on that order.
  EXPECT_EQ(declared_names(helper_statements(HelperId::CreateClass)),
            (std::vector<std::string>{"_defineProperties", "_create_class"}));
  EXPECT_EQ(declared_names(helper_statements(HelperId::ClassPrivateFieldLooseKey)),
            (std::vector<std::string>{"id", "_class_private_field_loose_key"}));
  EXPECT_EQ(declared_names(helper_statements(HelperId::Set)),
            (std::vector<std::string>{"set", "_set"}));
  EXPECT_EQ(declared_names(helper_statements(HelperId::ApplyDecs2203R)),
            (std::vector<std::string>{"applyDecs2203RFactory", "_apply_decs_2203_r"}));
}

TEST(InlineHelpers, NothingRequestedAddsNothing) {
  Compilation c;
  Helpers h = new_helpers(false);
  EXPECT_EQ(build_with(h).size(), 0u);
}

TEST(InlineHelpers, SlicedToArrayBringsItsListInTableOrder) {
  Compilation c;
  Helpers h = new_helpers(false);
  // One request yields six declarations, the helper and its five dependencies, at table indexes 1,
  // 2, 52, 56, 68 and 80. So _sliced_to_array (68) stands before _unsupported_iterable_to_array
  // (80), although it depends on it.
  HELPERS.set(h, [] { request_helper_sliced_to_array(); });
  EXPECT_EQ(declared_names(build_with(h)),
            (std::vector<std::string>{"_array_like_to_array", "_array_with_holes",
                                      "_iterable_to_array_limit", "_non_iterable_rest",
                                      "_sliced_to_array", "_unsupported_iterable_to_array"}));
}

TEST(InlineHelpers, TopLevelNamesShareTheHelperContext) {
  Compilation c;
  Helpers h = new_helpers(false);
  // The requests run in the opposite order to the expected output, so the check below shows that
  // the table decides the order and not the requests.
  HELPERS.set(h, [] {
    request_helper_create_class();
    request_helper_class_private_field_loose_key();
  });
  ast::Vec<ast::Stmt> out = build_with(h);
  // Asserted rather than expected, because the checks below address the four statements by
  // position.
  ASSERT_EQ(declared_names(out), (std::vector<std::string>{"id", "_class_private_field_loose_key",
                                                           "_defineProperties", "_create_class"}));
  SyntaxContext base = h.context();
  // The call from _create_class to _defineProperties binds.
  for (SyntaxContext ctxt : collect(out[3]).contexts_of("_defineProperties")) EXPECT_EQ(ctxt, base);
  // Comparing with a one-element vector checks the count as well: the name occurs once in this
  // statement, as its own declaration.
  EXPECT_EQ(collect(out[2]).contexts_of("_defineProperties"), std::vector<SyntaxContext>{base});
  // `var id = 0;` and the id the function increments are one binding.
  EXPECT_EQ(collect(out[0]).contexts_of("id"), std::vector<SyntaxContext>{base});
  EXPECT_EQ(collect(out[1]).contexts_of("id"), std::vector<SyntaxContext>{base});
}

TEST(InlineHelpers, LocalsGetContextsOfTheirOwn) {
  Compilation c;
  Helpers h = new_helpers(false);
  HELPERS.set(h, [] { request_helper_to_consumable_array(); });
  ast::Vec<ast::Stmt> out = build_with(h);
  SyntaxContext base = h.context();
  // _array_like_to_array(arr, len) and _array_without_holes(arr) both name a
  // parameter arr: two bindings, neither in the helper context.
  auto arr_in = [&](std::size_t i) {
    // A parameter and its uses are one binding, so all occurrences within a function must agree.
    // The common context is returned so that two functions can be compared.
    std::vector<SyntaxContext> ctxts = collect(out[i]).contexts_of("arr");
    EXPECT_FALSE(ctxts.empty());
    for (SyntaxContext ctxt : ctxts) EXPECT_EQ(ctxt, ctxts.front());
    return ctxts.front();
  };
  ASSERT_EQ(declared_names(out)[0], "_array_like_to_array");
  ASSERT_EQ(declared_names(out)[1], "_array_without_holes");
  SyntaxContext a = arr_in(0), b = arr_in(1);
  EXPECT_NE(a, b);
  EXPECT_NE(a, base);
  EXPECT_NE(b, base);
  // A local variable and a call of another helper in one function.
  IdentCollector holes = collect(out[1]);
  EXPECT_EQ(holes.contexts_of("_array_like_to_array"), std::vector<SyntaxContext>{base});
  EXPECT_EQ(holes.contexts_of("_array_without_holes"), std::vector<SyntaxContext>{base});
  // Array is no local of this function, so it gets the helper context just as the top-level names
  // do. Only names bound inside a function move to another context.
  EXPECT_EQ(holes.contexts_of("Array"), std::vector<SyntaxContext>{base});
  IdentCollector like = collect(out[0]);
  std::vector<SyntaxContext> copy = like.contexts_of("copy");
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_NE(copy[0], base);
  // `copy` has the same context as the parameter `arr` of its function: the two locals share one
  // context instead of getting one per name.
  EXPECT_EQ(copy[0], a);
  EXPECT_EQ(copy[1], a);
}

TEST(InlineHelpers, NestedFunctionsAndTopLevelVariables) {
  Compilation c;
  Helpers h = new_helpers(false);
  HELPERS.set(h, [] { request_helper_async_to_generator(); });
  ast::Vec<ast::Stmt> out = build_with(h);
  // No other helper is pulled in here. The second statement comes from the same text, which
  // declares asyncGeneratorStep ahead of the helper, so out[1] is the helper.
  ASSERT_EQ(declared_names(out),
            (std::vector<std::string>{"asyncGeneratorStep", "_async_to_generator"}));
  SyntaxContext base = h.context();
  IdentCollector outer = collect(out[1]);
  // `gen` is declared in the promise executor and read by the nested functions.
  std::vector<SyntaxContext> gen = outer.contexts_of("gen");
  ASSERT_EQ(gen.size(), 3u);
  EXPECT_EQ(gen[0], gen[1]);
  EXPECT_EQ(gen[0], gen[2]);
  EXPECT_NE(gen[0], base);
  // `fn` is the outer function's parameter, a context apart from `gen`'s.
  std::vector<SyntaxContext> fn = outer.contexts_of("fn");
  ASSERT_EQ(fn.size(), 2u);
  EXPECT_EQ(fn[0], fn[1]);
  EXPECT_NE(fn[0], gen[0]);
  EXPECT_EQ(outer.contexts_of("asyncGeneratorStep"), (std::vector<SyntaxContext>{base, base}));

  // A variable at the top level of a text is shared with its function.
  Helpers j = new_helpers(false);
  ast::Vec<ast::Stmt> jsx;
  HELPERS.set(j, [&] {
    // Jsx is not among the requestable helpers, so its flag is set on the record itself. The list
    // is then built under the same install.
    j.request(HelperId::Jsx);
    build_inline_helpers(jsx);
  });
  for (const ast::Stmt& s : jsx)
    for (SyntaxContext ctxt : collect(s).contexts_of("REACT_ELEMENT_TYPE"))
      EXPECT_EQ(ctxt, j.context());
}

TEST(InlineHelpers, RecordsGetTheirOwnCopies) {
  Compilation c;
  std::vector<SyntaxContext> ctxts;
  std::size_t parses = 0;
  for (int round = 0; round < 2; ++round) {
    Helpers h = new_helpers(false);
    HELPERS.set(h, [] { request_helper_class_call_check(); });
    ast::Vec<ast::Stmt> out = build_with(h);
    ASSERT_EQ(out.size(), 1u);
    ctxts.push_back(collect(out[0]).contexts_of("_class_call_check").at(0));
    EXPECT_EQ(ctxts.back(), h.context());
    // The count is taken after the first round and not compared with a fixed number, since other
    // tests in this process may have filled cells already. Only a parse in the second round can
    // change it.
    if (round == 0) parses = process_helper_cache().parse_count();
  }
  // The text was parsed once, and the cached tree was not touched by the marker.
  EXPECT_EQ(process_helper_cache().parse_count(), parses);
  // Each record has a mark of its own, so the same helper built for two records gives names with
  // different contexts.
  EXPECT_NE(ctxts[0], ctxts[1]);
  for (const ast::Ident& id : collect(helper_statements(HelperId::ClassCallCheck)[0]).idents)
    EXPECT_TRUE(id.ctxt.is_empty());
}

TEST(HelperCache, FilledDuringACompilationOutlivesIt) {
  // The cache lives for the process; a compilation that fills it must leave
  // names that the next one can read (AddressSanitizer sees a dangling one),
  // and that equal its own names of the same texts.
  std::array<std::string_view, 1> texts = {
      "function _cache_only_helper(cache_only_param) { return cache_only_param; }"};
  // A cache over a text of its own is sure to be empty here, so the fill happens inside the
  // session below and not in an earlier test.
  HelperStatementCache cache(texts);
  {
    AtomSession session;
    AtomSession::Scope scope(session);
    // Made before the cache parses, so the session already holds this text when the fill runs. The
    // parsed name must still compare equal to it.
    Atom own("cache_only_param");
    std::vector<ast::Ident> idents = collect(cache.get(0)[0]).idents;
    // The three are the function's name, its parameter and the returned variable, which makes
    // idents[1] the parameter.
    ASSERT_EQ(idents.size(), 3u);
    EXPECT_EQ(idents[1].sym, own);
  }
  // The session that was active during the fill ended with the block above, so from here on the
  // cached names are read without it.
  AtomSession session;
  AtomSession::Scope scope(session);
  EXPECT_EQ(declared_names(cache.get(0)), std::vector<std::string>{"_cache_only_helper"});
  for (const ast::Ident& id : collect(cache.get(0)[0]).idents)
    EXPECT_TRUE(id.sym == Atom("cache_only_param") || id.sym == Atom("_cache_only_helper"))
        << id.sym.str();
  // Neither reading the cell nor building the two atoms for the comparison may leave an entry in
  // this session.
  EXPECT_EQ(session.size(), 0u);
}

TEST(HelperCache, FailedCellStaysFailed) {
  std::array<std::string_view, 2> texts = {"function _ok() {}", "function _broken( {"};
  HelperStatementCache cache(texts);
  EXPECT_EQ(cache.get(0).size(), 1u);
  std::string first;
  try {
    cache.get(1);
    ADD_FAILURE() << "a broken text parsed";
  } catch (const InternalError& e) {
    first = e.message();
  }
  EXPECT_TRUE(first.starts_with("Error occurred while parsing error: ")) << first;
  // The prefix alone is not enough: the parser's own message has to follow it.
  EXPECT_GT(first.size(), std::string_view("Error occurred while parsing error: ").size());
  try {
    cache.get(1);
    ADD_FAILURE() << "a failed cell was filled again";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message(), first);
  }
  // Three calls of get so far make two parses, one per text. The failed attempt counts as a parse,
  // and asking for that cell again throws the same message without another one.
  EXPECT_EQ(cache.parse_count(), 2u);
  // A failed cell does not affect its neighbour.
  EXPECT_EQ(cache.get(0).size(), 1u);
}

TEST(HelperCache, ConcurrentFillsFromManyThreadsHappenOnce) {
  std::array<std::string_view, kHelperCount> texts;
  for (std::size_t i = 0; i < kHelperCount; ++i) texts[i] = helper_table()[i].source;
  HelperStatementCache cache(texts);
  constexpr int kThreads = 8;
  // Holds the address each thread got for each cell. Every thread writes only its own row, so the
  // rows need no lock.
  std::vector<std::array<const void*, kHelperCount>> seen(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // A start line: each thread spins until all eight have arrived, so that the fills can
      // overlap instead of running one thread after another.
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      // Each thread walks the cells in its own order.
      for (std::size_t k = 0; k < kHelperCount; ++k) {
        // Thread t starts at cell 13t and moves on by 2t+1, wrapping at the end. Thread 2 visits
        // 26, 31, 36 and so on, and at k = 15 reaches 101 % 101 = 0. The table size, 101, is
        // prime, so every step from 1 to 15 visits each cell exactly once.
        std::size_t i = (k * (2 * t + 1) + t * 13) % kHelperCount;
        seen[t][i] = &cache.get(i);
      }
    });
  }
  for (auto& th : threads) th.join();
  // Equal addresses mean that all threads were handed the same stored list and not equal copies.
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
  EXPECT_EQ(cache.parse_count(), kHelperCount);
  for (std::size_t i = 0; i < kHelperCount; ++i) EXPECT_GT(cache.get(i).size(), 0u);
}

// Compilations on several threads fill the process-wide cache at once.
TEST(HelperCache, ConcurrentCompilationsShareTheProcessCache) {
  constexpr int kThreads = 8;
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Compilation and record belong to the thread; the parsed texts are what the threads share.
      Compilation c;
      Helpers h = new_helpers(false);
      HELPERS.set(h, [&] {
        // Every thread asks for all requestable helpers, starting at a different one.
        for (std::size_t k = 0; k < kHelperCount; ++k) {
          // Thread 3 starts at index 33 and wraps to 0 at k = 68.
          std::size_t i = (k + t * 11) % kHelperCount;
          if (helper_table()[i].requestable) detail::request_helper(static_cast<HelperId>(i));
        }
        ast::Vec<ast::Stmt> out;
        build_inline_helpers(out);
        names[t] = declared_names(out);
      });
    });
  }
  for (auto& th : threads) th.join();
  // The 63 requestable helpers can declare more than 90 names because dependencies and companions
  // add theirs.
  EXPECT_GT(names[0].size(), 90u);
  // The threads made their requests in different orders, yet the lists match, since table order
  // decides.
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(names[t], names[0]);
}

}  // namespace
}  // namespace quarn::helpers
