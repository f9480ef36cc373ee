// Expressions: operators and their spacing, calls, members, optional chains,
// arrows, templates and yield.

#include <absl/container/inlined_vector.h>

#include "emitter/parts.h"

namespace quarn::codegen {

// The usual expression (no trace, stack to spare) takes neither the trace's
// nor the stack guard's callback.
void Emitter::emit_expr(const Expr& e) {
  // Tracing has to enclose the whole print, so it takes the slower path, which does the same two
  // steps: the dispatch, then the comments after the expression.
  if (trace_enabled(TraceLevel::Trace)) [[unlikely]]
    return emit_expr_guarded(e);
  // A name, the most common expression, skips the dispatch and, as it nests
  // nothing, the stack's test.
  if (e.is_ident()) {
    emit_ident(e.as_ident());
  } else {
    if (!stack_room()) [[unlikely]]
      return emit_expr_guarded(e);
    emit_expr_inner(e);
  }
  // Comments at the expression's end are printed here for every kind. Code that calls a kind's
  // printer directly must see to them itself, as emit_new_expr does when its flag is false and
  // emit_member_expr does for a number.
  if (comments) trailing(span_of(e).hi);
}

void Emitter::emit_expr_guarded(const Expr& e) {
  traced("emit_expr", [&] {
    ensure_sufficient_stack([&] { emit_expr_inner(e); });
    if (comments) trailing(span_of(e).hi);
  });
}

// For places where something that follows could bind to a `new`: a callee, a template's tag or the
// object of an optional chain. A `new` keeps its empty `()` there. As this path bypasses
// emit_expr, it brings its own stack guard.
void Emitter::emit_expr_maybe_new(const Expr& e) {
  if (e.is_new())
    ensure_sufficient_stack([&] { emit_new_expr(e.as_new(), false); });
  else
    emit_expr(e);
}

// Plain dispatch by kind. It adds no comments after the expression and tests no stack, so both are
// up to emit_expr and emit_expr_guarded.
void Emitter::emit_expr_inner(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::This:
      return emit_this(e.as_this());
    case Expr::Kind::Array:
      return emit_array_lit(e.as_array());
    case Expr::Kind::Object:
      return emit_object_lit(e.as_object());
    case Expr::Kind::Fn:
      return emit_fn_expr(e.as_fn());
    case Expr::Kind::Unary:
      return emit_unary(e.as_unary());
    case Expr::Kind::Update:
      return emit_update(e.as_update());
    case Expr::Kind::Bin:
      return emit_bin(e.as_bin());
    case Expr::Kind::Assign:
      return emit_assign(e.as_assign());
    case Expr::Kind::Member:
      return emit_member_expr(e.as_member());
    case Expr::Kind::SuperProp:
      return emit_super_prop_expr(e.as_super_prop());
    case Expr::Kind::Cond:
      return emit_cond(e.as_cond());
    case Expr::Kind::Call:
      return emit_call(e.as_call());
    case Expr::Kind::New:
      // A `new` reached through emit_expr may lose its empty `()` in minified output. Callers for
      // which that would change the meaning call emit_new_expr with false instead.
      return emit_new_expr(e.as_new(), true);
    case Expr::Kind::Seq:
      return emit_seq(e.as_seq());
    case Expr::Kind::Ident:
      return emit_ident(e.as_ident());
    case Expr::Kind::Lit:
      return emit_lit(e.as_lit());
    case Expr::Kind::Tpl:
      return emit_tpl_lit(e.as_tpl());
    case Expr::Kind::TaggedTpl:
      return emit_tagged_tpl(e.as_tagged_tpl());
    case Expr::Kind::Arrow:
      return emit_arrow(e.as_arrow());
    case Expr::Kind::Class:
      return emit_class_expr(e.as_class());
    case Expr::Kind::Yield:
      return emit_yield(e.as_yield());
    case Expr::Kind::MetaProp:
      return emit_meta_prop(e.as_meta_prop());
    case Expr::Kind::Await:
      return emit_await(e.as_await());
    case Expr::Kind::Paren:
      return emit_paren_expr(e.as_paren());
    case Expr::Kind::JSXMember:
      return emit_jsx_member_expr(e.as_jsx_member());
    case Expr::Kind::JSXNamespacedName:
      return emit_jsx_namespaced_name(e.as_jsx_namespaced_name());
    // Prints nothing; a comment in such an empty container comes from the container's own flush.
    case Expr::Kind::JSXEmpty:
      return;
    case Expr::Kind::JSXElement:
      return emit_jsx_element(*e.as_jsx_element());
    case Expr::Kind::JSXFragment:
      return emit_jsx_fragment(e.as_jsx_fragment());
    case Expr::Kind::TsTypeAssertion:
      return emit_ts_type_assertion(e.as_ts_type_assertion());
    case Expr::Kind::TsConstAssertion:
      return emit_ts_const_assertion(e.as_ts_const_assertion());
    case Expr::Kind::TsNonNull:
      return emit_ts_non_null_expr(e.as_ts_non_null());
    case Expr::Kind::TsAs:
      return emit_ts_as_expr(e.as_ts_as());
    case Expr::Kind::TsInstantiation:
      return emit_ts_instantiation(e.as_ts_instantiation());
    case Expr::Kind::TsSatisfies:
      return emit_ts_satisfies_expr(e.as_ts_satisfies());
    case Expr::Kind::PrivateName:
      return emit_private_name(e.as_private_name());
    case Expr::Kind::OptChain:
      return emit_opt_chain(e.as_opt_chain());
    case Expr::Kind::Invalid:
      return emit_invalid(e.as_invalid().span);
  }
}

