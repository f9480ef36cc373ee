/*
 * Carries a diagnostic from its builder to the emitter and keeps the records shared by one
 * handler. A builder must end in emit() or cancel(); both leave its level at Cancelled, which its
 * destructor takes as proof that it was dealt with. Emission records the code, drops duplicates by
 * hash, calls the emitter and then counts errors. Delayed bugs wait in the shared state until
 * finish(), which reports them and throws if no error was seen.
 */
#include "quarn/common/handler.h"

#include <exception>
#include <mutex>

#include <absl/container/flat_hash_set.h>

#include "quarn/common/internal_error.h"
#include "quarn/common/siphash.h"

namespace quarn {

// Each mutex guards the field or fields next to it, and emitter_lock guards the calls to the
// emitter. emit_diagnostic takes them one after another and never holds two, so there is no lock
// order to keep.
struct Handler::State {
  std::mutex emitter_lock;
  std::mutex delayed_lock;
  std::vector<Diagnostic> delayed_span_bugs;
  std::mutex codes_lock;
  absl::flat_hash_set<DiagnosticId> emitted_codes;
  std::mutex hashes_lock;
  absl::flat_hash_set<Hash128> emitted_hashes;
};

DiagnosticBuilder::DiagnosticBuilder(Handler& handler, Level level, std::string_view message)
    : DiagnosticBuilder(handler, Diagnostic(level, std::nullopt, message)) {}

DiagnosticBuilder::DiagnosticBuilder(Handler& handler, Diagnostic diagnostic)
    : handler_(&handler),
      diagnostic_(std::make_unique<Diagnostic>(std::move(diagnostic))),
      uncaught_at_start_(std::uncaught_exceptions()) {}

// The source is left with a null diagnostic_, which makes its destructor do nothing; the duty to
// emit or cancel passes to the new builder.
DiagnosticBuilder::DiagnosticBuilder(DiagnosticBuilder&& other) noexcept
    : handler_(other.handler_),
      diagnostic_(std::move(other.diagnostic_)),
      uncaught_at_start_(other.uncaught_at_start_) {}

// Throws when a builder is dropped unhandled, hence noexcept(false). A moved-from or finished
// builder passes quietly.
DiagnosticBuilder::~DiagnosticBuilder() noexcept(false) {
  if (!diagnostic_ || diagnostic_->level == Level::Cancelled) return;
  // Compared with the count at creation, not with zero: a builder made while one exception is in
  // flight is still checked if the count is 1 at its end, and dropped if it is 2. Throwing during
  // that newer unwinding would terminate the program.
  if (std::uncaught_exceptions() > uncaught_at_start_) return;  // unwinding: drop silently
  DiagnosticBuilder bug(*handler_, Level::Bug, "Error constructed but not emitted");
  bug.emit();
  internal_error("Error constructed but not emitted");
}

DiagnosticBuilder& DiagnosticBuilder::replace_span(MultiSpan span) {
  diagnostic_->span = std::move(span);
  return *this;
}

DiagnosticBuilder& DiagnosticBuilder::add_span_label(Span span, std::string_view label) {
  diagnostic_->span.push_span_label(span, std::string(label));
  return *this;
}

DiagnosticBuilder& DiagnosticBuilder::note(std::string_view message) {
  diagnostic_->add_child(Level::Note, message, MultiSpan());
  return *this;
}

DiagnosticBuilder& DiagnosticBuilder::add_code_suggestion(Span span, std::string_view message,
                                                          std::string snippet) {
  diagnostic_->add_code_suggestion(span, message, std::move(snippet));
  return *this;
}

DiagnosticBuilder& DiagnosticBuilder::code(DiagnosticId id) {
  diagnostic_->code = std::move(id);
  return *this;
}

void DiagnosticBuilder::emit() {
  handler_->emit_diagnostic(*this);
}

void DiagnosticBuilder::cancel() {
  // Only marks the diagnostic as handled; it stays in place and its destructor then returns at
  // once.
  diagnostic_->level = Level::Cancelled;
}

Handler::Handler(bool warnings_allowed, bool treat_err_as_bug,
                 std::unique_ptr<DiagnosticEmitter> emitter)
    : own_emitter_(std::move(emitter)),
      emitter_(own_emitter_.get()),
      warnings_allowed_(warnings_allowed),
      treat_err_as_bug_(treat_err_as_bug) {}

// The emitter is borrowed here and must outlive the handler, whose destructor may still report
// delayed bugs through it.
Handler::Handler(bool warnings_allowed, bool treat_err_as_bug, DiagnosticEmitter& emitter)
    : emitter_(&emitter),
      warnings_allowed_(warnings_allowed),
      treat_err_as_bug_(treat_err_as_bug) {}

Handler::~Handler() {
  // A destructor must not throw: the stop belongs to finish(). Reporting the
  // delayed bugs here still shows them to whoever reads the emitter's output.
  if (!finished_ && !has_errors()) {
    try {
      emit_delayed();
    } catch (...) {
    }
  }
  delete state_.load(std::memory_order_acquire);
}

// Creates the state on first use without a lock. If two threads race, the loser's exchange fails
// and loads the winner's pointer into state, and its own copy is freed by the unique_ptr.
Handler::State& Handler::state() {
  State* state = state_.load(std::memory_order_acquire);
  if (state) return *state;
  auto made = std::make_unique<State>();
  // Another thread may have made one first; then its record is used.
  if (state_.compare_exchange_strong(state, made.get(), std::memory_order_acq_rel,
                                     std::memory_order_acquire))
    return *made.release();
  return *state;
}

void Handler::emit_diagnostic(DiagnosticBuilder& builder) {
  Diagnostic& d = builder.diagnostic();
  if (d.level == Level::Cancelled) return;
  State& s = state();
  // Recorded before the duplicate check, so has_code also knows codes whose diagnostic was then
  // dropped.
  if (d.code) {
    std::lock_guard lock(s.codes_lock);
    s.emitted_codes.insert(*d.code);
  }
  {
    std::lock_guard lock(s.hashes_lock);
    // The hash goes in before emission, so of two threads with equal diagnostics just one gets
    // past this point.
    if (!s.emitted_hashes.insert(sip13_128(d.hash_input())).second) {
      d.level = Level::Cancelled;
      return;
    }
  }
  {
    std::lock_guard lock(s.emitter_lock);
    // Runs under emitter_lock, which is not recursive: an emitter that emits through this same
    // handler from here would deadlock. With no emitter, errors are still counted.
    if (emitter_) emitter_->emit(builder);
  }
  if (is_error_level(d.level)) {
    if (treat_err_as_bug_) {
      // Set before the throw, so the builder counts as handled when its destructor runs.
      d.level = Level::Cancelled;
      internal_error("encountered error with `-Z treat_err_as_bug");
    }
    error_count_.fetch_add(1, std::memory_order_acq_rel);
  }
  d.level = Level::Cancelled;
}

DiagnosticBuilder Handler::struct_err(std::string_view message) {
  return DiagnosticBuilder(*this, Level::Error, message);
}

DiagnosticBuilder Handler::struct_warn(std::string_view message) {
  return DiagnosticBuilder(*this, Level::Warning, message);
}

DiagnosticBuilder Handler::struct_span_err(Span span, std::string_view message) {
  DiagnosticBuilder b(*this, Level::Error, message);
  b.replace_span(MultiSpan::from_span(span));
  return b;
}

DiagnosticBuilder Handler::struct_span_warn(Span span, std::string_view message) {
  DiagnosticBuilder b(*this, Level::Warning, message);
  b.replace_span(MultiSpan::from_span(span));
  return b;
}

void Handler::err(std::string_view message) {
  // bug() throws, so the ordinary error below is reached only when the flag is off.
  if (treat_err_as_bug_) bug(message);
  struct_err(message).emit();
}

void Handler::warn(std::string_view message) {
  struct_warn(message).emit();
}

void Handler::bug(std::string_view message) {
  DiagnosticBuilder(*this, Level::Bug, message).emit();
  internal_error("parser internal bug");
}

void Handler::delay_span_bug(Span span, std::string_view message) {
  Diagnostic d(Level::Bug, std::nullopt, message);
  d.span = MultiSpan::from_span(span);
  State& s = state();
  std::lock_guard lock(s.delayed_lock);
  s.delayed_span_bugs.push_back(std::move(d));
}

bool Handler::has_code(const DiagnosticId& id) const {
  State* s = state_if_made();
  if (!s) return false;
  std::lock_guard lock(s->codes_lock);
  return s->emitted_codes.contains(id);
}

bool Handler::emit_delayed() {
  State* s = state_if_made();
  if (!s) return false;
  std::vector<Diagnostic> delayed;
  {
    std::lock_guard lock(s->delayed_lock);
    // Takes the list out under the lock and emits after releasing it, so a bug delayed during
    // emission goes into the emptied list without blocking.
    delayed.swap(s->delayed_span_bugs);
  }
  for (Diagnostic& d : delayed) DiagnosticBuilder(*this, std::move(d)).emit();
  // Moving from the elements leaves the vector's size alone, so this still tells whether there
  // were any, even if some were dropped as duplicates.
  return !delayed.empty();
}

void Handler::finish() {
  if (finished_) return;
  // Set before anything can throw, so the destructor does not report the delayed bugs again.
  finished_ = true;
  if (has_errors()) return;
  if (emit_delayed()) internal_error("no errors encountered even though `delay_span_bug` issued");
}

}  // namespace quarn
