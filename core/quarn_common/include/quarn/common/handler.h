#pragma once
// The diagnostic handler of one compilation and the builders bound to it. The
// handler drops exact duplicates, counts errors and passes each diagnostic to
// its emitter; the current one sits in the scoped slot HANDLER.

#include <atomic>
#include <memory>
#include <string_view>

#include "quarn/common/diagnostic.h"
#include "quarn/common/scoped_slot.h"

namespace quarn {

class Handler;

// A diagnostic under construction. It must end emitted or cancelled: one that is
// dropped otherwise reports "Error constructed but not emitted" and stops the
// compilation (silently while an exception unwinds). Keep builders on the stack.
class [[nodiscard]] DiagnosticBuilder {
 public:
  DiagnosticBuilder(Handler& handler, Level level, std::string_view message);
  DiagnosticBuilder(Handler& handler, Diagnostic diagnostic);
  DiagnosticBuilder(DiagnosticBuilder&& other) noexcept;
  DiagnosticBuilder(const DiagnosticBuilder&) = delete;
  DiagnosticBuilder& operator=(const DiagnosticBuilder&) = delete;
  DiagnosticBuilder& operator=(DiagnosticBuilder&&) = delete;
  ~DiagnosticBuilder() noexcept(false);

  DiagnosticBuilder& replace_span(MultiSpan span);
  DiagnosticBuilder& add_span_label(Span span, std::string_view label);
  DiagnosticBuilder& note(std::string_view message);
  DiagnosticBuilder& add_code_suggestion(Span span, std::string_view message, std::string snippet);
  DiagnosticBuilder& span_suggestion(Span span, std::string_view message, std::string snippet) {
    return add_code_suggestion(span, message, std::move(snippet));
  }
  DiagnosticBuilder& code(DiagnosticId id);

  void emit();
  void cancel();
  bool cancelled() const { return diagnostic_->level == Level::Cancelled; }

  const Diagnostic& diagnostic() const { return *diagnostic_; }
  Diagnostic& diagnostic() { return *diagnostic_; }
  Handler& handler() const { return *handler_; }

 private:
  Handler* handler_;
  std::unique_ptr<Diagnostic> diagnostic_;
  int uncaught_at_start_;
};

class DiagnosticEmitter {
 public:
  virtual ~DiagnosticEmitter() = default;
  // Renders or stores the builder's diagnostic. Called under the handler's emitter lock.
  virtual void emit(const DiagnosticBuilder& builder) = 0;
};

class Handler {
 public:
  Handler(bool warnings_allowed, bool treat_err_as_bug, std::unique_ptr<DiagnosticEmitter> emitter);
  // An emitter the caller keeps alive for the handler's life.
  Handler(bool warnings_allowed, bool treat_err_as_bug, DiagnosticEmitter& emitter);
  static std::unique_ptr<Handler> with_emitter(bool warnings_allowed, bool treat_err_as_bug,
                                               std::unique_ptr<DiagnosticEmitter> emitter) {
    return std::make_unique<Handler>(warnings_allowed, treat_err_as_bug, std::move(emitter));
  }
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;
  // Emits the delayed bugs a finish() did not see; never throws (see finish).
  ~Handler();

  DiagnosticBuilder struct_err(std::string_view message);
  DiagnosticBuilder struct_warn(std::string_view message);
  DiagnosticBuilder struct_span_err(Span span, std::string_view message);
  DiagnosticBuilder struct_span_warn(Span span, std::string_view message);

  void err(std::string_view message);
  void warn(std::string_view message);
  [[noreturn]] void bug(std::string_view message);
  // Files a bug that is reported only if the compilation ends without errors.
  void delay_span_bug(Span span, std::string_view message);

  bool has_errors() const { return error_count() != 0; }
  size_t error_count() const { return error_count_.load(std::memory_order_acquire); }
  bool warnings_allowed() const { return warnings_allowed_; }
  bool has_code(const DiagnosticId& id) const;

  // The end-of-compilation check: with no errors, emits the delayed bugs and
  // stops when there were any. Called by whoever owns the handler before it goes.
  void finish();

 private:
  friend class DiagnosticBuilder;
  void emit_diagnostic(DiagnosticBuilder& builder);
  bool emit_delayed();
  struct State;
  // Made on the first diagnostic: most compilations report none.
  State& state();
  State* state_if_made() const { return state_.load(std::memory_order_acquire); }

  std::atomic<size_t> error_count_{0};
  std::unique_ptr<DiagnosticEmitter> own_emitter_;
  DiagnosticEmitter* emitter_;
  // The emitter's lock, the delayed bugs and the two sets, each behind its own lock.
  std::atomic<State*> state_{nullptr};
  bool warnings_allowed_;
  bool treat_err_as_bug_;
  bool finished_ = false;
};

struct HandlerSlotTag {};
inline constexpr ScopedSlot<Handler, HandlerSlotTag> HANDLER{};

}  // namespace quarn
