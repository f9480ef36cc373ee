// Comment re-filing and source-map names over parsed programs.
#include "quarn/driver/comment_refiling.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "quarn/driver/parse.h"
#include "quarn/driver/source_map_names.h"
#include "quarn/ecma/ast/arena.h"
#include "support.h"

namespace quarn::driver {
namespace {

// What a pass that removes a node does: the first item goes. The one place
// these tests touch the tree's containers.
void drop_first_item(ast::Program& p) {
  ast::Module& m = p.as_module();
  ast::Vec<ast::ModuleItem> rest;
  for (uint32_t i = 1; i < m.body.size(); ++i) rest.push_back(std::move(m.body[i]));
  m.body = std::move(rest);
}

class Refile : public ::testing::Test {
 protected:
  ast::Program parse(const std::string& code, Syntax syntax = Syntax::make_es({})) {
    fm_ = cm_.new_source_file(std::make_shared<const FileName>(FileName::anon()), code);
    Handler handler(true, false, nullptr);
    return parse_source_file(*fm_, handler, EsVersion::EsNext, syntax, options::IsModule::True,
                             &comments_)
        .value();
  }
  BytePos at(const std::string& needle) {
    return fm_->start_pos() + static_cast<uint32_t>(fm_->text().find(needle));
  }
  std::vector<std::string> texts(std::optional<CommentList> list) {
    std::vector<std::string> out;
    for (const Comment& c : list.value_or(CommentList{})) out.emplace_back(c.text.str());
    return out;
  }
  using Texts = std::vector<std::string>;

  Globals globals_;
  ScopedSlot<Globals, GlobalsSlotTag>::Guard guard_{GLOBALS.enter(globals_)};
  ast::Arena arena_;
  ast::ArenaScope scope_{arena_};
  SourceMap cm_;
  SourceFilePtr fm_;
  SingleThreadedComments comments_;
};

TEST_F(Refile, CommentsOfRemovedNodesMoveToTheNextNode) {
  ast::Program p = parse("/*a*/ first(); /*b*/\n// c\nsecond(arg); /*d*/ third() /*e*/;\n// f\n");
  drop_first_item(p);

  CommentRefiling(comments_).run(p);
  EXPECT_EQ(texts(comments_.get_leading_comments(at("second"))), (Texts{"a", "b", " c"}));
  EXPECT_EQ(texts(comments_.get_leading_comments(at("third"))), Texts{"d"});
  // After the start of the last node: trailing at the greatest end.
  BytePos end = at("third() /*e*/;") + static_cast<uint32_t>(std::string("third() /*e*/;").size());
  EXPECT_EQ(texts(comments_.get_trailing_comments(end)), (Texts{"e", " f"}));
  // Every node start got an entry, empty ones included, which count as none.
  EXPECT_TRUE(comments_.get_leading_comments(at("arg")).has_value());
  EXPECT_FALSE(comments_.has_leading_comments(at("arg")));
}

TEST_F(Refile, LeadingBeforeTrailingAtOnePositionAndOnlyComments) {
  ast::Program p = parse("a; b;");
  BytePos b = at("b;");
  comments_.add_trailing_comment(b - 1, {CommentKind::Block, {}, Atom("trailing")});
  comments_.add_leading_comment(b - 1, {CommentKind::Block, {}, Atom("leading")});
  comments_.add_leading_comment(BytePos(BytePos::kReservedStart + 3),
                                {CommentKind::Block, {}, Atom("generated")});
  CommentRefiling(comments_).run(p);
  EXPECT_EQ(texts(comments_.get_leading_comments(b)), (Texts{"leading", "trailing"}));
  EXPECT_EQ(texts(comments_.get_trailing_comments(at("b;") + 2)), Texts{"generated"});

  SingleThreadedComments only;
  comments_ = only;
  ast::Program empty = parse("// x\n/* y */\n");
  CommentRefiling(comments_).run(empty);
  // Filed at the program's start, where the printer reads them.
  EXPECT_EQ(texts(comments_.get_leading_comments(ast::span_of(empty).lo)), (Texts{" x", " y "}));
}

TEST_F(Refile, TheRoadRefilesOnlyWithPreserveAllComments) {
  // The extension pass drops the first statement; its comment survives only
  // when the comments are re-filed.
  struct DropFirst : ast::Fold {
    ast::Program fold_program(ast::Program p) override {
      drop_first_item(p);
      return p;
    }
  };
  for (auto [options, expected] :
       {std::pair{R"({"jsc": {"preserveAllComments": true}})", "// keep\nsecond();\n"},
        {R"({})", "second();\n"}}) {
    Compiler compiler(std::make_shared<SourceMap>());
    auto cm = compiler.new_call_source_map();
    auto fm = cm->new_source_file(std::make_shared<const FileName>(FileName::anon()),
                                  "first(); // keep\nsecond();\n");
    Handler handler(true, false, nullptr);
    SingleThreadedComments comments;
    auto out = compiler.process_js_with_custom_pass(
        cm, fm, std::nullopt, handler, testing::read_options_or_fail(options), comments,
        [](const ast::Program&) { return std::make_unique<DropFirst>(); }, nullptr);
    ASSERT_TRUE(out.is_ok()) << out.error().to_string();
    EXPECT_EQ(out->code, expected) << options;
  }
}

TEST_F(Refile, SourceMapNamesSkipTypes) {
  TsSyntax ts;
  ast::Program p = parse(
      "interface I { x: T }\ntype A = B;\nenum E { M = f }\n"
      "const o: Ty<U> = { short, key: v.prop };\nfunction g<T>(a: T): R { return a; }\n",
      Syntax::make_ts(ts));
  SourceMapNames names;
  collect_source_map_names(p, names);
  std::vector<std::string> found;
  for (const auto& [pos, atom] : names) found.emplace_back(atom.str());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Texts{"E", "M", "a", "a", "f", "g", "key", "o", "prop", "short", "v"}));
  EXPECT_EQ(names.at(at("short")), Atom("short"));
}