void Emitter::emit_this(const ThisExpr& t) {
  leading(t.span.lo);
  wr.write_keyword(t.span, "this");
}

void Emitter::emit_array_lit(const ArrayLit& a) {
  leading(a.span.lo);
  mark_lo(a.span);
  punct("[");
  uint32_t format =
      lf::BreakLinesNonEmpty | lf::CommaSeparated | lf::IndentItems | lf::SpaceBetweenItems;
  // A hole at the end needs one more comma than the list would write. For `[a,,]` the elements are
  // `a` and a hole, giving length 2; printed as `[a,]` the array would have length 1.
  if (!a.elems.empty() && !a.elems.back()) format |= lf::AlwaysTrailingComma;
  emit_list(
      a.span, &a.elems, format,
      [&](const Option<ExprOrSpread>& el) {
        if (el) emit_expr_or_spread(*el);
      },
      [](const Option<ExprOrSpread>& el) { return el ? span_of(*el->expr).hi : BytePos(); });
  // Comments left before the bracket are printed now; later they would end up outside the array.
  flush_inside(a.span);
  punct("]");
  mark_hi(a.span);
}

void Emitter::emit_update(const UpdateExpr& u) {
  leading(u.span.lo);
  mark_lo(u.span);
  std::string_view o = u.op == UpdateOp::PlusPlus ? "++" : "--";
  if (u.prefix) {
    op(o);
    emit_expr(*u.arg);
  } else {
    // `a // c` and `++` on the next line read as `a; ++...`: such a comment
    // stays inside parentheses.
    bool parens = comments && has_line_break_trailing(span_of(*u.arg).hi);
    if (parens) punct("(");
    emit_expr(*u.arg);
    if (parens) punct(")");
    op(o);
  }
}

void Emitter::emit_assign(const AssignExpr& a) {
  leading(a.span.lo);
  emit_assign_target(a.left);
  // `a! = b` must not print as `a!=b`.
  if (a.left.is_simple() && a.left.as_simple().is_ts_non_null() && a.op == AssignOp::Assign)
    hard_space();
  else
    soft_space();
  op(as_str(a.op));
  soft_space();
  emit_expr(*a.right);
}

void Emitter::emit_cond(const CondExpr& c) {
  leading(c.span.lo);
  mark_lo(c.span);
  emit_expr(*c.test);
  soft_space();
  punct("?");
  soft_space();
  emit_expr(*c.cons);
  soft_space();
  punct(":");
  soft_space();
  emit_expr(*c.alt);
}

