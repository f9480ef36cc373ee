// Parsing the input (errors, the module kind, the debug text) and the filter
// that decides which comments are printed.
#include "quarn/driver/parse.h"

#include "quarn/ecma/ast/arena.h"
#include "support.h"

namespace quarn::driver {
namespace {

// Feeds short source strings to the parser entry point, and hand-made comment stores to the
// comment filter, then checks the filter once more through a whole compilation. The fixture's
// `parse` builds a new source map, handler and comment store for each call and flattens the
// outcome into a `Parsed`. Diagnostics reach that struct by a side path: the handler passes them
// to the emitter, which appends their text to the struct's vector. The fixture keeps the globals
// and the arena entered for the whole test, so they outlive the programs a test holds.
class CountingEmitter final : public DiagnosticEmitter {
 public:
  explicit CountingEmitter(std::vector<std::string>& out) : out_(out) {}
  void emit(const DiagnosticBuilder& b) override {
    std::string text;
    for (const MessagePart& part : b.diagnostic().message) text += part.text;
    out_.push_back(text);
  }

 private:
  // A reference, because the handler owns the emitter and both are gone when `parse` returns,
  // while the strings must remain.
  std::vector<std::string>& out_;
};

// Either `program` or `error` is set, while `diagnostics` may be filled even when the parser could
// carry on after an error. `cause` stays empty unless the error wraps another.
struct Parsed {
  std::optional<ast::Program> program;
  std::string error;
  std::string cause;
  std::vector<std::string> diagnostics;
};

class Parse : public ::testing::Test {
 protected:
  Parsed parse(const std::string& code, Syntax syntax = Syntax::make_es({}),
               options::IsModule kind = options::IsModule::True) {
    // Declared before the handler, whose emitter refers to its vector, so the vector is still
    // alive when the handler is destroyed.
    Parsed out;
    auto cm = std::make_shared<SourceMap>();
    auto fm = cm->new_source_file(std::make_shared<const FileName>(FileName::anon()), code);
    Handler handler(true, false, std::make_unique<CountingEmitter>(out.diagnostics));
    SingleThreadedComments comments;
    auto r = parse_source_file(*fm, handler, EsVersion::EsNext, syntax, kind, &comments);
    if (r) {
      out.program.emplace(std::move(r).value());
    } else {
      out.error = r.error().message;
      if (r.error().cause) out.cause = r.error().cause->message;
    }
    return out;
  }
  // The environment is shared by the whole process: left set, the variable would change the error
  // texts of later tests.
  void TearDown() override { ::unsetenv("QUARN_DEBUG"); }
  Globals globals_;
  // Member order matters: each guard comes after the object it enters, so it is released before
  // that object is destroyed.
  ScopedSlot<Globals, GlobalsSlotTag>::Guard guard_{GLOBALS.enter(globals_)};
  ast::Arena arena_;
  ast::ArenaScope scope_{arena_};
};

TEST_F(Parse, AnySyntaxErrorFailsAndEachIsReported) {
  Parsed one = parse("with (a) {}");
  EXPECT_FALSE(one.program);
  EXPECT_EQ(one.error, "Syntax Error");
  EXPECT_EQ(one.diagnostics.size(), 1u);

  // `delete x` and `with` are barred in strict code, which a module is, yet the parser goes on
  // after them; it stops at `a b`.
  Parsed three = parse("delete x; with (a) {} a b");
  EXPECT_EQ(three.error, "Syntax Error");
  ASSERT_EQ(three.diagnostics.size(), 3u);
  // The recovered errors come first, the one that stopped the parse last.
  Parsed fatal_alone = parse("a b");
  ASSERT_EQ(fatal_alone.diagnostics.size(), 1u);
  EXPECT_EQ(three.diagnostics.back(), fatal_alone.diagnostics[0]);
}

TEST_F(Parse, ModuleKinds) {
  using K = options::IsModule;
  EXPECT_TRUE(parse("a;", Syntax::make_es({}), K::True).program->is_module());
  EXPECT_TRUE(parse("a;", Syntax::make_es({}), K::False).program->is_script());
  // With `Unknown` the content decides: `a;` gives a script, and the import in the next line gives
  // a module.
  EXPECT_TRUE(parse("a;", Syntax::make_es({}), K::Unknown).program->is_script());
  EXPECT_TRUE(parse("import a from 'a';", Syntax::make_es({}), K::Unknown).program->is_module());
  EXPECT_EQ(parse("import a from 'a';", Syntax::make_es({}), K::False).error, "Syntax Error");
}

TEST_F(Parse, DebugSwitchAddsTheParserConfiguration) {
  TsSyntax ts;
  ts.tsx = true;
  // Near misses of "1": the value must match exactly, so "1 " with its trailing space leaves the
  // plain error.
  for (const char* value : {"true", "11", "", "1 "}) {
    ::setenv("QUARN_DEBUG", value, 1);
    EXPECT_EQ(parse("let = ;").error, "Syntax Error") << value;
  }
  ::setenv("QUARN_DEBUG", "1", 1);
  Parsed p = parse("let = ;", Syntax::make_ts(ts));
  // With the switch on, the configuration becomes the outer message and the syntax error moves
  // into its cause.
  EXPECT_EQ(p.error,
            "Parser config: Typescript(TsSyntax { tsx: true, decorators: false, dts: false, "
            "no_early_errors: false, disallow_ambiguous_jsx_like: false })");
  EXPECT_EQ(p.cause, "Syntax Error");
  EXPECT_TRUE(parse("let a;").program);
  EXPECT_EQ(render_syntax(Syntax::make_es({})),
            "Es(EsSyntax { jsx: false, fn_bind: false, decorators: false, "
            "decorators_before_export: false, export_default_from: false, import_attributes: "
            "false, allow_super_outside_method: false, allow_return_outside_function: false, "
            "auto_accessors: false, explicit_resource_management: false })");
}

TEST(CommentFilter, PreservedComments) {
  // The kind matters for `!`, which keeps a block comment but not a line one. `@license` is found
  // inside longer text, as in "x@licensed", but its case must match.
  struct Case {
    CommentKind kind;
    const char* text;
    bool kept;
  } cases[] = {
      {CommentKind::Block, "! keep me", true},    {CommentKind::Line, "! not me", false},
      {CommentKind::Block, " #__PURE__ ", true},  {CommentKind::Line, "@license MIT", true},
      {CommentKind::Line, "x@licensed", true},    {CommentKind::Block, "@LICENSE", false},
      {CommentKind::Line, "@preserve", true},     {CommentKind::Line, "@copyright", true},
      {CommentKind::Line, "@cc_on", true},        {CommentKind::Block, "__INLINE__", true},
      {CommentKind::Block, "__NOINLINE__", true}, {CommentKind::Block, " @vite-ignore ", true},
      {CommentKind::Block, " plain ", false},     {CommentKind::Block, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_preserved_comment({c.kind, {}, Atom(c.text)}), c.kept) << c.text;
}

TEST(CommentFilter, Settings) {
  using K = options::CommentsOption::Kind;
  // Built anew for each case, since the filter changes the store in place.
  auto store = [] {
    SingleThreadedComments c;
    c.add_leading_comment(BytePos(1), {CommentKind::Block, {}, Atom("!license")});
    c.add_leading_comment(BytePos(1), {CommentKind::Line, {}, Atom("plain")});
    c.add_leading_comment(BytePos(5), {CommentKind::Line, {}, Atom("plain")});
    c.add_trailing_comment(BytePos(9), {CommentKind::Block, {}, Atom("#__PURE__")});
    return c;
  };
  // Expected counts per position. For `Some`, position 1 keeps "!license" and loses "plain" (1),
  // position 5 loses its only comment (0), and position 9 keeps "#__PURE__" (1).
  struct Case {
    options::CommentsOption keep;
    size_t at1, at5, at9;
  } cases[] = {
      {{K::Bool, true}, 2, 1, 1},  {{K::All, false}, 2, 1, 1},  {{K::Unset, false}, 2, 1, 1},
      {{K::Bool, false}, 0, 0, 0}, {{K::Some, false}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SingleThreadedComments s = store();
    filter_output_comments(s, c.keep);
    // `value_or` makes a missing entry count as 0, the same as an empty list, hence the separate
    // check below.
    EXPECT_EQ(s.get_leading_comments(BytePos(1)).value_or(CommentList{}).size(), c.at1);
    EXPECT_EQ(s.get_leading_comments(BytePos(5)).value_or(CommentList{}).size(), c.at5);
    EXPECT_EQ(s.get_trailing_comments(BytePos(9)).value_or(CommentList{}).size(), c.at9);
    // Emptied positions are gone, not left as empty lists.
    if (c.at5 == 0) {
      EXPECT_FALSE(s.get_leading_comments(BytePos(5)).has_value());
    }
  }
}

TEST(CommentFilter, TheRoadAppliesTheSettingBeforePrinting) {
  const char* code = "/*! keep */\n// drop\nlet a = /* @__PURE__ */ f();\n";
  auto all = testing::compile(code, "/w/a.js", "{}");
  auto some = testing::compile(code, "/w/a.js", R"({"minify": true})");
  auto none =
      testing::compile(code, "/w/a.js", R"({"jsc": {"minify": {"format": {"comments": false}}}})");
  ASSERT_TRUE(all.output && some.output && none.output);
  EXPECT_EQ(all.output->code, "/*! keep */ // drop\nvar a = /* @__PURE__ */ f();\n");
  // `minify` alone drops only the plain comment; `comments: false` in the next check drops the
  // preserved ones too, and leaves the spacing unminified.
  EXPECT_EQ(some.output->code, "/*! keep */var a=/* @__PURE__ */f();");
  EXPECT_EQ(none.output->code, "var a = f();\n");
}

}  // namespace
}  // namespace quarn::driver