// The names in position order, each at its identifier: imports and exports
// of every form, a class's heritage (walked before its body), decorators of
// members and parameters, declarators with and without a value, calls of
// calls, members of members, with the expressions around them, object
// literals and patterns, and JSX attributes of each kind.
TEST_F(Refile, SourceMapNamesOfEachForm) {
  TsSyntax ts;
  ts.decorators = true;
  ts.tsx = true;
  const std::pair<const char*, Texts> cases[] = {
      {"import d, { a, b as c, \"s-t\" as u } from 'm';\nimport * as ns from 'n' with { type: "
       "'json' };\n",
       {"d", "a", "b", "c", "u", "ns", "type"}},
      {"let a, b, d;\nexport { a, b as c, d as \"e-f\" };\nexport * as ns from 'm';\n"
       "export { g as default } from 'h';\n",
       {"a", "b", "d", "a", "b", "c", "d", "ns", "g", "default"}},
      {"class A extends B.C {\n  @dec m(@p x, y = z) { return f(x)(y); }\n  @q r = s;\n}\n"
       "const K = class extends L { n = o; };\n",
       {"A", "B", "C", "dec", "m", "p", "x", "y", "z", "f", "x", "y", "q", "r", "s", "K", "L", "n",
        "o"}},
      {"let v = (a + b) ? -c : d.e[f], w;\nnew G(h, ...i).j.k(l);\n",
       {"v", "a", "b", "c", "d", "e", "f", "w", "G", "h", "i", "j", "k", "l"}},
      {"const { a, b: [c], d = e, ...f } = g;\nh({ i, j: k, ...l, m() {} });\n",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}},
      {"const x = <A.B c=\"d\" e={f} {...g} h:i=\"j\" n={<o />}><k.l /></A.B>;\n",
       {"x", "A", "B", "c", "e", "f", "g", "h", "i", "n", "o", "k", "l", "A", "B"}},
  };
  for (const auto& [code, expected] : cases) {
    ast::Program p = parse(code, Syntax::make_ts(ts));
    SourceMapNames names;
    collect_source_map_names(p, names);
    Texts found;
    for (const auto& [pos, atom] : names) {
      found.emplace_back(atom.str());
      EXPECT_EQ(fm_->text().substr(pos.value - fm_->start_pos().value, atom.str().size()),
                atom.str())
          << code;
    }
    EXPECT_EQ(found, expected) << code;
  }
}

// Names added out of order come out by position, the last added of a
// position winning: nearly in order, shuffled, reversed (more moves than
// putting names in place one by one may take) and with repeats.
TEST(SourceMapNames, OrderedWithTheLastOfAPositionKept) {
  uint32_t seed = 11;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int kind = 0; kind < 4; ++kind) {
    for (size_t n : {2u, 40u, 3000u}) {
      std::vector<uint32_t> order;
      for (uint32_t i = 0; i < n; ++i) order.push_back(1 + (kind == 3 ? i / 3 : i));
      if (kind == 0)
        for (size_t i = 0; i + 1 < n; i += 7) std::swap(order[i], order[i + 1]);
      if (kind == 1 || kind == 3)
        for (size_t i = n; i > 1; --i) std::swap(order[i - 1], order[next() % i]);
      if (kind == 2) std::reverse(order.begin(), order.end());
      SourceMapNames names;
      std::vector<std::pair<uint32_t, std::string>> want;
      for (size_t i = 0; i < order.size(); ++i) {
        std::string text = "n" + std::to_string(i);
        names.add(BytePos(order[i]), Atom(text));
        want.emplace_back(order[i], text);
      }
      names.finish();
      std::stable_sort(want.begin(), want.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<std::pair<uint32_t, std::string>> kept;
      for (size_t i = 0; i < want.size(); ++i)
        if (i + 1 == want.size() || want[i + 1].first != want[i].first) kept.push_back(want[i]);
      std::vector<std::pair<uint32_t, std::string>> got;
      for (const auto& [pos, atom] : names) got.emplace_back(pos.value, std::string(atom.str()));
      EXPECT_EQ(got, kept) << kind << " " << n;
    }
  }
}

}  // namespace
}  // namespace quarn::driver
