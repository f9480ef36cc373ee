/*
 * Checks how diagnostics travel from a builder through a handler to an emitter, and what the
 * handler counts, suppresses or turns into an exception. The emitter here copies what reaches it
 * into a vector, so the tests can compare what was shown with what was counted. A builder has to
 * be emitted or cancelled before it goes out of scope, which is why tests that only inspect one
 * cancel it. Finishing a handler settles the bugs that were delayed until then.
 */
#include "quarn/common/handler.h"

#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>
#include <thread>

#include "quarn/common/internal_error.h"

namespace quarn {
namespace {

// The vector is borrowed and must outlive the emitter. There is no lock here, so the concurrent
// test relies on the handler to serialise its calls.
struct Collect : DiagnosticEmitter {
  std::vector<Diagnostic>* out;
  explicit Collect(std::vector<Diagnostic>* o) : out(o) {}
  void emit(const DiagnosticBuilder& b) override { out->push_back(b.diagnostic()); }
};

struct Fixture {
  // Declared before the handler, whose emitter points to it: members are built in this order and
  // destroyed in reverse, so the vector outlives the handler.
  std::vector<Diagnostic> seen;
  Handler handler{true, false, std::make_unique<Collect>(&seen)};
};

TEST(Handler, DeduplicationAndCounting) {
  Fixture f;
  f.handler.struct_span_err(Span(1, 2), "same").emit();
  // Same level, text and span as before, so it is neither shown nor counted; the next one differs
  // in its span alone and is both.
  f.handler.struct_span_err(Span(1, 2), "same").emit();
  f.handler.struct_span_err(Span(3, 4), "same").emit();
  EXPECT_EQ(f.seen.size(), 2u);
  EXPECT_EQ(f.handler.error_count(), 2u);

  struct Case {
    Level level;
    bool counts;
  } cases[] = {{Level::Warning, false},    {Level::Note, false}, {Level::Help, false},
               {Level::FailureNote, true}, {Level::Bug, true},   {Level::Fatal, true},
               {Level::PhaseFatal, true}};
  for (auto c : cases) {
    size_t before = f.handler.error_count();
    // The level name serves as the message, so no case can be suppressed as a duplicate of an
    // earlier one.
    DiagnosticBuilder(f.handler, c.level, std::string(level_name(c.level))).emit();
    EXPECT_EQ(f.handler.error_count() - before, c.counts ? 1u : 0u) << level_name(c.level);
  }
}

TEST(Handler, CancelAndDoubleEmit) {
  Fixture f;
  DiagnosticBuilder b = f.handler.struct_err("x");
  // A cancelled builder is spent: the emit after it does nothing, just as a second emit does
  // below.
  b.cancel();
  b.emit();
  EXPECT_TRUE(f.seen.empty());
  DiagnosticBuilder twice = f.handler.struct_err("y");
  twice.emit();
  twice.emit();
  EXPECT_EQ(f.seen.size(), 1u);
  EXPECT_EQ(f.handler.error_count(), 1u);
}

TEST(Handler, CodeIsRecordedEvenForSuppressedDuplicates) {
  Fixture f;
  f.handler.struct_err("dup").emit();
  DiagnosticId id{DiagnosticId::Kind::Lint, "no-debugger"};
  DiagnosticBuilder b = f.handler.struct_err("dup");
  b.code(id);
  // The code is part of what makes a duplicate, so this one is shown although "dup" went out
  // before without a code. That makes two diagnostics in all, as the third repeats this one.
  b.emit();
  f.handler.struct_err("dup").code(id).emit();  // same hash as b: suppressed
  EXPECT_TRUE(f.handler.has_code(id));
  EXPECT_EQ(f.seen.size(), 2u);
}

TEST(Handler, UnemittedBuilderReportsItself) {
  Fixture f;
  try {
    // The builder's destructor throws at the closing brace of the try block. It first sends a Bug
    // diagnostic in place of the forgotten error, so "forgotten" itself is never shown.
    DiagnosticBuilder b = f.handler.struct_err("forgotten");
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "Error constructed but not emitted");
  }
  ASSERT_EQ(f.seen.size(), 1u);
  EXPECT_EQ(f.seen[0].level, Level::Bug);
  EXPECT_EQ(f.seen[0].message_text(), "Error constructed but not emitted");
  // While another exception unwinds, the builder ends silently.
  EXPECT_THROW(
      {
        DiagnosticBuilder b = f.handler.struct_err("lost");
        throw std::runtime_error("other");
      },
      std::runtime_error);
  // The count has not moved, so the lost builder sent nothing either. A throw from its destructor
  // during unwinding would have ended the program.
  EXPECT_EQ(f.seen.size(), 1u);
}

TEST(Handler, StopsWithFixedMessages) {
  std::vector<Diagnostic> seen;
  // The second flag makes the handler throw on an emitted error.
  Handler strict(true, true, std::make_unique<Collect>(&seen));
  try {
    strict.struct_err("e").emit();
    ADD_FAILURE();
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "encountered error with `-Z treat_err_as_bug");
  }
  Fixture f;
  try {
    // The call both emits a Bug diagnostic and throws, and the exception carries a fixed text
    // instead of "broken".
    f.handler.bug("broken");
    ADD_FAILURE();
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "parser internal bug");
  }
  ASSERT_EQ(f.seen.size(), 1u);
  EXPECT_EQ(f.seen[0].level, Level::Bug);
}

