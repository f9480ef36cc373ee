// The style hash and the class-name and style-element builders, printed.
#include "quarn/styled_jsx/utils.h"

#include "quarn/styled_jsx/transform_css.h"

#include <gtest/gtest.h>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/codegen/codegen.h"

namespace quarn::styled_jsx {
namespace {

namespace b = ast::build;

// Member order matters here: C++ destroys members in reverse, so the arena scope ends before its
// arena, and the guard g leaves the slot before the globals it points at go away.
struct Tree {
  Globals globals;
  decltype(GLOBALS.enter(globals)) g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope{arena};
  SourceMap cm;

  // Wraps the expression in a module of one expression statement and prints it minified. That is
  // why the expected texts in these tests end in a semicolon and have no optional spaces.
  std::string print(ast::Expr e) {
    ast::Vec<ast::ModuleItem> body;
    body.push_back(b::module_item_stmt(b::stmt_expr(b::boxed(std::move(e)))));
    std::string out;
    codegen::CodegenConfig cfg;
    cfg.minify = true;
    EXPECT_TRUE(
        codegen::print_program(cfg, &cm, nullptr, b::program_module({.body = std::move(body)}), out)
            .is_ok());
    return out;
  }
};

// Each name in exprs becomes an identifier expression, so {"a", "b"} shows up in printed output as
// [a,b].
InlineStyle inline_style(std::string hash, bool dynamic, std::vector<const char*> exprs = {}) {
  InlineStyle s;
  s.hash = std::move(hash);
  s.is_dynamic = dynamic;
  for (const char* e : exprs) s.expressions.push_back(b::boxed(b::expr_ident(Atom(e))));
  return s;
}

// The hash expression is the member access name.__hash, which the expected texts show inside a
// template literal as ${a.__hash}.
ReferencedStyle referenced(const char* name, bool global) {
  return ReferencedStyle{b::member_named(b::boxed(b::expr_ident(Atom(name))), "__hash"),
                         b::ident(Atom(name)), global};
}

// Computed with an independent SipHash-1-3 (zero key, 64-bit output), itself
// checked against the published SipHash-2-4 vector.
TEST(StyledJsxHash, KnownAnswers) {
  const struct {
    std::string_view text;
    const char* hex;
  } rows[] = {
      {"", "d1fba762150c532c"},
      {"a", "407448d2b89b1813"},
      {"div { color: red; }", "72a909bb4d576da7"},
      {"0123456789abcdef", "1d42b30f7e060c24"},  // two whole blocks, then the length alone
      {"p{content:\"\xc3\xa9\"}", "c142b349fd2da48a"},
  };
  // The stream operator adds the input text to a failure, since the hex strings alone would not
  // tell which row broke. The last row holds a two-byte UTF-8 character, so the hash is checked on
  // bytes above 0x7f too.
  for (const auto& r : rows) EXPECT_EQ(hash_to_hex(r.text), r.hex) << r.text;
}

TEST(StyledJsxBuilders, StringLiteralsReadBackslashBacktick) {
  Tree t;
  // The C++ literal is a, backslash, backtick, b. The backslash before a backtick is dropped,
  // while in the next check the one before b stays and is printed doubled.
  EXPECT_EQ(t.print(make_string_literal("a\\`b")), "\"a`b\";");
  EXPECT_EQ(t.print(make_string_literal("a\\b`")), "\"a\\\\b`\";");
}

// Static styles share one class: their hashes are joined with commas in list order and hashed
// again. A dynamic style is hashed together with that class when there is one, so d_after differs
// from d_alone.
TEST(StyledJsxBuilders, ClassNames) {
  Tree t;
  const std::string s1 = "jsx-" + hash_to_hex("h1");
  const std::string s12 = "jsx-" + hash_to_hex("h1,h2");
  const std::string d_alone = hash_to_hex("d");
  const std::string d_after = hash_to_hex("d" + s1);
  // Returns the static class and the printed expression, with "-" for whichever is absent, so a
  // row can tell a missing value from an empty one.
  auto names = [&](auto&&... styles) {
    std::vector<StyleBlock> list;
    (list.emplace_back(std::move(styles)), ...);
    ClassNames n = build_class_names(list, "_JSXStyle");
    return std::pair(n.static_class.value_or("-"), n.expr ? t.print(std::move(*n.expr)) : "-");
  };
  using P = std::pair<std::string, std::string>;
  // No styles give neither a class nor an expression, so a caller has to handle both being absent.
  EXPECT_EQ(names(), P("-", "-"));
  EXPECT_EQ(names(inline_style("h1", false)), P(s1, "\"" + s1 + "\";"));
  EXPECT_EQ(names(inline_style("h1", false), inline_style("h2", false)),
            P(s12, "\"" + s12 + "\";"));
  // Order counts: "h2,h1" is hashed here rather than "h1,h2", so swapping two static styles
  // changes the class.
  EXPECT_NE(names(inline_style("h2", false), inline_style("h1", false)).first, s12);
  EXPECT_EQ(names(inline_style("d", true, {"a", "b"})),
            P("-", "_JSXStyle.dynamic([[\"" + d_alone + "\",[a,b]]]);"));
  // The static style comes second in the list, yet its class is already part of the dynamic hash.
  // The static class therefore has to be known before any dynamic entry is built.
  EXPECT_EQ(names(inline_style("d", true, {"a"}), inline_style("h1", false)),
            P(s1, "\"" + s1 + " \"+_JSXStyle.dynamic([[\"" + d_after + "\",[a]]]);"));
  EXPECT_EQ(names(referenced("a", false)), P("-", "`jsx-${a.__hash}`;"));
  // A global referenced style adds nothing to the class names, not even an empty expression.
  EXPECT_EQ(names(referenced("a", true)), P("-", "-"));
  // Both references land in one template literal although a static style stands between them, and
  // the static class is printed first.
  EXPECT_EQ(names(referenced("a", false), inline_style("h1", false), referenced("b", false)),
            P(s1, "\"" + s1 + " \"+`jsx-${a.__hash} jsx-${b.__hash}`;"));
  // With no static class to carry the space, a separate " " literal is put between the references
  // and the dynamic call.
  EXPECT_EQ(names(referenced("a", false), inline_style("d", true, {})),
            P("-", "`jsx-${a.__hash}`+\" \"+_JSXStyle.dynamic([[\"" + d_alone + "\",[]]]);"));
  // When all three kinds are present the static class sits in the middle and holds the space on
  // both sides, so no separate " " literal is needed.
  EXPECT_EQ(
      names(referenced("a", false), inline_style("d", true, {}), inline_style("h1", false)),
      P(s1, "`jsx-${a.__hash}`+\" " + s1 + " \"+_JSXStyle.dynamic([[\"" + d_after + "\",[]]]);"));
}

TEST(StyledJsxBuilders, StyleElement) {
  Tree t;
  auto element = [&](const InlineStyle& s, std::optional<std::string_view> cls) {
    return t.print(b::expr_jsx_element(ast::Box<ast::JSXElement>::make(
        build_style_element(s, make_string_literal("p{}"), "_JSXStyle", cls))));
  };
  const std::string cls = "jsx-1";
  // A class is passed in, but the style is not dynamic, so the id is the hash of "h" alone and
  // there is no dynamic attribute.
  EXPECT_EQ(element(inline_style("h", false), cls),
            "<_JSXStyle id={\"" + hash_to_hex("h") + "\"}>{\"p{}\"}</_JSXStyle>;");
  EXPECT_EQ(element(inline_style("d", true, {"a", "b"}), std::nullopt),
            "<_JSXStyle id={\"" + hash_to_hex("d") + "\"} dynamic={[a,b]}>{\"p{}\"}</_JSXStyle>;");
  // The id hashes "d" followed by "jsx-1", the same rule as d_after in the ClassNames test. The
  // element and the class name must agree on it.
  EXPECT_EQ(
      element(inline_style("d", true, {"a"}), cls),
      "<_JSXStyle id={\"" + hash_to_hex("d" + cls) + "\"} dynamic={[a]}>{\"p{}\"}</_JSXStyle>;");
}

}  // namespace
}  // namespace quarn::styled_jsx

