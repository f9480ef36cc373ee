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

Status<EmitError> emit_module(const CodegenConfig& cfg, const SourceMapAccess* cm,
                              Comments* comments, TextWriter& wr, const Module& module) {
  EmitWriter w(wr);
  Emitter e(cfg, cm, comments, w);
  return guarded([&] { e.emit_module(module); });
}

Status<EmitError> emit_script(const CodegenConfig& cfg, const SourceMapAccess* cm,
                              Comments* comments, TextWriter& wr, const Script& script) {
  EmitWriter w(wr);
  Emitter e(cfg, cm, comments, w);
  return guarded([&] { e.emit_script(script); });
}

Status<EmitError> emit_program(const CodegenConfig& cfg, const SourceMapAccess* cm,
                               Comments* comments, TextWriter& wr, const Program& program) {
  if (program.is_module()) return emit_module(cfg, cm, comments, wr, program.as_module());
  return emit_script(cfg, cm, comments, wr, program.as_script());
}

Status<EmitError> print_program(const CodegenConfig& cfg, const SourceMapAccess* cm,
                                Comments* comments, const Program& program, std::string& out,
                                std::vector<SrcmapEntry>* entries) {
  // Room for about the input's size, so the buffer seldom grows.
  Span whole = program.is_module() ? program.as_module().span : program.as_script().span;
  if (!whole.is_dummy()) out.reserve(out.size() + (whole.hi - whole.lo) / 4 * 5 + 4096);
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