TEST(Handler, DelayedBugs) {
  {
    Fixture f;
    // The bug is only held back here. If no error has been counted by the time of finish, it is
    // emitted and finish throws.
    f.handler.delay_span_bug(Span(1, 2), "late");
    try {
      f.handler.finish();
      ADD_FAILURE();
    } catch (const InternalError& e) {
      EXPECT_STREQ(e.what(), "no errors encountered even though `delay_span_bug` issued");
    }
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_EQ(f.seen[0].message_text(), "late");
  }
  // With errors the delayed list is dropped silently.
  Fixture f;
  f.handler.delay_span_bug(Span(1, 2), "late");
  f.handler.err("real");
  f.handler.finish();
  EXPECT_EQ(f.seen.size(), 1u);
}

// Labels come first, in the order they were pushed, each marked primary if its span is among the
// primary spans. Primary spans without a label follow, so b comes last although it was listed
// before the label on other was pushed.
TEST(Handler, LabelledSpans) {
  Span a(1, 2), b(5, 6), other(8, 9);
  MultiSpan m;
  m.primary_spans = {a, b};
  m.push_span_label(a, "x");
  m.push_span_label(other, "y");
  std::vector<LabelledSpan> want = {{a, true, "x"}, {other, false, "y"}, {b, true, std::nullopt}};
  EXPECT_EQ(m.labelled_spans(), want);
}

TEST(Handler, DebugForm) {
  Diagnostic d(Level::Error, DiagnosticId{DiagnosticId::Kind::Error, "E1"}, "bad \"x\"");
  d.span = MultiSpan::from_span(Span(1, 3));
  d.span.push_span_label(Span(1, 3), "here");
  d.add_child(Level::Note, "n", MultiSpan());
  d.add_code_suggestion(Span(1, 3), "try", "y");
  EXPECT_EQ(to_debug_string(d),
            "Diagnostic { level: Error, message: [(\"bad \\\"x\\\"\", NoStyle)], code: "
            "Some(Error(\"E1\")), span: MultiSpan { primary_spans: [1..3], span_labels: [(1..3, "
            "\"here\")] }, children: [SubDiagnostic { level: Note, message: [(\"n\", NoStyle)], "
            "span: MultiSpan { primary_spans: [], span_labels: [] }, render_span: None }], "
            "suggestions: [CodeSuggestion { substitutions: [Substitution { parts: "
            "[SubstitutionPart { span: 1..3, snippet: \"y\" }] }], msg: \"try\", "
            "show_code_when_inline: true, applicability: Unspecified }] }");
  // The builder makes the same diagnostic.
  Fixture f;
  DiagnosticBuilder b = f.handler.struct_span_err(Span(1, 3), "bad \"x\"");
  b.code(*d.code)
      .add_span_label(Span(1, 3), "here")
      .note("n")
      .span_suggestion(Span(1, 3), "try", "y");
  EXPECT_EQ(b.diagnostic(), d);
  // Without the cancel, the destructor would report the builder as never emitted and throw.
  b.cancel();
}

// A handler on an emitter it does not own; one that sees nothing answers
// queries and finishes quietly.
TEST(Handler, BorrowedEmitterAndQuietHandler) {
  std::vector<Diagnostic> seen;
  // Handlers built on a reference do not own the emitter, so one collector can serve two of them
  // in turn and must outlive both.
  Collect collect(&seen);
  DiagnosticId id{DiagnosticId::Kind::Lint, "no-debugger"};
  {
    Handler quiet(true, false, collect);
    EXPECT_FALSE(quiet.has_code(id));
    EXPECT_FALSE(quiet.has_errors());
    quiet.finish();
  }
  EXPECT_TRUE(seen.empty());
  Handler handler(true, false, collect);
  handler.struct_err("e").code(id).emit();
  handler.struct_err("e").code(id).emit();
  EXPECT_TRUE(handler.has_code(id));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(handler.error_count(), 1u);
}

TEST(Handler, ConcurrentEmitsFromWorkerThreads) {
  Fixture f;
  std::vector<std::thread> threads;
  // The latch releases the four workers together, so that their emits overlap.
  std::latch start(4);
  for (uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Every worker installs the shared handler for itself, for the length of the closure.
      HANDLER.set(f.handler, [t] {
        for (uint32_t i = 0; i < 50; ++i) {
          HANDLER.get().struct_span_err(Span(i + 1, i + 2), "e").emit();  // shared by all
          HANDLER.get().struct_span_err(Span(1000 * (t + 1) + i, 1), "own").emit();
        }
      });
    });
  for (auto& t : threads) t.join();
  // The 50 "e" errors are the same in all threads and count once; the "own" errors start at 1000,
  // 2000, 3000 and 4000, so all 200 differ. Together that is 250, and a race in the duplicate
  // check or the counter would change it.
  EXPECT_EQ(f.handler.error_count(), 250u);
  EXPECT_EQ(f.seen.size(), 250u);
}

}  // namespace
}  // namespace quarn