void Emitter::emit_call(const CallExpr& c) {
  commit();
  leading(c.span.lo);
  mark_lo(c.span);
  emit_callee(c.callee);
  // Type arguments stand between the callee and its parenthesis, as in `f<T>(x)`.
  if (c.type_args) emit_ts_type_param_instantiation(**c.type_args);
  punct("(");
  emit_call_args(&c.args, lf::CommaSeparated | lf::SpaceBetweenItems);
  flush_inside(c.span);
  punct(")");
}

void Emitter::emit_seq(const SeqExpr& s) {
  leading(s.span.lo);
  mark_lo(s.span);
  bool first = true;
  // No parentheses are added here or by the argument printer. A sequence passed as one argument
  // must be wrapped in a Paren node in the tree, or `f((a, b))` would come out as a call with two
  // arguments.
  for (const Box<Expr>& x : s.exprs) {
    if (!first) {
      punct(",");
      soft_space();
    }
    first = false;
    emit_expr(*x);
  }
}

void Emitter::emit_tagged_tpl(const TaggedTpl& t) {
  leading(t.span.lo);
  mark_lo(t.span);
  // The tag's `new` keeps its `()`, since in "new a`x`" the template would belong to `a` and not
  // to the new object.
  emit_expr_maybe_new(*t.tag);
  if (t.type_params) emit_ts_type_param_instantiation(**t.type_params);
  emit_tpl(*t.tpl);
  mark_hi(t.span);
}

void Emitter::emit_meta_prop(const MetaPropExpr& m) {
  leading(m.span.lo);
  mark_lo(m.span);
  bool is_new = m.kind == MetaPropKind::NewTarget;
  kw(is_new ? "new" : "import");
  punct(".");
  std::string_view prop = is_new ? "target" : "meta";
  // Marks the second word by counting back from the end. For `new.target` spanning 10 to 20 that
  // is 20 - 6 = 14, where `target` begins. The test keeps an empty or very short span from going
  // below zero.
  if (m.span.hi.value > prop.size()) mark(m.span.hi - static_cast<uint32_t>(prop.size()));
  kw(prop);
}

void Emitter::emit_await(const AwaitExpr& a) {
  leading(a.span.lo);
  mark_lo(a.span);
  kw("await");
  hard_space();
  emit_expr(*a.arg);
}

void Emitter::emit_unary(const UnaryExpr& u) {
  leading(u.span.lo);
  mark_lo(u.span);
  // Word operators are written as keywords and may need a space before their operand; the others
  // are punctuation.
  bool keyword = u.op == UnaryOp::TypeOf || u.op == UnaryOp::Void || u.op == UnaryOp::Delete;
  if (keyword)
    kw(as_str(u.op));
  else
    punct(as_str(u.op));
  // The operand decides first, as some operands would merge with the operator. Otherwise a word
  // operator gets only the optional space, and a symbol none.
  if (needs_space_before_operand(u))
    hard_space();
  else if (keyword)
    soft_space();
  emit_expr(*u.arg);
}

void Emitter::emit_bin(const BinExpr& outer) {
  leading(outer.span.lo);
  mark_lo(outer.span);
  // Left-nested operators are unrolled into a list, so a long `a + b + c + ...` takes no stack per
  // operator. For `a + b + c` the chain holds the outer node and then `a + b`. The leftmost `a` is
  // printed first, and walking the chain backwards adds `+ b` and then `+ c`. A Paren node on the
  // left ends the chain, which keeps `(a + b) * c` grouped; the tree must hold that node, since no
  // parentheses are added here.
  absl::InlinedVector<const BinExpr*, 16> chain;
  const BinExpr* b = &outer;
  while (true) {
    chain.push_back(b);
    if (!b->left->is_bin()) break;
    b = &b->left->as_bin();
  }
  emit_expr(*chain.back()->left);
  for (size_t i = chain.size(); i-- > 0;) emit_bin_op_and_right(*chain[i]);
}

