#!/usr/bin/env python3
"""Generates the CSS syntax tree from css/quarn_css_ast/schema/css.schema.

  gen_css_ast.py SCHEMA OUT_DIR

writes OUT_DIR/include/quarn/css/ast/nodes.h, OUT_DIR/nodes.cpp (node types,
deep copy, span-ignoring equality, span access, debug dump) and
OUT_DIR/include/quarn/css/ast/visit.h, OUT_DIR/visit.cpp (Visit, VisitMut and
Fold with one operation per node and union, walking fields in schema order).
"""

import os
import re
import sys

PRIMS = {"bool": "bool", "f64": "double", "i64": "int64_t", "i32": "int32_t", "Atom": "Atom",
         "Span": "Span", "TokenAndSpan": "TokenAndSpan"}
KEYWORDS = {"not", "and", "or", "operator", "class", "default", "delete", "new", "this", "template",
            "typename", "union", "namespace", "private", "public", "protected", "virtual", "xor",
            "bitand", "bitor", "compl", "bool", "int", "double", "char", "const", "auto", "return",
            "switch", "case", "register"}


def fail(msg):
    sys.exit("css schema: " + msg)


def snake(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


def ident(name):
    return name + "_" if name in KEYWORDS else name


class Ty:
    def __init__(self, kind, inner=None, name=None):
        self.kind, self.inner, self.name = kind, inner, name

    def cpp(self):
        if self.kind == "prim":
            return PRIMS[self.name]
        if self.kind == "name":
            return self.name
        return {"box": "Box", "vec": "Vec", "opt": "Option"}[self.kind] + "<" + self.inner.cpp() + ">"


def parse_type(text):
    text = text.strip()
    m = re.fullmatch(r"(Box|Vec|Option)<(.*)>", text)
    if m:
        return Ty({"Box": "box", "Vec": "vec", "Option": "opt"}[m.group(1)], parse_type(m.group(2)))
    if text in PRIMS:
        return Ty("prim", name=text)
    if not re.fullmatch(r"[A-Z][A-Za-z0-9]*", text):
        fail("bad type " + text)
    return Ty("name", name=text)


class Decl:
    def __init__(self, kind, name):
        self.kind, self.name = kind, name
        self.fields, self.variants, self.values = [], [], []
        self.entry = snake(name)
        self.inline = False


def read_schema(path):
    decls, cur = [], None
    for lineno, raw in enumerate(open(path), 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        if not line.startswith(" "):
            parts = line.split()
            inline = len(parts) == 3 and parts[0] == "union" and parts[2] == "inline"
            if parts[0] not in ("node", "union", "enum") or (len(parts) != 2 and not inline):
                fail("line %d: bad declaration" % lineno)
            cur = Decl(parts[0], parts[1])
            cur.inline = inline
            decls.append(cur)
            continue
        body = line.strip()
        if cur.kind == "enum":
            m = re.fullmatch(r'(\w+)\s+"(.*)"', body)
            if not m:
                fail("line %d: bad enum value" % lineno)
            cur.values.append((m.group(1), m.group(2)))
            continue
        m = re.fullmatch(r"(\w+):\s*([^\s]+)(\s+noeq)?", body)
        if not m:
            fail("line %d: bad member" % lineno)
        if cur.kind == "node":
            cur.fields.append((m.group(1), parse_type(m.group(2)), bool(m.group(3))))
        else:
            cur.variants.append((m.group(1), parse_type(m.group(2))))
    by = {d.name: d for d in decls}
    for d in decls:
        for _, ty, _ in d.fields:
            check(ty, by)
        for _, ty in d.variants:
            if ty.kind != "name" and not (ty.kind == "prim" and ty.name == "TokenAndSpan"):
                fail(d.name + ": union variants are named types")
            check(ty, by)
            if d.inline and (ty.kind != "name" or by[ty.name].kind != "node"):
                fail(d.name + ": an inline union holds nodes")
    return decls, by


def check(ty, by):
    if ty.kind == "name" and ty.name not in by:
        fail("unknown type " + ty.name)
    if ty.inner:
        check(ty.inner, by)


def topo_nodes(decls, by):
    """Nodes in an order where inline node fields are complete before use."""
    order, state = [], {}

    def deps(ty):
        if ty.kind == "name" and (by[ty.name].kind == "node" or by[ty.name].inline):
            yield ty.name
        if ty.kind == "opt":
            yield from deps(ty.inner)

    def visit(d):
        if state.get(d.name) == 2:
            return
        if state.get(d.name) == 1:
            fail("inline cycle at " + d.name)
        state[d.name] = 1
        for _, ty, _ in d.fields:
            for n in deps(ty):
                visit(by[n])
        for _, ty in d.variants:
            visit(by[ty.name])
        state[d.name] = 2
        order.append(d)

    for d in decls:
        if d.kind == "node" or d.inline:
            visit(d)
    return order


def has_entry(ty, by):
    """Whether a field type reaches a traversal entry."""
    if ty.kind == "prim":
        return ty.name == "TokenAndSpan"
    if ty.kind == "name":
        return by[ty.name].kind in ("node", "union")
    return has_entry(ty.inner, by)


def entry_of(ty):
    return "token_and_span" if ty.kind == "prim" else snake(ty.name)


# ---------------------------------------------------------------- nodes.h

def gen_inline_union(d, w):
    """A union whose (small, trivially copyable) variants sit in place: walks
    read them without following a box."""
    names = [v for v, _ in d.variants]
    types = [t.cpp() for _, t in d.variants]
    size = "sizeof(%s)" % types[-1]
    for t in reversed(types[:-1]):
        size = "(sizeof(%s) > %s ? sizeof(%s) : %s)" % (t, size, t, size)
    w("struct %s {" % d.name)
    w("  enum class Kind : uint8_t { %s };" % ", ".join(names))
    w("  Kind kind = Kind::%s;" % names[0])
    w("  %sunsigned char storage[%s];" % ("".join("alignas(%s) " % t for t in types), size))
    w("")
    w("  %s() { new (storage) %s(); }" % (d.name, types[0]))
    w("  %s(%s&& o) noexcept : kind(o.kind) { std::memcpy(storage, o.storage, sizeof(storage)); }" % (d.name, d.name))
    w("  %s& operator=(%s&& o) noexcept {" % (d.name, d.name))
    w("    kind = o.kind;")
    w("    std::memmove(storage, o.storage, sizeof(storage));")
    w("    return *this;")
    w("  }")
    w("  %s(const %s&) = delete;" % (d.name, d.name))
    w("  %s& operator=(const %s&) = delete;" % (d.name, d.name))
    for v, t in d.variants:
        cpp = t.cpp()
        fn = ident(snake(v))
        if types.count(cpp) == 1:
            w("  %s(%s v) : kind(Kind::%s) { new (storage) %s(std::move(v)); }  // NOLINT: implicit on purpose" % (d.name, cpp, v, cpp))
        w("  static %s make_%s(%s v) {" % (d.name, snake(v), cpp))
        w("    %s u;" % d.name)
        w("    u.kind = Kind::%s;" % v)
        w("    new (u.storage) %s(std::move(v));" % cpp)
        w("    return u;")
        w("  }")
        w("  bool is_%s() const { return kind == Kind::%s; }" % (snake(v), v))
        w("  %s& %s() { QUARN_ASSERT(kind == Kind::%s); return *std::launder(reinterpret_cast<%s*>(storage)); }" % (cpp, fn, v, cpp))
        w("  const %s& %s() const { QUARN_ASSERT(kind == Kind::%s); return *std::launder(reinterpret_cast<const %s*>(storage)); }" % (cpp, fn, v, cpp))
        w("  %s* get_%s() { return kind == Kind::%s ? &%s() : nullptr; }" % (cpp, snake(v), v, fn))
        w("  const %s* get_%s() const { return kind == Kind::%s ? &%s() : nullptr; }" % (cpp, snake(v), v, fn))
    w("};")
    for t in types:
        w("static_assert(std::is_trivially_copyable_v<%s>);" % t)
    w("")

def gen_header(decls, by):
    o = []
    w = o.append
    w("#pragma once")
    w("// Generated by css/quarn_css_ast/scripts/gen_css_ast.py from schema/css.schema. Do not edit.")
    w("")
    w("#include <cstdint>")
    w("#include <string>")
    w("")
    w('#include "quarn/common/atom.h"')
    w('#include "quarn/common/internal_error.h"')
    w('#include "quarn/common/pos.h"')
    w('#include "quarn/css/ast/handles.h"')
    w('#include "quarn/css/ast/token.h"')
    w("")
    w("namespace quarn::css {")
    w("")
    for d in decls:
        if d.kind != "enum":
            w("struct %s;" % d.name)
    w("")
    for d in decls:
        if d.kind == "enum":
            w("enum class %s : uint8_t { %s };" % (d.name, ", ".join(v for v, _ in d.values)))
            w("const char* enum_text(%s v);" % d.name)
    w("")
    for d in decls:
        if d.kind != "union" or d.inline:
            continue
        names = [v for v, _ in d.variants]
        w("struct %s {" % d.name)
        w("  enum class Kind : uint8_t { %s };" % ", ".join(names))
        w("  Kind kind = Kind::%s;" % names[0])
        w("  void* ptr = nullptr;")
        w("")
        w("  %s() = default;" % d.name)
        w("  %s(%s&& o) noexcept : kind(o.kind), ptr(o.ptr) { o.ptr = nullptr; }" % (d.name, d.name))
        w("  %s& operator=(%s&& o) noexcept {" % (d.name, d.name))
        w("    kind = o.kind;")
        w("    ptr = o.ptr;")
        w("    o.ptr = nullptr;")
        w("    return *this;")
        w("  }")
        w("  %s(const %s&) = delete;" % (d.name, d.name))
        w("  %s& operator=(const %s&) = delete;" % (d.name, d.name))
        types = [t.cpp() for _, t in d.variants]
        for v, t in d.variants:
            cpp = t.cpp()
            fn = ident(snake(v))
            if types.count(cpp) == 1:
                w("  %s(%s v);  // NOLINT: implicit on purpose" % (d.name, cpp))
            w("  static %s make_%s(%s v);" % (d.name, snake(v), cpp))
            w("  bool is_%s() const { return kind == Kind::%s; }" % (snake(v), v))
            w("  %s& %s() { QUARN_ASSERT(kind == Kind::%s); return *static_cast<%s*>(ptr); }" % (cpp, fn, v, cpp))
            w("  const %s& %s() const { QUARN_ASSERT(kind == Kind::%s); return *static_cast<const %s*>(ptr); }" % (cpp, fn, v, cpp))
            w("  %s* get_%s() { return kind == Kind::%s ? static_cast<%s*>(ptr) : nullptr; }" % (cpp, snake(v), v, cpp))
            w("  const %s* get_%s() const { return kind == Kind::%s ? static_cast<const %s*>(ptr) : nullptr; }" % (cpp, snake(v), v, cpp))
        w("};")
        w("")
    for d in topo_nodes(decls, by):
        if d.inline:
            gen_inline_union(d, w)
            continue
        w("struct %s {" % d.name)
        for f, ty, _ in d.fields:
            init = ""
            if ty.kind == "prim" and ty.name in ("f64", "i64", "i32"):
                init = " = 0"
            elif ty.kind == "prim" and ty.name == "bool":
                init = " = false"
            elif ty.kind == "name" and by[ty.name].kind == "enum":
                init = " = %s::%s" % (ty.name, by[ty.name].values[0][0])
            w("  %s %s%s;" % (ty.cpp(), ident(f), init))
        w("};")
        w("")
    w("// Capabilities of every node and union.")
    for d in decls:
        if d.kind == "enum":
            continue
        w("%s clone(const %s& n);" % (d.name, d.name))
        w("bool eq_ignore_span(const %s& a, const %s& b);" % (d.name, d.name))
        w("Span span_of(const %s& n);" % d.name)
        w("void dump(const %s& n, std::string& out, bool spans = false);" % d.name)
    w("TokenAndSpan clone(const TokenAndSpan& n);")
    w("bool eq_ignore_span(const TokenAndSpan& a, const TokenAndSpan& b);")
    w("inline Span span_of(const TokenAndSpan& n) { return n.span; }")
    w("void dump(const TokenAndSpan& n, std::string& out, bool spans = false);")
    w("")
    w("template <class T>")
    w("std::string dump_to_string(const T& n, bool spans = false) {")
    w("  std::string out;")
    w("  dump(n, out, spans);")
    w("  return out;")
    w("}")
    w("")
    w("}  // namespace quarn::css")
    return "\n".join(o) + "\n"


# ---------------------------------------------------------------- nodes.cpp

def clone_expr(ty, src, by):
    if ty.kind == "prim":
        return src if ty.name != "TokenAndSpan" else src
    if ty.kind == "name":
        return src if by[ty.name].kind == "enum" else "clone(%s)" % src
    if ty.kind == "box":
        return "Box<%s>(%s)" % (ty.inner.cpp(), clone_expr(ty.inner, "(*%s)" % src, by))
    if ty.kind == "opt":
        return "(%s ? %s(%s) : %s())" % (src, ty.cpp(), clone_expr(ty.inner, "(*%s)" % src, by), ty.cpp())
    if ty.kind == "vec":
        return "clone_vec(%s)" % src
    fail("clone")


def eq_expr(ty, a, b, by):
    if ty.kind == "prim":
        if ty.name == "f64":
            return "num_eq(%s, %s)" % (a, b)
        if ty.name == "TokenAndSpan":
            return "token_eq(%s.token, %s.token)" % (a, b)
        return "%s == %s" % (a, b)
    if ty.kind == "name":
        return "%s == %s" % (a, b) if by[ty.name].kind == "enum" else "eq_ignore_span(%s, %s)" % (a, b)
    if ty.kind == "box":
        return eq_expr(ty.inner, "(*%s)" % a, "(*%s)" % b, by)
    if ty.kind == "opt":
        return "(%s.has_value() == %s.has_value() && (!%s || %s))" % (a, b, a, eq_expr(ty.inner, "(*%s)" % a, "(*%s)" % b, by))
    if ty.kind == "vec":
        return "vec_eq(%s, %s)" % (a, b)
    fail("eq")


def dump_stmt(ty, src, by, ind):
    if ty.kind == "prim":
        if ty.name == "TokenAndSpan":
            return ind + "dump(%s, out, spans);" % src
        return ind + "dump_prim(%s, out);" % src
    if ty.kind == "name":
        if by[ty.name].kind == "enum":
            return ind + 'out += enum_text(%s);' % src
        return ind + "dump(%s, out, spans);" % src
    if ty.kind in ("box", "opt"):
        return dump_stmt(ty.inner, "(*%s)" % src, by, ind)
    if ty.kind == "vec":
        return (ind + 'out += "[";\n' + ind + "for (uint32_t i = 0; i < %s.size(); ++i) {\n" % src +
                ind + '  if (i) out += ", ";\n' + dump_stmt(ty.inner, "%s[i]" % src, by, ind + "  ") + "\n" +
                ind + "}\n" + ind + 'out += "]";')
    fail("dump")


def gen_source(decls, by):
    o = []
    w = o.append
    w("// Generated by css/quarn_css_ast/scripts/gen_css_ast.py from schema/css.schema. Do not edit.")
    w('#include "quarn/css/ast/nodes.h"')
    w("")
    w('#include "node_support.h"')
    w('#include "quarn/common/stack_guard.h"')
    w("")
    w("namespace quarn::css {")
    w("")
    for d in decls:
        if d.kind == "enum":
            w("const char* enum_text(%s v) {" % d.name)
            w("  switch (v) {")
            for v, t in d.values:
                w('    case %s::%s: return "%s";' % (d.name, v, t.replace("\\", "\\\\").replace('"', '\\"')))
            w("  }")
            w('  return "";')
            w("}")
            w("")
    for d in decls:
        if d.kind != "union":
            continue
        types = [t.cpp() for _, t in d.variants]
        for v, t in d.variants if not d.inline else ():
            cpp = t.cpp()
            if types.count(cpp) == 1:
                w("%s::%s(%s v) : kind(Kind::%s), ptr(current_arena().make<%s>(std::move(v))) {}" % (d.name, d.name, cpp, v, cpp))
            w("%s %s::make_%s(%s v) {" % (d.name, d.name, snake(v), cpp))
            w("  %s u;" % d.name)
            w("  u.kind = Kind::%s;" % v)
            w("  u.ptr = current_arena().make<%s>(std::move(v));" % cpp)
            w("  return u;")
            w("}")
        w("%s clone(const %s& n) {" % (d.name, d.name))
        w("  return ensure_sufficient_stack([&]() -> %s {" % d.name)
        w("    switch (n.kind) {")
        for v, t in d.variants:
            w("      case %s::Kind::%s: return %s::make_%s(clone(n.%s()));" % (d.name, v, d.name, snake(v), ident(snake(v))))
        w("    }")
        w("    QUARN_UNREACHABLE();")
        w("  });")
        w("}")
        w("bool eq_ignore_span(const %s& a, const %s& b) {" % (d.name, d.name))
        w("  if (a.kind != b.kind) return false;")
        w("  return ensure_sufficient_stack([&]() -> bool {")
        w("    switch (a.kind) {")
        for v, t in d.variants:
            w("      case %s::Kind::%s: return eq_ignore_span(a.%s(), b.%s());" % (d.name, v, ident(snake(v)), ident(snake(v))))
        w("    }")
        w("    return false;")
        w("  });")
        w("}")
        w("Span span_of(const %s& n) {" % d.name)
        w("  switch (n.kind) {")
        for v, t in d.variants:
            w("    case %s::Kind::%s: return span_of(n.%s());" % (d.name, v, ident(snake(v))))
        w("  }")
        w("  return Span();")
        w("}")
        w("void dump(const %s& n, std::string& out, bool spans) {" % d.name)
        w("  ensure_sufficient_stack([&] {")
        w("    switch (n.kind) {")
        for v, t in d.variants:
            tname = t.name if t.kind == "name" else "TokenAndSpan"
            if v != tname and not (tname == "TokenAndSpan"):
                w('      case %s::Kind::%s: out += "%s:"; dump(n.%s(), out, spans); return;' % (d.name, v, v, ident(snake(v))))
            else:
                w("      case %s::Kind::%s: dump(n.%s(), out, spans); return;" % (d.name, v, ident(snake(v))))
        w("    }")
        w("  });")
        w("}")
        w("")
    for d in decls:
        if d.kind != "node":
            continue
        w("%s clone(const %s& n) {" % (d.name, d.name))
        w("  %s r;" % d.name)
        for f, ty, _ in d.fields:
            w("  r.%s = %s;" % (ident(f), clone_expr(ty, "n." + ident(f), by)))
        w("  return r;")
        w("}")
        w("bool eq_ignore_span(const %s& a, const %s& b) {" % (d.name, d.name))
        terms = [eq_expr(ty, "a." + ident(f), "b." + ident(f), by)
                 for f, ty, noeq in d.fields if not noeq and not (ty.kind == "prim" and ty.name == "Span")]
        if not terms:
            w("  (void)a;")
            w("  (void)b;")
            w("  return true;")
        else:
            w("  return " + " &&\n         ".join(terms) + ";")
        w("}")
        w("Span span_of(const %s& n) { return n.span; }" % d.name)
        w("void dump(const %s& n, std::string& out, bool spans) {" % d.name)
        w('  out += "(%s";' % d.name)
        w("  if (spans) dump_span(n.span, out);")
        for f, ty, noeq in d.fields:
            if ty.kind == "prim" and ty.name == "Span":
                continue
            if noeq:
                continue
            src = "n." + ident(f)
            if ty.kind == "opt":
                w("  if (%s) {" % src)
                w('    out += " %s=";' % f)
                w(dump_stmt(ty, src, by, "    "))
                w("  }")
            elif ty.kind == "vec":
                w("  if (!%s.empty()) {" % src)
                w('    out += " %s=";' % f)
                w(dump_stmt(ty, src, by, "    "))
                w("  }")
            else:
                w("  {")
                w('    out += " %s=";' % f)
                w(dump_stmt(ty, src, by, "    "))
                w("  }")
        w('  out += ")";')
        w("}")
        w("")
    w("}  // namespace quarn::css")
    return "\n".join(o) + "\n"


# ---------------------------------------------------------------- visit

def gen_visit_header(decls, by):
    o = []
    w = o.append
    w("#pragma once")
    w("// Generated by css/quarn_css_ast/scripts/gen_css_ast.py from schema/css.schema. Do not edit.")
    w("// One operation per node and union; the defaults walk the fields in schema order.")
    w("")
    w('#include "quarn/css/ast/nodes.h"')
    w("")
    w("namespace quarn::css {")
    entries = [d for d in decls if d.kind != "enum"]
    for cls, sig in (("Visit", "const %s& n"), ("VisitMut", "%s& n"), ("Fold", "%s n")):
        w("")
        w("class %s {" % cls)
        w(" public:")
        w("  virtual ~%s();" % cls)
        for d in entries + [None]:
            name = d.name if d else "TokenAndSpan"
            entry = d.entry if d else "token_and_span"
            if cls == "Visit":
                w("  virtual void visit_%s(%s);" % (entry, sig % name))
            elif cls == "VisitMut":
                w("  virtual void visit_mut_%s(%s);" % (entry, sig % name))
            else:
                w("  virtual %s fold_%s(%s);" % (name, entry, sig % name))
        w("};")
    w("")
    w("}  // namespace quarn::css")
    return "\n".join(o) + "\n"


def walk_stmt(cls, ty, src, by, ind):
    """Statements that hand `src` (of type ty) to its entry."""
    if not has_entry(ty, by):
        return []
    if ty.kind in ("prim", "name"):
        e = entry_of(ty)
        if cls == "Visit":
            return [ind + "visit_%s(%s);" % (e, src)]
        if cls == "VisitMut":
            return [ind + "visit_mut_%s(%s);" % (e, src)]
        return [ind + "%s = fold_%s(std::move(%s));" % (src, e, src)]
    if ty.kind == "box":
        return walk_stmt(cls, ty.inner, "(*%s)" % src, by, ind)
    if ty.kind == "opt":
        inner = walk_stmt(cls, ty.inner, "(*%s)" % src, by, ind + "  ")
        return [ind + "if (%s) {" % src] + inner + [ind + "}"]
    if ty.kind == "vec":
        ref = "const auto&" if cls == "Visit" else "auto&"
        inner = walk_stmt(cls, ty.inner, "item", by, ind + "  ")
        return [ind + "for (%s item : %s) {" % (ref, src)] + inner + [ind + "}"]
    fail("walk")


def gen_visit_source(decls, by):
    o = []
    w = o.append
    w("// Generated by css/quarn_css_ast/scripts/gen_css_ast.py from schema/css.schema. Do not edit.")
    w('#include "quarn/css/ast/visit.h"')
    w("")
    w('#include "quarn/common/stack_guard.h"')
    w("")
    w("namespace quarn::css {")
    for cls in ("Visit", "VisitMut", "Fold"):
        w("")
        w("%s::~%s() = default;" % (cls, cls))
        for d in decls:
            if d.kind == "enum":
                continue
            if cls == "Visit":
                head = "void Visit::visit_%s(const %s& n) {" % (d.entry, d.name)
            elif cls == "VisitMut":
                head = "void VisitMut::visit_mut_%s(%s& n) {" % (d.entry, d.name)
            else:
                head = "%s Fold::fold_%s(%s n) {" % (d.name, d.entry, d.name)
            w(head)
            if d.kind == "node":
                body = []
                for f, ty, _ in d.fields:
                    body += walk_stmt(cls, ty, "n." + ident(f), by, "  ")
                if not body and cls != "Fold":
                    body = ["  (void)n;"]
                o.extend(body)
            else:
                w("  ensure_sufficient_stack([&] {")
                w("    switch (n.kind) {")
                for v, t in d.variants:
                    acc = "n.%s()" % ident(snake(v))
                    stmts = walk_stmt(cls, t, acc, by, "")
                    if cls == "Fold":
                        stmts = ["{ auto& r = %s; r = fold_%s(std::move(r)); }" % (acc, entry_of(t))]
                    w("      case %s::Kind::%s: %s break;" % (d.name, v, " ".join(stmts)))
                w("    }")
                w("  });")
            if cls == "Fold":
                w("  return n;")
            w("}")
        if cls == "Visit":
            w("void Visit::visit_token_and_span(const TokenAndSpan&) {}")
        elif cls == "VisitMut":
            w("void VisitMut::visit_mut_token_and_span(TokenAndSpan&) {}")
        else:
            w("TokenAndSpan Fold::fold_token_and_span(TokenAndSpan n) { return n; }")
    w("")
    w("}  // namespace quarn::css")
    return "\n".join(o) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path) and open(path).read() == text:
        return
    with open(path, "w") as f:
        f.write(text)


def main():
    schema, out = sys.argv[1], sys.argv[2]
    decls, by = read_schema(schema)
    write(os.path.join(out, "include/quarn/css/ast/nodes.h"), gen_header(decls, by))
    write(os.path.join(out, "nodes.cpp"), gen_source(decls, by))
    write(os.path.join(out, "include/quarn/css/ast/visit.h"), gen_visit_header(decls, by))
    write(os.path.join(out, "visit.cpp"), gen_visit_source(decls, by))


if __name__ == "__main__":
    main()