namespace quarn::styled_jsx {
namespace {

TEST(StyledJsxText, StripLineComments) {
  const struct {
    std::string_view in, out;
  } rows[] = {
      {"a{color:red} // note", "a{color:red} "},
      {"a{background:url(//cdn/x.png)}", "a{background:url(//cdn/x.png)}"},
      {"content:'//'", "content:'//'"},
      {"content:\"//\" // c", "content:\"//\" "},
      {"src: a://b", "src: a://b"},
      {"a{color:red;}\r\n// all of this line\r\nb{}", "a{color:red;} b{}"},
      {"// only\n\n\n", ""},
      {"p {\n  margin: 0\n}", "p {  margin: 0 }"},
      // A line break that is the only separator becomes a space.
      {".b\n.c{x:y}", ".b .c{x:y}"},
      {"div\np{}", "div p{}"},
      {"a{margin:1px\n2px}", "a{margin:1px 2px}"},
      {"a{margin:1px// c\n\n2px}", "a{margin:1px 2px}"},
      {"a('//') // c", "a('//') "},
      {"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(strip_line_comments(r.in), r.out) << r.in;
}

TEST(StyledJsxText, PlaceholderNumbers) {
  // Thirteen slots make 12 the highest number accepted, so "13__" is refused below.
  std::vector<bool> slots(13, false);
  using P = std::optional<std::pair<size_t, size_t>>;
  // The pair is the characters consumed and the number read. While slot 3 is false only the digit
  // counts, giving 1; once the slot is true the two underscores are consumed as well, giving 3.
  EXPECT_EQ(read_placeholder_number("3__;color:red", slots), P({1, 3}));
  slots[3] = slots[12] = true;
  EXPECT_EQ(read_placeholder_number("3__;color:red", slots), P({3, 3}));
  EXPECT_EQ(read_placeholder_number("12__:0;", slots), P({4, 12}));
  // Leading zeros are read as part of the number. Slot 7 is still false, so just the three digits
  // are consumed.
  EXPECT_EQ(read_placeholder_number("007__", slots), P({3, 7}));
  // Imitations in the author's CSS.
  for (std::string_view rest : {"", "12", "x__", "13__", "99999999999999999999999__"})
    EXPECT_EQ(read_placeholder_number(rest, slots), std::nullopt) << rest;
}

}  // namespace
}  // namespace quarn::styled_jsx
