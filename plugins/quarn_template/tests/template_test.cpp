// The template engine and the case conversions its helpers use.
#include <gtest/gtest.h>

#include "quarn/template/case.h"
#include "quarn/template/template.h"

namespace quarn::templates {
namespace {

// Each test that renders builds its own registry, so a template registered in one cannot show up
// in another. A helper receives its parameters as a vector, which is empty for a bare call.
Registry registry() {
  Registry r;
  r.register_helper("kebabCase", [](const std::vector<Value>& p) {
    // The empty check comes first because p[0] on an empty vector is undefined. A number has no
    // text, so {{kebabCase 42}} gives an empty string, as {{kebabCase}} does.
    return p.empty() || !p[0].text() ? std::string() : kebab_case(*p[0].text());
  });
  r.register_helper("wrap", [](const std::vector<Value>& p) {
    // The angle brackets are characters {{html}} would escape, so they reveal whether a helper's
    // result is passed through unchanged.
    return "<" + (p.empty() ? std::string() : p[0].render()) + ">";
  });
  return r;
}

Data data() {
  Data d;
  d["member"] = Value{std::string("DatePicker")};
  // The empty third entry is a real element: {{#each}} still visits it as [2:] and length counts
  // it, while index 9 is past the end and renders as nothing.
  d["matches"] = Value{std::vector<std::string>{"my-lib/sub", "sub", ""}};
  // Holds one of each character that the escaped row expects to change.
  d["html"] = Value{std::string("a&b<c>\"d'e`f=g")};
  return d;
}

TEST(Template, Render) {
  const std::pair<const char*, const char*> rows[] = {
      {"ui/{{member}}", "ui/DatePicker"},
      {"{{ member }}", "DatePicker"},
      {"{{missing}}/x", "/x"},
      {"{{kebabCase member}}", "date-picker"},
      {"{{kebabCase 42}}", ""},
      {"{{kebabCase}}", ""},
      {"{{kebabCase \"FooBar\"}}", "foo-bar"},
      {"{{html}}", "a&amp;b&lt;c&gt;&quot;d&#x27;e&#x60;f&#x3D;g"},
      {"{{{html}}}", "a&b<c>\"d'e`f=g"},
      {"{{&html}}", "a&b<c>\"d'e`f=g"},
      // A helper's text is not escaped.
      {"{{wrap member}}", "<DatePicker>"},
      {"{{matches.[1]}}|{{matches.1}}|{{matches.[2]}}|{{matches.[9]}}", "sub|sub||"},
      {"{{lookup matches 1}}", "sub"},
      {"{{kebabCase (lookup matches 0)}}", "my-lib-sub"},
      {"{{#if member}}yes{{else}}no{{/if}}", "yes"},
      {"{{#if missing}}yes{{else}}no{{/if}}", "no"},
      {"{{#unless missing}}yes{{/unless}}", "yes"},
      {"{{#each matches}}[{{@index}}:{{this}}]{{/each}}", "[0:my-lib/sub][1:sub][2:]"},
      {"{{#each missing}}x{{else}}none{{/each}}", "none"},
      {"{{#with member}}{{this}}{{/with}}", "DatePicker"},
      {"{{#if (eq member \"DatePicker\")}}same{{/if}}", "same"},
      {"a {{~ member ~}} b", "aDatePickerb"},
      {"{{! a comment }}x{{!-- {{member}} --}}", "x"},
      {"\\{{member}}", "{{member}}"},
      {"{{matches.length}}", "3"},
  };
  Registry r = registry();
  for (auto [tpl, out] : rows) {
    auto rendered = r.render_text(tpl, data());
    // ASSERT ends the test at the first row that fails to render, because value() below needs a
    // result. A wrong text only fails the EXPECT, and the remaining rows still run.
    ASSERT_TRUE(rendered.is_ok()) << tpl << ": " << rendered.error().message;
    EXPECT_EQ(rendered.value(), out) << tpl;
  }
}

TEST(Template, Errors) {
  Registry r = registry();
  // These must fail while compiling, before any data is involved: unclosed tags, strings and
  // blocks, stray or mismatched closers, an empty tag, and an else outside a block.
  for (const char* bad : {"{{member", "{{#if member}}x", "{{/if}}", "{{}}", "{{\"open}}",
                          "{{#if a}}{{/each}}", "{{else}}"})
    EXPECT_FALSE(Template::compile(bad).is_ok()) << bad;
  // With a parameter the name has to be a helper, so an unknown one is an error, unlike the bare
  // {{missing}}, which renders as nothing.
  auto unknown = r.render_text("{{nothing member}}", data());
  ASSERT_FALSE(unknown.is_ok());
  EXPECT_EQ(unknown.error().message, "Helper not found: nothing");
  // Has to run before the registrations below, while the key is still unknown.
  auto missing = r.render("key", data());
  ASSERT_FALSE(missing.is_ok());
  EXPECT_EQ(missing.error().message, "Template not found: key");
  ASSERT_TRUE(r.register_template("key", "v/{{member}}").is_ok());
  // Registering a key again succeeds and replaces the earlier template, so the render below starts
  // with w.
  ASSERT_TRUE(r.register_template("key", "w/{{member}}").is_ok());
  EXPECT_EQ(r.render("key", data()).value(), "w/DatePicker");
}

TEST(Case, Conversions) {
  EXPECT_EQ(lower_camel_case("date_picker"), "datePicker");
  EXPECT_EQ(lower_camel_case("DatePicker"), "datePicker");
  // A run of capitals counts as one word: HTML becomes html, not hTML.
  EXPECT_EQ(lower_camel_case("HTML-input"), "htmlInput");
  EXPECT_EQ(kebab_case("DatePicker"), "date-picker");
  // The literal is split because a hex escape takes in every hex digit after it, and the e would
  // become part of it. The sharp s grows into two letters, SS.
  EXPECT_EQ(unicode_upper("stra\xC3\x9F"
                          "e"),
            "STRASSE");
  EXPECT_EQ(unicode_upper("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
  // A capital sigma ending a word lowers to the final sigma.
  EXPECT_EQ(unicode_lower("\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x9F"),
            "\xCE\xBF\xCF\x82 \xCF\x83\xCE\xBF");
  EXPECT_EQ(unicode_lower("ABC"), "abc");
}

}  // namespace
}  // namespace quarn::templates