// Whether the print of `e` ends in a non-null `!`.
static bool ends_with_non_null(const Expr& e) {
  // Follows the operand that is printed last: the right side of a binary, the argument of a prefix
  // operator. For `x + -a!` it goes from the binary to the unary and then to `a!`, so the answer
  // is true. A postfix `++` ends the walk, because the text then ends in the operator.
  const Expr* at = &e;
  for (;;) {
    if (at->is_bin())
      at = &*at->as_bin().right;
    else if (at->is_unary())
      at = &*at->as_unary().arg;
    else if (at->is_update() && at->as_update().prefix)
      at = &*at->as_update().arg;
    else if (at->is_await())
      at = &*at->as_await().arg;
    else if (at->is_ts_type_assertion())
      at = &*at->as_ts_type_assertion().expr;
    else
      break;
  }
  return at->is_ts_non_null();
}

void Emitter::emit_bin_op_and_right(const BinExpr& b) {
  const Expr& l = *b.left;
  // A comment kept for the operator (one after a non-null `!` is kept for the next token) goes
  // before it; one kept after it (`in // c`) stays after it.
  flush_leading_below(span_of(*b.right).lo.value);
  // These two operators are words and can merge with a neighbouring name, so minified output
  // handles their spaces apart from the symbols.
  bool word_op = b.op == BinaryOp::In || b.op == BinaryOp::InstanceOf;
  if (!cfg.minify) {
    hard_space();
  } else if (word_op) {
    // A left side ending in a bracket, brace, parenthesis or quote cannot run into the word, so
    // `"a"in b` and `x[0]in b` need no space. All other left sides get one, even where it might be
    // spared.
    bool no_space = l.is_array() || l.is_object() || l.is_paren() ||
                    (l.is_member() && l.as_member().prop.is_computed()) ||
                    (l.is_lit() && l.as_lit().is_str());
    if (!no_space) hard_space();
  } else if (l.is_update() && !l.as_update().prefix && l.as_update().op == UpdateOp::MinusMinus &&
             (b.op == BinaryOp::Gt || b.op == BinaryOp::GtEq || b.op == BinaryOp::RShift ||
              b.op == BinaryOp::ZeroFillRShift)) {
    // Without the space, `a-- > b` would print as `a-->b`, and `-->` can begin an HTML-like
    // comment in a script. `>=`, `>>` and `>>>` start with the same character and need the same
    // care.
    hard_space();
  } else if (as_str(b.op).front() == '=' && ends_with_non_null(l)) {
    hard_space();  // `a! == b` is not `a !== b`
  }
  op(as_str(b.op));
  if (!cfg.minify) {
    hard_space();
  } else if (word_op) {
    // `in b` needs its space, while `in[1]` can do without.
    if (starts_with_word_char(*b.right)) hard_space();
  } else if (needs_space_after_bin_op(*b.right, b.op) ||
             // "a / /* c */ b" written without the space opens a line comment.
             (b.op == BinaryOp::Div && comments &&
              comments->has_leading_comments(span_of(*b.right).lo))) {
    hard_space();
  }
  emit_expr(*b.right);
}

void Emitter::emit_callee(const Callee& c) {
  switch (c.kind()) {
    case Callee::Kind::Super:
      return wr.write_keyword(c.as_super().span, "super");
    case Callee::Kind::Import: {
      const Import& i = c.as_import();
      wr.write_keyword(i.span, "import");
      // A phase turns the callee into `import.source` or `import.defer`; the call's parenthesis
      // then follows from emit_call.
      if (i.phase == ImportPhase::Source) {
        punct(".");
        kw("source");
      } else if (i.phase == ImportPhase::Defer) {
        punct(".");
        kw("defer");
      }
      return;
    }
    case Callee::Kind::Expr:
      return emit_expr_maybe_new(*c.as_expr());
  }
}

void Emitter::emit_new_expr(const NewExpr& n, bool drop_empty_args) {
  commit();
  leading(n.span.lo);
  mark_lo(n.span);
  kw("new");
  word_space_before(*n.callee);
  // An inner `new` keeps its `()`: `new new a()()` would give the outer one's
  // arguments to the inner.
  emit_expr_maybe_new(*n.callee);
  // Type arguments also rule out dropping `()` in the test below, so `new A<T>()` keeps its
  // parentheses in minified output too.
  if (n.type_args) emit_ts_type_param_instantiation(**n.type_args);
  // `new A<T>` without `()` reads back as an instantiation expression.
  if (n.args && !(n.args->empty() && cfg.minify && drop_empty_args && !n.type_args)) {
    punct("(");
    emit_call_args(&*n.args, lf::CommaSeparated | lf::SpaceBetweenItems | lf::SkipIfAbsent);
    flush_inside(n.span);
    punct(")");
  }
  // A false flag means the caller came here without emit_expr, so the comments after the
  // expression are printed here. With true, emit_expr prints them, and doing it here as well would
  // look them up twice.
  if (!drop_empty_args && comments) trailing(n.span.hi);
}

