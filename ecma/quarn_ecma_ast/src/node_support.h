/*
 * Three overload families, clone_value, eq_value and dump_value, walk a node's fields. Boxes,
 * options and lists unwrap themselves and call the same family on what they hold, while other
 * class types go on to clone, eq_ignore_span or dump_to. Copying passes one Arena down the walk,
 * and new cells and list storage come from it. Dumping appends to one string and passes down an
 * indent level, counted in steps of two spaces.
 */
#pragma once
// Value-level helpers behind the generated deep copy, equality and dump: one
// overload per field type, so the generated code is one call per field.

#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/ast/nodes.h"

namespace quarn::ast {

// ---- deep copy

inline Span clone_value(const Span& v, Arena&) {
  return v;
}
inline SyntaxContext clone_value(const SyntaxContext& v, Arena&) {
  return v;
}
inline Atom clone_value(const Atom& v, Arena&) {
  return v;
}
inline bool clone_value(const bool& v, Arena&) {
  return v;
}
inline double clone_value(const double& v, Arena&) {
  return v;
}
inline BigIntValue clone_value(const BigIntValue& v, Arena& a) {
  return v.clone(a);
}
template <class T>
requires std::is_enum_v<T> T clone_value(const T& v, Arena&) {
  return v;
}
template <class T>
requires std::is_class_v<T> T clone_value(const T& v, Arena& a) {
  return clone(v, a);
}
template <class T>
Box<T> clone_value(const Box<T>& v, Arena& a) {
  // A box of a union handle is built straight from the cloned handle, so no cell is made here.
  // Other types need a cell of their own in `a` to hold the copied value.
  if constexpr (kIsUnionHandle<T>)
    return Box<T>(clone(*v, a));
  else
    return Box<T>(a.make<T>(clone_value(*v, a)));
}
template <class T>
Vec<T> clone_value(const Vec<T>& v, Arena& a) {
  Vec<T> out;
  // The final size is known, so one reservation covers the pushes that follow.
  out.reserve_in(a, v.size());
  for (const T& x : v) out.push_back_in(a, clone_value(x, a));
  return out;
}
template <class T>
Option<T> clone_value(const Option<T>& v, Arena& a) {
  if (!v) return None;
  return Option<T>(clone_value(*v, a));
}

// ---- span-ignoring equality

inline bool eq_value(const Span&, const Span&) {
  // Positions never make two trees differ, whatever the spans hold.
  return true;
}
inline bool eq_value(const SyntaxContext& a, const SyntaxContext& b) {
  return ctxt_eq(a, b);
}
inline bool eq_value(const Atom& a, const Atom& b) {
  return a == b;
}
inline bool eq_value(const bool& a, const bool& b) {
  return a == b;
}
// 0 and -0 differ; NaN equals nothing.
inline bool eq_value(const double& a, const double& b) {
  // `==` alone would accept 0 and -0 as equal, so the sign bits are compared too.
  return a == b && std::signbit(a) == std::signbit(b);
}
inline bool eq_value(const BigIntValue& a, const BigIntValue& b) {
  return a == b;
}
template <class T>
requires std::is_enum_v<T>
bool eq_value(const T& a, const T& b) {
  return a == b;
}
template <class T>
requires std::is_class_v<T>
bool eq_value(const T& a, const T& b) {
  return eq_ignore_span(a, b);
}
template <class T>
bool eq_value(const Box<T>& a, const Box<T>& b) {
  // Compares contents, not addresses, so a copy in another cell is still equal.
  return eq_value(*a, *b);
}
template <class T>
bool eq_value(const Vec<T>& a, const Vec<T>& b) {
  // Checked first so that `b[i]` stays in range in the loop.
  if (a.size() != b.size()) return false;
  for (uint32_t i = 0; i < a.size(); ++i)
    if (!eq_value(a[i], b[i])) return false;
  return true;
}
template <class T>
bool eq_value(const Option<T>& a, const Option<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  // Presence already matches here, so an empty `a` means both are empty and neither is
  // dereferenced.
  return !a || eq_value(*a, *b);
}
// An optional span compares only its presence.
inline bool eq_value(const Option<Span>& a, const Option<Span>& b) {
  return a.has_value() == b.has_value();
}

// ---- debug dump

inline void dump_indent(std::string& out, int indent) {
  out.append(2 * indent, ' ');
}
inline void dump_close(std::string& out, int indent) {
  dump_indent(out, indent);
  out += "}";
}
void dump_atom(const Atom& a, std::string& out);

inline void dump_value(const Span& v, std::string& out, int) {
  out += std::to_string(v.lo.value);
  out += "..";
  out += std::to_string(v.hi.value);
}
inline void dump_value(const SyntaxContext& v, std::string& out, int) {
  out += "#" + std::to_string(v.value);
}
inline void dump_value(const Atom& v, std::string& out, int) {
  dump_atom(v, out);
}
inline void dump_value(const bool& v, std::string& out, int) {
  out += v ? "true" : "false";
}
inline void dump_value(const double& v, std::string& out, int) {
  char buf[40];
  // 17 significant digits keep distinct finite doubles distinct: 0.1 prints as
  // 0.10000000000000001. The longest finite result, such as -1.7976931348623157e+308, has 24
  // characters and fits the buffer.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  out += buf;
}
inline void dump_value(const BigIntValue& v, std::string& out, int) {
  out += v.to_string() + "n";
}
template <class T>
requires std::is_class_v<T>
void dump_value(const T& v, std::string& out, int indent) {
  dump_to(v, out, indent);
}

template <class T>
void dump_value(const Box<T>& v, std::string& out, int indent) {
  dump_value(*v, out, indent);
}
template <class T>
void dump_value(const Option<T>& v, std::string& out, int indent) {
  if (!v) {
    out += "None";
    return;
  }
  dump_value(*v, out, indent);
}
template <class T>
void dump_value(const Vec<T>& v, std::string& out, int indent) {
  if (v.empty()) {
    out += "[]";
    return;
  }
  // The bracket continues the current line; elements sit one level deeper and the closing bracket
  // returns to `indent`.
  out += "[\n";
  for (const T& x : v) {
    dump_indent(out, indent + 1);
    dump_value(x, out, indent + 1);
    out += "\n";
  }
  dump_indent(out, indent);
  out += "]";
}
template <class T>
void dump_field(std::string& out, int indent, const char* name, const T& v) {
  dump_indent(out, indent);
  out += name;
  out += ": ";
  // The value starts right after the name, so only its continuation lines use `indent`.
  dump_value(v, out, indent);
  out += "\n";
}

}  // namespace quarn::ast
