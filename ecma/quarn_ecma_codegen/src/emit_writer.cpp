/*
 * Carries out the writer operations that the inline methods of EmitWriter cannot finish
 * themselves. With another writer attached, the call goes to that writer's matching virtual
 * method; otherwise it manages the one held-back ";" of minified output, kept as a flag and a
 * span, before passing the text on to the core.
 */
#include "emit_writer.h"

namespace quarn::codegen {

void EmitWriter::op_slow(Op op, Span span, std::string_view t) {
  if (other_) {
    TextWriter& w = *other_;
    switch (op) {
      case Op::IncreaseIndent:
        return w.increase_indent();
      case Op::DecreaseIndent:
        return w.decrease_indent();
      case Op::Semi:
        return w.write_semi(span);
      case Op::Space:
        return w.write_space();
      case Op::Keyword:
        return w.write_keyword(span, t);
      case Op::Operator:
        return w.write_operator(span, t);
      case Op::Param:
        return w.write_param(t);
      case Op::Property:
        return w.write_property(t);
      case Op::Line:
        return w.write_line();
      case Op::Lit:
        return w.write_lit(span, t);
      case Op::Comment:
        return w.write_comment(t);
      case Op::StrLit:
        return w.write_str_lit(span, t);
      case Op::Str:
        return w.write_str(t);
      case Op::Symbol:
        return w.write_symbol(span, t);
      case Op::Punct:
        return w.write_punct(span, t);
      case Op::Commit:
        return w.commit_pending_semi();
    }
    return;
  }
  // Minified output: a ";" is held back until the next text shows whether it
  // is needed; a punctuator that cannot continue a statement drops it.
  if (op == Op::Semi) {
    // Only one ";" is held: a second one that arrives before any text replaces the span, so two in
    // a row print once.
    deferred_ = span;
    slow_ = true;
    return;
  }
  if (slow_) {
    // Operations other than punctuation, Commit and indent changes included, write the ";" first:
    // `a`, then `b`, gives `a;b`.
    slow_ = false;
    if (op != Op::Punct || punct_needs_semi(t)) core_->write(deferred_, ";");
  }
  switch (op) {
    case Op::IncreaseIndent:
      return core_->increase_indent();
    case Op::DecreaseIndent:
      return core_->decrease_indent();
    case Op::Line:
      return core_->write_line();
    case Op::Lit:
    case Op::StrLit:
      return core_->write_lit(span, t);
    case Op::Commit:
      return;
    default:
      return core_->write(span, t);
  }
}

}  // namespace quarn::codegen