void Emitter::emit_call_args(const Vec<ExprOrSpread>* args, uint32_t format) {
  // No comments after an item: its expression, printed last, took those at
  // its end, where the list would look.
  auto list = [&](uint32_t f) __attribute__((always_inline)) {
    emit_list(
        Span(), args, f | lf::NoItemComments,
        [&](const ExprOrSpread& a) { emit_expr_or_spread(a); },
        [](const ExprOrSpread&) { return BytePos(); });
  };
  // A call's format, constant in its own copy of the list.
  if (format == (lf::CommaSeparated | lf::SpaceBetweenItems))
    return list(lf::CommaSeparated | lf::SpaceBetweenItems);
  list(format);
}

void Emitter::emit_expr_or_spread(const ExprOrSpread& e) {
  // For a spread argument the comments are looked up at the dots, not at the expression, so they
  // come out before `...`.
  if (comments) leading(e.spread ? e.spread->lo : span_of(*e.expr).lo);
  if (e.spread) wr.write_punct({}, "...");
  emit_expr(*e.expr);
}

void Emitter::emit_member_prop(const MemberProp& p, bool second_dot, bool dot_comments) {
  switch (p.kind()) {
    case MemberProp::Kind::Ident:
    case MemberProp::Kind::PrivateName: {
      BytePos start = p.is_ident() ? p.as_ident().span.lo : p.as_private_name().span.lo;
      // Comments before a dot that stands right before the name; a flush
      // here would also take those after a dot that ends a line.
      if (second_dot) {
        if (dot_comments && start.value >= 2) leading_if_any(start - 2);
        punct(".");
      }
      // The position just before the name is taken to be the dot's. A name at position 0 has
      // nothing before it, and subtracting there would wrap around.
      if (dot_comments && start.value != 0) leading_if_any(start - 1);
      punct(".");
      if (p.is_ident())
        emit_ident_name(p.as_ident());
      else
        emit_private_name(p.as_private_name());
      return;
    }
    case MemberProp::Kind::Computed: {
      const ComputedPropName& c = p.as_computed();
      mark_lo(c.span);
      punct("[");
      emit_expr(*c.expr);
      // Flushed before the bracket so that a comment after the key stays within `[...]`.
      flush_inside(c.span);
      punct("]");
      mark_hi(c.span);
      return;
    }
  }
}

void Emitter::emit_member_expr(const MemberExpr& m) {
  leading(m.span.lo);
  mark_lo(m.span);
  const Expr& obj = *m.obj;
  // The object keeps its `()` even when minified: `new a().b` reads a property of the new object,
  // while `new a.b` would construct `a.b`.
  if (obj.is_new()) {
    emit_new_expr(obj.as_new(), false);
  } else if (obj.is_lit() && obj.as_lit().is_num()) {
    // The number's own dot goes before any comment: `1.//c\n.x`, not `1//c\n..x`.
    if (emit_number(obj.as_lit().as_num(), true) && !m.prop.is_computed()) punct(".");
    // The number did not pass through emit_expr, so its comments are picked up here.
    if (comments) trailing(span_of(obj).hi);
  } else {
    emit_expr(obj);
  }
  emit_member_prop(m.prop, false, true);
  mark_hi(m.span);
}

void Emitter::emit_super_prop_expr(const SuperPropExpr& s) {
  leading(s.span.lo);
  mark_lo(s.span);
  wr.write_keyword(s.obj.span, "super");
  if (s.prop.is_computed()) {
    const ComputedPropName& c = s.prop.as_computed();
    mark_lo(c.span);
    punct("[");
    emit_expr(*c.expr);
    flush_inside(c.span);
    punct("]");
    mark_hi(c.span);
  } else {
    const IdentName& i = s.prop.as_ident();
    // Looks for comments at the dot, one position before the name, and prints them ahead of it.
    if (i.span.lo.value != 0) leading(i.span.lo - 1);
    punct(".");
    emit_ident_name(i);
  }
}

