"""Reader for the syntax-tree schema (ecma/quarn_ecma_ast/schema/ast.schema).

Shared by the generators of the node types and of the traversal interfaces.
"""

import os
import re
import sys

PRIMS = {"bool": "bool", "f64": "double", "Span": "Span", "SyntaxContext": "SyntaxContext",
         "Atom": "Atom"}
SCALARS = {"bool", "f64"}


def fail(msg):
    sys.exit("schema: " + msg)


class Ty:
    """A field type: kind is one of prim, name, box, vec, opt."""

    def __init__(self, kind, inner=None, name=None):
        self.kind, self.inner, self.name = kind, inner, name

    def __str__(self):
        if self.kind in ("prim", "name"):
            return self.name
        return {"box": "Box", "vec": "Vec", "opt": "Option"}[self.kind] + "<" + str(self.inner) + ">"

    def cpp(self):
        if self.kind == "prim":
            return PRIMS[self.name]
        if self.kind == "name":
            return self.name
        return {"box": "Box", "vec": "Vec", "opt": "Option"}[self.kind] + "<" + self.inner.cpp() + ">"

    def unboxed(self):
        return self.inner.unboxed() if self.kind == "box" else self


def parse_type(text):
    text = text.strip()
    m = re.fullmatch(r"(Box|Vec|Option)<(.*)>", text)
    if m:
        kind = {"Box": "box", "Vec": "vec", "Option": "opt"}[m.group(1)]
        return Ty(kind, parse_type(m.group(2)))
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", text):
        fail("bad type " + text)
    if text in PRIMS:
        return Ty("prim", name=text)
    return Ty("name", name=text)


def snake(name):
    """ArrayLit -> array_lit, JSXOpeningElement -> jsx_opening_element."""
    name = name.replace("JSX", "Jsx")
    out = re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()
    return out


CPP_KEYWORDS = {"class", "default", "delete", "new", "this", "operator", "template", "typename",
                "union", "namespace", "private", "public", "protected", "virtual", "register"}


class Field:
    def __init__(self, name, ty, default=None, noeq=False):
        self.schema_name, self.ty, self.default, self.noeq = name, ty, default, noeq
        # C++ keywords get a trailing underscore (`class_`, `default_`).
        self.name = name + "_" if name in CPP_KEYWORDS else name


class Decl:
    def __init__(self, kind, name, attrs):
        self.kind, self.name, self.attrs = kind, name, attrs
        self.fields = []    # node
        self.variants = []  # union: (name, Ty)
        self.values = []    # enum: (name, text)
        self.entry = snake(name)


class Schema:
    def __init__(self, path):
        self.decls = []
        self.by_name = {}
        self.leaves = []  # (entry, cpp type)
        self.forms = []   # (entry, Ty)
        cur = None
        with open(path, encoding="utf-8") as f:
            for lineno, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].rstrip()
                if not line.strip():
                    continue
                where = "%s:%d: " % (path, lineno)
                if not line.startswith(" "):
                    parts = line.split()
                    kw = parts[0]
                    if kw == "leaf":
                        self.leaves.append((parts[1], parts[2]))
                        cur = None
                    elif kw == "form":
                        self.forms.append((parts[1], parse_type(" ".join(parts[2:]))))
                        cur = None
                    elif kw in ("node", "union", "enum"):
                        attrs = dict(a.split("=", 1) for a in parts[2:])
                        cur = Decl(kw, parts[1], attrs)
                        if cur.name in self.by_name:
                            fail(where + "duplicate " + cur.name)
                        self.decls.append(cur)
                        self.by_name[cur.name] = cur
                    else:
                        fail(where + "unknown declaration " + kw)
                    continue
                if cur is None:
                    fail(where + "member outside a declaration")
                body = line.strip()
                if cur.kind == "node":
                    m = re.fullmatch(r"(\w+):\s*([^=]+?)(?:\s*=\s*(\w+))?(\s+noeq)?", body)
                    if not m:
                        fail(where + "bad field " + body)
                    cur.fields.append(Field(m.group(1), parse_type(m.group(2)), m.group(3),
                                            bool(m.group(4))))
                elif cur.kind == "union":
                    m = re.fullmatch(r"(\w+):\s*(.+)", body)
                    if not m:
                        fail(where + "bad variant " + body)
                    cur.variants.append((m.group(1), parse_type(m.group(2))))
                else:
                    m = re.fullmatch(r'(\w+)(?:\s+"(.*)")?', body)
                    if not m:
                        fail(where + "bad enum value " + body)
                    cur.values.append((m.group(1), m.group(2)))
        self.check()

    def check(self):
        for d in self.decls:
            for f in d.fields:
                self.check_type(f.ty, d.name)
            for _, t in d.variants:
                self.check_type(t, d.name)
            if d.kind == "union":
                names = [v for v, _ in d.variants]
                if d.attrs.get("placeholder") not in names:
                    fail(d.name + ": placeholder must name a variant")
                payloads = [str(t.unboxed()) for _, t in d.variants]
                if len(set(payloads)) != len(payloads):
                    fail(d.name + ": two variants with one payload type")
        entries = self.entries()
        if len(entries) != len(set(e for e, _ in entries)):
            fail("duplicate traversal entry")

    def check_type(self, t, owner):
        if t.kind == "name" and t.name not in self.by_name and t.name not in self.leaf_types():
            fail(owner + ": unknown type " + t.name)
        if t.inner:
            self.check_type(t.inner, owner)

    def leaf_types(self):
        return {cpp for _, cpp in self.leaves}

    def nodes(self):
        return [d for d in self.decls if d.kind == "node"]

    def unions(self):
        return [d for d in self.decls if d.kind == "union"]

    def enums(self):
        return [d for d in self.decls if d.kind == "enum"]

    def entries(self):
        """All traversal entries as (entry, Ty) in byte order of the names."""
        out = [(e, parse_type(cpp)) for e, cpp in self.leaves]
        out += [(d.entry, Ty("name", name=d.name)) for d in self.decls]
        out += list(self.forms)
        return sorted(out, key=lambda p: p[0].encode())

    def entry_of(self, t):
        """The entry that walks a value of type t (boxes are transparent), or None."""
        t = t.unboxed()
        if t.kind == "prim" and t.name in SCALARS:
            return None
        if not hasattr(self, "_entry_map"):
            self._entry_map = {str(et): e for e, et in self.entries()}
        key = str(t)
        if key not in self._entry_map:
            fail("no traversal entry for " + key)
        return self._entry_map[key]

    def is_enum(self, t):
        return t.kind == "name" and t.name in self.by_name and self.by_name[t.name].kind == "enum"


def write_if_changed(path, text):
    """Writes `text` unless the file already holds it, so builds stay incremental."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def split_evenly(chunks, parts):
    """Splits a list of line lists into `parts` runs of about equal line count,
    keeping their order, so each generated unit takes about as long to compile."""
    total = sum(len(c) for c in chunks)
    out = [[] for _ in range(parts)]
    done = 0
    for c in chunks:
        # The part whose share of the lines this chunk starts in.
        out[min(parts - 1, done * parts // max(total, 1))].append(c)
        done += len(c)
    return out
