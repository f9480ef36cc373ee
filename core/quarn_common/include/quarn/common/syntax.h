/*
 * Folds a language kind and two sets of option flags into one yes-or-no answer per feature. A
 * value is built for one language, and the queries then consult the kind before any flag. Some
 * answers are fixed by the kind alone, so reading a flag directly can disagree with the query of
 * the same name.
 */
#pragma once
// Parser syntax options and the target language version. The option reader
// fills these; the lexer and parser only read them.

#include <cstdint>

namespace quarn {

// Ordered: comparisons between versions are meaningful.
enum class EsVersion : uint8_t {
  // Values follow position, so a new version goes between its neighbours and before EsNext.
  Es3,
  Es5,
  Es2015,
  Es2016,
  Es2017,
  Es2018,
  Es2019,
  Es2020,
  Es2021,
  Es2022,
  EsNext,
};

struct EsSyntax {
  bool jsx = false;
  bool fn_bind = false;
  bool decorators = false;
  bool decorators_before_export = false;
  bool export_default_from = false;
  bool import_attributes = false;
  bool allow_super_outside_method = false;
  bool allow_return_outside_function = false;
  bool auto_accessors = false;
  bool explicit_resource_management = false;
  bool operator==(const EsSyntax&) const = default;
};

struct TsSyntax {
  bool tsx = false;
  bool decorators = false;
  bool dts = false;
  bool no_early_errors = false;
  bool disallow_ambiguous_jsx_like = false;
  bool operator==(const TsSyntax&) const = default;
};

// Tagged: `kind` says which of `es` and `ts` is in force; the other stays default.
struct Syntax {
  enum class Kind : uint8_t { Es, Typescript };
  Kind kind = Kind::Es;
  EsSyntax es;
  TsSyntax ts;

  // The braces fill kind, es and ts in declaration order.
  static Syntax make_es(EsSyntax s) { return Syntax{Kind::Es, s, {}}; }
  static Syntax make_ts(TsSyntax s) { return Syntax{Kind::Typescript, {}, s}; }

  bool typescript() const { return kind == Kind::Typescript; }
  bool jsx() const { return typescript() ? ts.tsx : es.jsx; }
  bool decorators() const { return typescript() ? ts.decorators : es.decorators; }
  // Fixed to true for TypeScript, whatever the flags: make_ts({}) gives true here while
  // decorators() gives false.
  bool decorators_before_export() const { return typescript() || es.decorators_before_export; }
  bool export_default_from() const { return !typescript() && es.export_default_from; }
  bool import_attributes() const { return typescript() || es.import_attributes; }
  bool allow_super_outside_method() const { return typescript() || es.allow_super_outside_method; }
  bool allow_return_outside_function() const {
    return !typescript() && es.allow_return_outside_function;
  }
  bool auto_accessors() const { return typescript() || es.auto_accessors; }
  bool explicit_resource_management() const {
    return typescript() || es.explicit_resource_management;
  }
  bool fn_bind() const { return !typescript() && es.fn_bind; }
  bool dts() const { return typescript() && ts.dts; }
  // The flag is negative, and only TypeScript can switch these errors off.
  bool early_errors() const { return !typescript() || !ts.no_early_errors; }
  bool disallow_ambiguous_jsx_like() const {
    return typescript() && ts.disallow_ambiguous_jsx_like;
  }

  // Compares the set not in force too; the factories leave it default, so it cannot make their
  // results differ.
  bool operator==(const Syntax&) const = default;
};

}  // namespace quarn
