#pragma once
#include "quarn/css/codegen/codegen.h"

namespace quarn::css {

// Restores the emitter's context flags on every way out.
class CtxSave {
 public:
  explicit CtxSave(Emitter& e) : e_(e), saved_(e.ctx_) {}
  ~CtxSave() { e_.ctx_ = saved_; }
  CtxSave(const CtxSave&) = delete;
  CtxSave& operator=(const CtxSave&) = delete;
  EmitContext& ctx() { return e_.ctx_; }

 private:
  Emitter& e_;
  EmitContext saved_;
};

}  // namespace quarn::css