void Emitter::emit_private_name(const PrivateName& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  punct("#");
  // The name's text is given an empty position, as the start mark has already been set in front of
  // the `#`.
  emit_ident_text(BytePos(), p.name, false);
  mark_hi(p.span);
}

void Emitter::emit_opt_chain(const OptChainExpr& o) {
  leading(o.span.lo);
  const OptChainBase& b = *o.base;
  if (b.is_member()) {
    const MemberExpr& m = b.as_member();
    emit_expr_maybe_new(*m.obj);
    // `?.` stands before every form of optional access, brackets included: `a?.b`, `a?.[b]`. A
    // link that is not optional itself, like `.c` in `a?.b.c`, gets a plain dot, or nothing before
    // a bracket.
    if (o.optional)
      punct("?.");
    else if (!m.prop.is_computed())
      punct(".");
    switch (m.prop.kind()) {
      case MemberProp::Kind::Ident:
        emit_ident_name(m.prop.as_ident());
        break;
      case MemberProp::Kind::PrivateName:
        emit_private_name(m.prop.as_private_name());
        break;
      case MemberProp::Kind::Computed: {
        const ComputedPropName& c = m.prop.as_computed();
        mark_lo(c.span);
        punct("[");
        emit_expr(*c.expr);
        flush_inside(c.span);
        punct("]");
        mark_hi(c.span);
        break;
      }
    }
  } else {
    const OptCall& c = b.as_call();
    emit_expr_maybe_new(*c.callee);
    // An optional call puts `?.` before the type arguments, as in `f?.<T>(x)`.
    if (o.optional) punct("?.");
    if (c.type_args) emit_ts_type_param_instantiation(**c.type_args);
    punct("(");
    emit_call_args(&c.args, lf::CommaSeparated | lf::SpaceBetweenItems);
    flush_inside(c.span);
    punct(")");
  }
}

void Emitter::emit_paren_expr(const ParenExpr& p) {
  commit();
  leading(p.span.lo);
  mark_lo(p.span);
  punct("(");
  emit_expr(*p.expr);
  flush_inside(p.span);
  mark_hi_minus_one(p.span);
  punct(")");
}

void Emitter::emit_assign_target(const AssignTarget& t) {
  // Array and object patterns have their own printers. Everything else is a simple target, which
  // shares its printers with expressions but is called directly, so emit_expr's stack test and
  // comment lookup do not run for the target itself.
  if (t.is_pat()) {
    const AssignTargetPat& p = t.as_pat();
    switch (p.kind()) {
      case AssignTargetPat::Kind::Array:
        return emit_array_pat(p.as_array());
      case AssignTargetPat::Kind::Object:
        return emit_object_pat(p.as_object());
      case AssignTargetPat::Kind::Invalid:
        return emit_invalid(p.as_invalid().span);
    }
    return;
  }
  emit_simple_assign_target(t.as_simple());
}

void Emitter::emit_simple_assign_target(const SimpleAssignTarget& t) {
  switch (t.kind()) {
    case SimpleAssignTarget::Kind::Ident:
      return emit_binding_ident(t.as_ident());
    case SimpleAssignTarget::Kind::Member:
      return emit_member_expr(t.as_member());
    case SimpleAssignTarget::Kind::SuperProp:
      return emit_super_prop_expr(t.as_super_prop());
    case SimpleAssignTarget::Kind::Paren:
      return emit_paren_expr(t.as_paren());
    case SimpleAssignTarget::Kind::OptChain:
      return emit_opt_chain(t.as_opt_chain());
    case SimpleAssignTarget::Kind::TsAs:
      return emit_ts_as_expr(t.as_ts_as());
    case SimpleAssignTarget::Kind::TsSatisfies:
      return emit_ts_satisfies_expr(t.as_ts_satisfies());
    case SimpleAssignTarget::Kind::TsNonNull:
      return emit_ts_non_null_expr(t.as_ts_non_null());
    case SimpleAssignTarget::Kind::TsTypeAssertion:
      return emit_ts_type_assertion(t.as_ts_type_assertion());
    case SimpleAssignTarget::Kind::TsInstantiation:
      return emit_ts_instantiation(t.as_ts_instantiation());
    case SimpleAssignTarget::Kind::Invalid:
      return emit_invalid(t.as_invalid().span);
  }
}

