#!/usr/bin/env python3
"""Generates the syntax-tree node types and their capabilities from the schema.

usage: gen_ast.py SCHEMA OUT_HEADER OUT_SOURCE...

OUT_HEADER: every enumeration, union handle and node record, with inline span
access, and declarations of deep copy, span-ignoring equality, placeholders and
the debug dump. OUT_SOURCE: their definitions, spread over as many units as
are named (in schema order, of about equal size), which compile in parallel.

Representation. A union is an 8-byte handle: the address of its variant's node
(exactly sized, in the arena) below bit 48 and the variant's tag (kind + 1)
in a bit field above. A variant whose payload is itself a handle (a box, or a
nested union) keeps that handle's bits in the union's own word, so that the
union hands out a view of the word typed as the inner handle; the tag fields of
unions nested this way never overlap. A node record keeps its `span` first in
memory (so a union's span is one load for most variants) and its other fields
ordered by alignment; constructors and walks follow declaration order.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from schema import Schema, Ty, fail, snake, split_evenly, write_if_changed  # noqa: E402

ADDRESS_BITS = 48


def lit(v):
    return "0x%xULL" % v


class Gen:
    def __init__(self, schema):
        self.s = schema
        self.align_memo = {}
        self.layout = {}  # union name -> (shift, width, own)
        for d in self.s.unions():
            self.union_layout(d)

    # ---- kinds of types

    def decl(self, t):
        if t.kind == "name" and t.name in self.s.by_name:
            return self.s.by_name[t.name]
        return None

    def is_union(self, t):
        d = self.decl(t)
        return d is not None and d.kind == "union"

    def is_node(self, t):
        d = self.decl(t)
        return d is not None and d.kind == "node"

    def is_handle(self, t):
        """Whether a value of t is one handle word (a box or a union)."""
        return t.kind == "box" or self.is_union(t)

    def inner_union(self, t):
        """The union a handle payload keeps in place (Box<U> or U), or None."""
        u = t.inner if t.kind == "box" else t
        return self.decl(u) if self.is_union(u) else None

    # ---- union layout

    def union_layout(self, d, busy=()):
        if d.name in self.layout:
            return self.layout[d.name]
        if d.name in busy:
            fail("unions hold each other in place: " + d.name)
        busy = busy + (d.name,)
        lo = ADDRESS_BITS
        own = (1 << ADDRESS_BITS) - 1
        for _, t in d.variants:
            if self.is_handle(t):
                inner = self.inner_union(t)
                if inner is not None:
                    shift, width, inner_own = self.union_layout(inner, busy)
                    lo = max(lo, shift + width)
                    own |= inner_own
        width = len(d.variants).bit_length()
        if lo + width > 64:
            fail(d.name + ": the tags of unions held in place need more than 64 bits")
        own |= ((1 << width) - 1) << lo
        self.layout[d.name] = (lo, width, own)
        return self.layout[d.name]

    # ---- node layout

    def align(self, t):
        if t.kind in ("box", "vec"):
            return 8
        if t.kind == "opt":
            i = t.inner
            if self.is_handle(i) or (i.kind == "prim" and i.name in ("Atom", "Span")):
                return 8
            return self.align(i)
        if t.kind == "prim":
            return {"bool": 1, "f64": 8, "Span": 4, "SyntaxContext": 4, "Atom": 8}[t.name]
        d = self.decl(t)
        if d is None:
            return 8  # leaf types (BigIntValue) only appear boxed
        if d.name in self.align_memo:
            return self.align_memo[d.name]
        if d.kind == "enum":
            a = 1
        elif d.kind == "union":
            a = 8
        else:
            a = max([1] + [self.align(f.ty) for f in d.fields])
        self.align_memo[d.name] = a
        return a

    def size(self, t):
        """sizeof of a value of t as the compiler lays it out."""
        if t.kind == "box":
            return 8
        if t.kind == "vec":
            return 16
        if t.kind == "opt":
            i = t.inner
            if self.is_handle(i) or (i.kind == "prim" and i.name in ("Atom", "Span")):
                return 8
            a = self.align(i)
            return (self.size(i) + 1 + a - 1) // a * a
        if t.kind == "prim":
            return {"bool": 1, "f64": 8, "Span": 8, "SyntaxContext": 4, "Atom": 8}[t.name]
        d = self.decl(t)
        if d.kind == "enum":
            return 1
        if d.kind == "union":
            return 8
        off = 0
        for f in self.memory_order(d):
            a = self.align(f.ty)
            off = (off + a - 1) // a * a + self.size(f.ty)
        a = self.align(t)
        return max(1, (off + a - 1) // a * a)

    def copyable(self, t):
        """Whether values of t own no handle, so a plain copy is a deep copy."""
        if t.kind in ("box", "vec"):
            return False
        if t.kind == "opt":
            return self.copyable(t.inner)
        if t.kind == "prim" or t.name not in self.s.by_name:
            return True
        d = self.s.by_name[t.name]
        if d.kind == "enum":
            return True
        if d.kind == "union":
            return False
        return all(self.copyable(f.ty) for f in d.fields)

    def span_first(self, d):
        return d.attrs.get("span") is None and any(
            f.name == "span" and str(f.ty) == "Span" for f in d.fields)

    def memory_order(self, d):
        first = [f for f in d.fields if f.name == "span" and self.span_first(d)]
        rest = [f for f in d.fields if f not in first]
        return first + sorted(rest, key=lambda f: -self.align(f.ty))

    def positional(self, d):
        """Whether a node gets a constructor over all its fields: only where no
        run of flags could shift silently (at most one bool field)."""
        return d.fields and sum(str(f.ty) == "bool" for f in d.fields) <= 1

    # ---- ordering

    def value_deps(self, t):
        """Types that must be complete before a holder of t is defined."""
        if t.kind == "name":
            return [t.name] if t.name in self.s.by_name and self.s.by_name[t.name].kind != "enum" \
                else []
        if t.kind == "opt" and t.inner.kind != "box":
            return self.value_deps(t.inner)
        if t.kind == "box" and self.is_union(t.inner):
            return [t.inner.name]
        if t.kind == "vec":
            return []
        return []

    def topo(self, decls, deps_of):
        done, order, busy = set(), [], set()

        def visit(d):
            if d.name in done:
                return
            if d.name in busy:
                fail("types hold each other by value: " + d.name)
            busy.add(d.name)
            for dep in deps_of(d):
                visit(self.s.by_name[dep])
            busy.discard(d.name)
            done.add(d.name)
            order.append(d)

        for d in decls:
            visit(d)
        return order

    def union_order(self):
        def deps(d):
            out = []
            for _, t in d.variants:
                inner = self.inner_union(t) if self.is_handle(t) else None
                if inner is not None:
                    out.append(inner.name)
            return out
        return self.topo(self.s.unions(), deps)

    def node_order(self):
        def deps(d):
            out = []
            for f in d.fields:
                out += [n for n in self.value_deps(f.ty) if self.s.by_name[n].kind == "node"]
            return out
        return self.topo(self.s.nodes(), deps)

    # ---- spans

    def fast_span(self, t):
        """Whether the span of a payload of type t is the span field at offset 0
        of the node its handle word points at."""
        if t.kind == "box":
            t = t.inner
        d = self.decl(t)
        if d is None:
            return False
        if d.kind == "node":
            return self.span_first(d)
        if d.kind == "union":
            return all(self.fast_span(vt) for _, vt in d.variants)
        return False

    def settable(self, d):
        """Whether set_span can write the node's span."""
        if d.kind == "node":
            if any(f.name == "span" and str(f.ty) == "Span" for f in d.fields):
                return True
            sp = d.attrs.get("span")
            if sp and ".." not in sp and sp != "custom":
                f = [f for f in d.fields if f.schema_name == sp][0]
                inner = f.ty.unboxed()
                return inner.kind == "name" and self.settable(self.s.by_name[inner.name])
            return False
        if d.kind == "union":
            for _, t in d.variants:
                u = t.unboxed()
                if u.kind != "name" or not self.settable(self.s.by_name[u.name]):
                    return False
            return True
        return False

    # ---- header

    def header(self):
        s = self.s
        o = []
        w = o.append
        w("#pragma once")
        w("// Generated by ecma/quarn_ecma_ast/scripts/gen_ast.py from schema/ast.schema. Do not edit.")
        w("")
        w("#include <cstddef>")
        w("#include <cstdint>")
        w("#include <string>")
        w("#include <string_view>")
        w("#include <utility>")
        w("")
        w('#include "quarn/common/atom.h"')
        w('#include "quarn/common/pos.h"')
        w('#include "quarn/common/syntax.h"')
        w('#include "quarn/common/syntax_context.h"')
        w('#include "quarn/ecma/ast/big_int.h"')
        w('#include "quarn/ecma/ast/containers.h"')
        w("")
        w("namespace quarn::ast {")
        w("")
        for d in s.decls:
            if d.kind == "node":
                w("struct %s;" % d.name)
            elif d.kind == "union":
                w("class %s;" % d.name)
        w("")
        for d in s.unions():
            w("template <>")
            w("inline constexpr bool kIsUnionHandle<%s> = true;" % d.name)
        for d in s.nodes():
            w("template <>")
            w("inline constexpr bool kIsNode<%s> = true;" % d.name)
        w("")
        for d in s.unions():
            for i, (v, t) in enumerate(d.variants):
                if not self.is_handle(t):
                    w("template <>")
                    w("struct VariantOf<%s, %s> {" % (d.name, t.cpp()))
                    w("  static constexpr bool kValid = true;")
                    w("  static constexpr uint64_t kTag = %d;" % (i + 1))
                    w("};")
        w("")
        for d in s.enums():
            w("enum class %s : uint8_t {" % d.name)
            for v, _ in d.values:
                w("  %s," % v)
            w("};")
            w("inline constexpr int k%sCount = %d;" % (d.name, len(d.values)))
            w("// The fixed text of the value: its source form, or its name where it has none.")
            w("std::string_view as_str(%s v);" % d.name)
            w("")
        for d in self.union_order():
            self.header_union(d, w)
        for d in self.node_order():
            self.header_node(d, w)

        w("// ---- span access")
        w("")
        for d in s.nodes():
            self.header_span_node(d, w)
        for d in s.unions():
            self.header_span_union(d, w)
        w("")
        w("// ---- capabilities of every node and union")
        w("")
        w("template <class T>")
        w("T placeholder() {")
        w('  static_assert(sizeof(T) == 0, "placeholders exist for the nodes and unions of the tree");')
        w("}")
        for d in s.decls:
            if d.kind == "enum":
                continue
            n = d.name
            w("%s clone(const %s& n, Arena& arena);" % (n, n))
            w("bool eq_ignore_span(const %s& a, const %s& b);" % (n, n))
            w("void dump_to(const %s& n, std::string& out, int indent);" % n)
            w("template <>")
            w("%s placeholder<%s>();" % (n, n))
            if self.settable(d):
                w("void set_span(%s& n, Span span);" % n)
        w("")
        # Small leaves (names, strings, numbers) are boxed on hot paths of the
        # parser: their variant constructors are inline, the others stay in the
        # sources to keep callers small.
        w("// ---- variants built from a leaf value (a new cell in the current arena)")
        for d in s.unions():
            for i, (v, t) in enumerate(d.variants):
                if not self.is_handle(t) and self.copyable(t):
                    w("inline %s::%s(%s v) : Base(put(%d, std::move(v))) {}" % (d.name, d.name, t.cpp(), i + 1))
        w("")
        w("}  // namespace quarn::ast")
        w("")
        return "\n".join(o)

    def header_union(self, d, w):
        n = d.name
        shift, width, own = self.layout[n]
        w("class [[gnu::may_alias]] %s : public detail::UnionHandle<%s, %d, %s, %s> {"
          % (n, n, shift, lit((1 << width) - 1), lit(own)))
        w("  using Base = detail::UnionHandle<%s, %d, %s, %s>;" % (n, shift, lit((1 << width) - 1),
                                                                lit(own)))
        w("")
        w(" public:")
        w("  enum class Kind : uint8_t {")
        for v, _ in d.variants:
            w("    %s," % v)
        w("  };")
        w("  static constexpr int kVariantCount = %d;" % len(d.variants))
        w("")
        w("  %s() = default;" % n)
        for i, (v, t) in enumerate(d.variants):
            if self.is_handle(t):
                inner = self.inner_union(t)
                mask = "%s::kOwnBits" % inner.name if inner is not None else "detail::kAddressMask"
                w("  %s(%s v) : Base(word(%d, v.raw_word() & %s)) {}  // NOLINT"
                  % (n, t.cpp(), i + 1, mask))
            elif self.copyable(t):
                w("  %s(%s v);  // NOLINT" % (n, t.cpp()))
            else:
                w("  %s(%s&& v);  // NOLINT" % (n, t.cpp()))
        w("")
        for i, (v, t) in enumerate(d.variants):
            sn = snake(v)
            ct = t.cpp()
            k = i + 1
            w("  bool is_%s() const { return tag() == %d; }" % (sn, k))
            if self.is_handle(t):
                w("  %s& as_%s() { return view_of<%s>(%d); }" % (ct, sn, ct, k))
                w("  const %s& as_%s() const { return view_of<%s>(%d); }" % (ct, sn, ct, k))
                w("  %s* get_%s() { return is_%s() ? &view<%s>() : nullptr; }" % (ct, sn, sn, ct))
                w("  const %s* get_%s() const { return is_%s() ? &view<%s>() : nullptr; }"
                  % (ct, sn, sn, ct))
            else:
                w("  %s& as_%s() { return payload_of<%s>(%d); }" % (ct, sn, ct, k))
                w("  const %s& as_%s() const { return payload_of<%s>(%d); }" % (ct, sn, ct, k))
                w("  %s* get_%s() { return payload_if<%s>(%d); }" % (ct, sn, ct, k))
                w("  const %s* get_%s() const { return payload_if<%s>(%d); }" % (ct, sn, ct, k))
        w("")
        w(" private:")
        w("  friend Span span_of(const %s& n);" % n)
        w("};")
        w("static_assert(sizeof(%s) == 8 && std::is_trivially_move_constructible_v<%s>);" % (n, n))
        w("")

    def header_node(self, d, w):
        n = d.name
        w("struct %s {" % n)
        for f in self.memory_order(d):
            t = f.ty
            if t.kind == "prim" and t.name == "bool":
                w("  bool %s = false;" % f.name)
            elif t.kind == "prim" and t.name == "f64":
                w("  double %s = 0;" % f.name)
            else:
                w("  %s %s{};" % (t.cpp(), f.name))
        w("")
        w("  %s() = default;" % n)
        if len(d.fields) == 1:
            f = d.fields[0]
            w("  explicit %s(%s %s_) : %s(std::move(%s_)) {}" % (n, f.ty.cpp(), f.name, f.name,
                                                               f.name))
        elif self.positional(d):
            params = ", ".join("%s %s_" % (f.ty.cpp(), f.name) for f in d.fields)
            inits = ", ".join("%s(std::move(%s_))" % (f.name, f.name) for f in self.memory_order(d))
            w("  %s(%s) : %s {}" % (n, params, inits))
        w("};")
        w("static_assert(sizeof(%s) == %d);" % (n, self.size(Ty("name", name=n))))
        if self.span_first(d):
            w("static_assert(offsetof(%s, span) == 0);" % n)
        w("")

    def header_span_node(self, d, w):
        n = d.name
        sp = d.attrs.get("span")
        fields = {f.schema_name: f for f in d.fields}

        def sp_of(name):
            f = fields[name]
            if f.ty.kind == "box":
                return "span_of(*n.%s)" % f.name
            return "span_of(n.%s)" % f.name

        if sp is None:
            if "span" not in fields:
                fail(n + " has no span field and no span rule")
            w("inline Span span_of(const %s& n) { return n.span; }" % n)
        elif sp == "custom":
            w("Span span_of(const %s& n);" % n)
        else:
            w("Span span_of(const %s& n);" % n)

    def header_span_union(self, d, w):
        n = d.name
        mask = 0
        for i, (_, t) in enumerate(d.variants):
            if self.fast_span(t):
                mask |= 1 << (i + 1)
        w("Span span_of_variant(const %s& n);" % n)
        if mask == 0:
            w("inline Span span_of(const %s& n) { return span_of_variant(n); }" % n)
            return
        w("inline Span span_of(const %s& n) {" % n)
        w("  if ((%s >> n.tag()) & 1) return *n.payload<Span>();" % lit(mask))
        w("  return span_of_variant(n);")
        w("}")

    # ---- source

    def source(self, parts=1):
        """The definitions, split into `parts` units of about equal size that
        compile in parallel; every unit starts with the same includes."""
        s = self.s
        # Unions cost more to compile per line than records: each kind is
        # spread over the units on its own.
        groups = []
        chunks = []

        def chunk():
            chunks.append([])
            return chunks[-1].append

        for d in s.enums():
            w = chunk()
            w("std::string_view as_str(%s v) {" % d.name)
            w("  switch (v) {")
            for v, text in d.values:
                txt = text if text is not None else v
                w('    case %s::%s: return "%s";' % (d.name, v, txt.replace("\\", "\\\\").replace("??", "?\\?")))
            w("  }")
            w('  return "?";')
            w("}")
            w("")
            w("void dump_value(%s v, std::string& out, int) {" % d.name)
            w('  out += "%s::";' % d.name)
            w("  switch (v) {")
            for v, _ in d.values:
                w('    case %s::%s: out += "%s"; return;' % (d.name, v, v))
            w("  }")
            w("}")
            w("")
        w = chunk()
        w("// ---- variants built from a node value (a new cell in the current arena)")
        for d in s.unions():
            for i, (v, t) in enumerate(d.variants):
                if not self.is_handle(t) and not self.copyable(t):
                    w("%s::%s(%s&& v) : Base(put(%d, std::move(v))) {}" % (d.name, d.name, t.cpp(), i + 1))
        w("")
        groups.append(chunks)
        chunks = []
        for d in s.unions():
            self.source_union(d, chunk())
        groups.append(chunks)
        chunks = []
        for d in s.nodes():
            self.source_node(d, chunk())
        groups.append(chunks)
        out = []
        for k in range(parts):
            part = [c for g in groups for c in split_evenly(g, parts)[k]]
            o = []
            w = o.append
            w("// Generated by ecma/quarn_ecma_ast/scripts/gen_ast.py from schema/ast.schema. Do not edit.")
            w('#include "quarn/ecma/ast/nodes.h"')
            w("")
            w('#include "node_support.h"')
            w("")
            w("namespace quarn::ast {")
            w("")
            if parts > 1:
                # The dumps of fields call these wherever their enumeration is defined.
                for d in s.enums():
                    w("void dump_value(%s v, std::string& out, int);" % d.name)
                w("")
            for c in part:
                o.extend(c)
            w("}  // namespace quarn::ast")
            w("")
            out.append("\n".join(o))
        return out

    def source_union(self, d, w):
        n = d.name

        def each(body_fn, ret_default=None):
            w("  switch (n.kind()) {")
            for v, t in d.variants:
                w("    case %s::Kind::%s: %s" % (n, v, body_fn(v, t)))
            w("  }")
            if ret_default is not None:
                w("  %s" % ret_default)

        def payload(expr, t):
            return "*" + expr if t.kind == "box" else expr

        w("Span span_of_variant(const %s& n) {" % n)
        each(lambda v, t: "return span_of(%s);" % payload("n.as_%s()" % snake(v), t),
             "QUARN_UNREACHABLE();")
        w("}")
        if self.settable(d):
            w("void set_span(%s& n, Span span) {" % n)
            each(lambda v, t: "set_span(%s, span); return;" % payload("n.as_%s()" % snake(v), t))
            w("}")
        w("%s clone(const %s& n, Arena& arena) {" % (n, n))
        w("  return deep([&]() -> %s {" % n)
        w("    switch (n.kind()) {")
        for v, t in d.variants:
            if self.is_handle(t):
                w("      case %s::Kind::%s: return %s(clone_value(n.as_%s(), arena));"
                  % (n, v, n, snake(v)))
            else:
                w("      case %s::Kind::%s: {" % (n, v))
                w("        %s out;" % n)
                w("        out.emplace_in<%s>(arena) = clone_value(n.as_%s(), arena);" % (t.cpp(),
                                                                                     snake(v)))
                w("        return out;")
                w("      }")
        w("    }")
        w("    QUARN_UNREACHABLE();")
        w("  });")
        w("}")
        w("bool eq_ignore_span(const %s& a, const %s& b) {" % (n, n))
        w("  if (a.kind() != b.kind()) return false;")
        w("  return deep([&] {")
        w("    switch (a.kind()) {")
        for v, t in d.variants:
            w("      case %s::Kind::%s: return eq_value(a.as_%s(), b.as_%s());"
              % (n, v, snake(v), snake(v)))
        w("    }")
        w("    return false;")
        w("  });")
        w("}")
        w("void dump_to(const %s& n, std::string& out, int indent) {" % n)
        w("  deep([&] {")
        w("    switch (n.kind()) {")
        for v, t in d.variants:
            w('      case %s::Kind::%s: out += "%s::%s "; dump_value(n.as_%s(), out, indent); return;'
              % (n, v, n, v, snake(v)))
        w("    }")
        w('    out += "<empty %s>";' % n)
        w("  });")
        w("}")
        ph = d.attrs["placeholder"]
        pt = dict(d.variants)[ph]
        w("template <>")
        w("%s placeholder<%s>() {" % (n, n))
        w("  return %s(%s);" % (n, self.ph_expr(pt)))
        w("}")
        w("")

    def ph_expr(self, t):
        if t.kind == "box":
            if self.is_union(t.inner):
                return "%s(placeholder<%s>())" % (t.cpp(), t.inner.name)
            return "%s(%s)" % (t.cpp(), self.ph_expr(t.inner))
        if t.kind == "name" and t.name in self.s.by_name and self.s.by_name[t.name].kind != "enum":
            return "placeholder<%s>()" % t.name
        return "%s{}" % t.cpp()

    def needs_ph(self, t):
        """Whether a default-constructed field differs from its placeholder."""
        if t.kind == "box":
            return True
        return t.kind == "name" and t.name in self.s.by_name and self.s.by_name[t.name].kind != "enum"

    def source_node(self, d, w):
        n = d.name
        sp = d.attrs.get("span")
        fields = {f.schema_name: f for f in d.fields}

        def sp_of(name):
            f = fields[name]
            if f.ty.kind == "box":
                return "span_of(*n.%s)" % f.name
            return "span_of(n.%s)" % f.name

        if sp is not None and sp != "custom":
            if ".." in sp:
                lo, hi = sp.split("..")
                lo_e = "n.%s.lo" % lo if str(fields[lo].ty) == "Span" else sp_of(lo) + ".lo"
                w("Span span_of(const %s& n) { return Span(%s, %s.hi); }" % (n, lo_e, sp_of(hi)))
            else:
                w("Span span_of(const %s& n) { return %s; }" % (n, sp_of(sp)))
        if self.settable(d):
            if "span" in fields:
                w("void set_span(%s& n, Span span) { n.span = span; }" % n)
            else:
                f = fields[sp]
                target = "*n." + f.name if f.ty.kind == "box" else "n." + f.name
                w("void set_span(%s& n, Span span) { set_span(%s, span); }" % (n, target))
        w("%s clone(const %s& n, Arena& arena) {" % (n, n))
        w("  %s o;" % n)
        for f in d.fields:
            w("  o.%s = clone_value(n.%s, arena);" % (f.name, f.name))
        if not d.fields:
            w("  (void)arena;")
        w("  return o;")
        w("}")
        cmp = [f for f in d.fields if not f.noeq and str(f.ty) != "Span"]
        w("bool eq_ignore_span(const %s& a, const %s& b) {" % (n, n))
        if not cmp:
            w("  (void)a;")
            w("  (void)b;")
            w("  return true;")
        else:
            w("  return " + " &&\n         ".join(
                "eq_value(a.%s, b.%s)" % (f.name, f.name) for f in cmp) + ";")
        w("}")
        w("void dump_to(const %s& n, std::string& out, int indent) {" % n)
        w('  out += "%s {\\n";' % n)
        for f in d.fields:
            w('  dump_field(out, indent + 1, "%s", n.%s);' % (f.schema_name, f.name))
        w("  dump_close(out, indent);")
        w("}")
        w("template <>")
        w("%s placeholder<%s>() {" % (n, n))
        w("  %s o;" % n)
        for f in d.fields:
            if f.default:
                w("  o.%s = %s::%s;" % (f.name, f.ty.cpp(), f.default))
            elif self.needs_ph(f.ty):
                w("  o.%s = %s;" % (f.name, self.ph_expr(f.ty)))
        w("  return o;")
        w("}")
        w("")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    schema = Schema(sys.argv[1])
    g = Gen(schema)
    write_if_changed(sys.argv[2], g.header())
    sources = sys.argv[3:]
    for path, text in zip(sources, g.source(len(sources))):
        write_if_changed(path, text)


if __name__ == "__main__":
    main()
