#!/usr/bin/env python3
"""Writes N dummy passes in each visitor design: one compiled walk with virtual
operations (the design in use) and per-pass template instantiation (CRTP).

usage: gen_passes.py N OUT_DIR
"""
import os
import sys

n, out = int(sys.argv[1]), sys.argv[2]
os.makedirs(out, exist_ok=True)

BODY = """  long n = 0;
  void visit_mut_ident(Ident& i){OV} {{ n += static_cast<long>(i.sym.size()) + {k}; }}
  void visit_mut_bin_expr(BinExpr& b){OV} {{
    if (b.op == BinaryOp::Add) n += {k};
    {walk}(b, *this);
  }}
  void visit_mut_{extra}({extra_ty}& x){OV} {{
    ++n;
    {walk}(x, *this);
  }}
"""
EXTRA = [("call_expr", "CallExpr"), ("member_expr", "MemberExpr"), ("expr_stmt", "ExprStmt"),
         ("assign_expr", "AssignExpr"), ("str", "Str")]

for k in range(n):
    extra, extra_ty = EXTRA[k % len(EXTRA)]
    with open(os.path.join(out, "virtual_%d.cpp" % k), "w") as f:
        f.write('#include "quarn/ecma/visit/visit.h"\nnamespace quarn::ast::bench {\n')
        f.write("struct PassV%d : VisitMut {\n" % k)
        f.write(BODY.format(k=k, OV=" override", walk="visit_mut_children_with", extra=extra,
                            extra_ty=extra_ty))
        f.write("};\nlong run_virtual_%d(Module& m) {\n  PassV%d p;\n  visit_mut_with(m, p);\n"
                "  return p.n;\n}\n}  // namespace quarn::ast::bench\n" % (k, k))
    with open(os.path.join(out, "crtp_%d.cpp" % k), "w") as f:
        f.write('#include "visit_crtp.h"\nnamespace quarn::ast::bench {\n')
        f.write("struct PassC%d : crtp::VisitMutT<PassC%d> {\n" % (k, k))
        f.write(BODY.format(k=k, OV="", walk="crtp::visit_mut_children_with", extra=extra,
                            extra_ty=extra_ty))
        f.write("};\nlong run_crtp_%d(Module& m) {\n  PassC%d p;\n  p.visit_mut_module(m);\n"
                "  return p.n;\n}\n}  // namespace quarn::ast::bench\n" % (k, k))