void Emitter::emit_arrow(const ArrowExpr& a) {
  leading(a.span.lo);
  mark_lo(a.span);
  // Only a bare name may lose its parentheses: `(x: T) =>`, `(x?) =>`,
  // `<T>(x) =>` and `(x): T =>` need them.
  bool single = a.params.size() == 1 && a.params[0].is_ident() &&
                !a.params[0].as_ident().type_ann && !a.params[0].as_ident().id.optional &&
                !a.type_params && !a.return_type;
  bool parens = true;
  if (cfg.minify && single) {
    const BindingIdent& b = a.params[0].as_ident();
    // A comment inside them stays there: before the name it could put a
    // line break after `async`, after it one before `=>`.
    parens =
        comments &&
        ((trailing_filter_.maybe(b.id.span.hi) && comments->has_trailing_comments(b.id.span.hi)) ||
         comment_below(b.id.span.lo + 1));
  }
  if (a.is_async) {
    kw("async");
    // In minified output `async(x)=>` needs no space, but once the parentheses are gone `async
    // x=>` does.
    if (!cfg.minify || !parens) hard_space();
  }
  if (a.is_generator) punct("*");
  if (a.type_params) emit_ts_type_param_decl(**a.type_params, true);
  if (parens) punct("(");
  emit_list(
      a.span, &a.params, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const Pat& p) { emit_pat(p); }, [](const Pat& p) { return span_of(p).hi; });
  if (parens) punct(")");
  if (a.return_type) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**a.return_type);
    soft_space();
  }
  punct("=>");
  if (a.body->is_expr()) {
    // An expression body is indented one level in case it spans lines; a block body manages its
    // own indentation.
    wr.increase_indent();
    emit_expr(*a.body->as_expr());
    wr.decrease_indent();
  } else {
    emit_braced_block(a.body->as_block_stmt(), true);
  }
}

void Emitter::emit_tpl_lit(const Tpl& t) {
  leading(t.span.lo);
  mark_lo(t.span);
  punct("`");
  // Text pieces and expressions alternate, starting and ending with text, so there must be one
  // more piece than expressions. "a${x}b" has 2 pieces and 1 expression, making 3 steps: piece 0,
  // expression 0, piece 1.
  uint32_t steps = t.quasis.size() + t.exprs.size();
  for (uint32_t i = 0; i < steps; ++i) {
    if (i % 2 == 0) {
      emit_tpl_element(t.quasis[i / 2]);
    } else {
      punct("${");
      emit_expr(*t.exprs[(i - 1) / 2]);
      // Comments up to the next text piece must be written before the closing brace; after it they
      // would become part of the string.
      if (i + 1 < steps) flush_below(t.quasis[(i + 1) / 2].span.lo.value);
      punct("}");
    }
  }
  punct("`");
  mark_hi(t.span);
}

void Emitter::emit_yield(const YieldExpr& y) {
  leading(y.span.lo);
  mark_lo(y.span);
  kw("yield");
  if (y.delegate) op("*");
  // A bare `yield` ends here, with no space after it.
  if (!y.arg) return;
  const Expr& arg = **y.arg;
  // A line break right after `yield` would end the expression and cut off its argument. The
  // parenthesis opens on the same line, so a break inside it does no harm.
  if (line_break_before_first_token(arg)) {
    punct("(");
    emit_expr(arg);
    punct(")");
    return;
  }
  // A word needs the space, as in `yield a`. After `yield*` the star already parts the two, so the
  // space is optional.
  if (!y.delegate && starts_with_word_char(arg))
    hard_space();
  else
    soft_space();
  emit_expr(arg);
}

}  // namespace quarn::codegen
