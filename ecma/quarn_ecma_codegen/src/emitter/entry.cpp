// The entry points: an emitter over a writer, and the printer's errors
// returned as values.

#include "emitter/parts.h"

namespace quarn::codegen {

template <class F>
static Status<EmitError> guarded(F&& f) {
  try {
    f();
  } catch (EmitAbort& e) {
    return Err{EmitError{std::move(e.message)}};
  }
  return ok();
}

// Room for one and a half times the input's size in the output (indentation
// widened, comments kept) and for about one entry per six input bytes, so
// neither grows while printing.
static void reserve_for(Span whole, std::string& out, std::vector<SrcmapEntry>* entries) {
  if (whole.is_dummy()) return;
  size_t n = whole.hi - whole.lo;
  out.reserve(out.size() + n / 2 * 3 + 4096);
  if (entries) entries->reserve(entries->size() + n / 6 + 256);
}

// Prints through the printer's own core when `wr` is a BasicTextWriter, bare
// or wrapped for minified output: the same text as through the interface,
// without a virtual call per token. Any other writer is called through it.
template <class F>
static Status<EmitError> emit_through(const CodegenConfig& cfg, const SourceMapAccess* cm,
                                      Comments* comments, TextWriter& wr, Span whole, F&& body) {
  auto* semi = dynamic_cast<SemiOmittingWriter*>(&wr);
  auto* basic = dynamic_cast<BasicTextWriter*>(semi ? &semi->inner() : &wr);
  if (!basic) {
    EmitWriter w(wr);
    Emitter e(cfg, cm, comments, w);
    return guarded([&] { body(e); });
  }
  auto& outer = basic->core();
  std::string& out = outer.sink().out();
  reserve_for(whole, out, outer.entries());
  EmitWriter::Core core("\n", out, nullptr);
  core.adopt_state(outer);
  EmitWriter w(core, semi != nullptr, /*blind=*/true);
  if (semi && semi->held_semi()) w.hold_semi(*semi->held_semi());
  Emitter e(cfg, cm, comments, w);
  auto r = guarded([&] { body(e); });
  core.sink().finish();
  outer.adopt_state(core);
  if (semi) semi->held_semi() = w.held_semi();
  return r;
}

Status<EmitError> emit_module(const CodegenConfig& cfg, const SourceMapAccess* cm,
                              Comments* comments, TextWriter& wr, const Module& module) {
  return emit_through(cfg, cm, comments, wr, module.span,
                      [&](Emitter& e) { e.emit_module(module); });
}

Status<EmitError> emit_script(const CodegenConfig& cfg, const SourceMapAccess* cm,
                              Comments* comments, TextWriter& wr, const Script& script) {
  return emit_through(cfg, cm, comments, wr, script.span,
                      [&](Emitter& e) { e.emit_script(script); });
}

Status<EmitError> emit_program(const CodegenConfig& cfg, const SourceMapAccess* cm,
                               Comments* comments, TextWriter& wr, const Program& program) {
  if (program.is_module()) return emit_module(cfg, cm, comments, wr, program.as_module());
  return emit_script(cfg, cm, comments, wr, program.as_script());
}

Status<EmitError> print_program(const CodegenConfig& cfg, const SourceMapAccess* cm,
                                Comments* comments, const Program& program, std::string& out,
                                std::vector<SrcmapEntry>* entries) {
  reserve_for(program.is_module() ? program.as_module().span : program.as_script().span, out,
              entries);
  EmitWriter::Core core("\n", out, entries);
  EmitWriter w(core, cfg.minify);
  Emitter e(cfg, cm, comments, w);
  auto r = guarded([&] {
    if (program.is_module())
      e.emit_module(program.as_module());
    else
      e.emit_script(program.as_script());
  });
  core.sink().finish();
  return r;
}

}  // namespace quarn::codegen
