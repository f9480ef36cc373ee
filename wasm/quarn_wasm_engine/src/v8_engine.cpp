// The plugin host's WebAssembly engine: V8, reached through the embedder
// interface of the Node.js that loads us. Each thread that runs plugins gets
// an isolate of its own (registered with Node.js's platform through a task
// runner of ours), each instance a fresh context, and a compiled module is
// shared by all isolates. Every isolate is disposed when the last
// environment that uses the engine is torn down; a later user starts it again.

#include <node.h>
#include <node_version.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <v8.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "quarn/plugin_runner/engine.h"

namespace quarn::plugin_runner::engine {
namespace {

// Foreground tasks V8 posts for an isolate of ours: run at the end of every
// call on that isolate's thread; delayed and idle tasks are optional work
// and dropped.
class TaskQueue final : public v8::TaskRunner {
 public:
  void PostTask(std::unique_ptr<v8::Task> task) override {
    // V8 may post from its worker threads while the owning thread drains the queue.
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  void PostNonNestableTask(std::unique_ptr<v8::Task> task) override { PostTask(std::move(task)); }
  void PostDelayedTask(std::unique_ptr<v8::Task>, double) override {}
  void PostNonNestableDelayedTask(std::unique_ptr<v8::Task>, double) override {}
  void PostIdleTask(std::unique_ptr<v8::IdleTask>) override {}
  bool IdleTasksEnabled() override { return false; }
  bool NonNestableTasksEnabled() const override { return true; }

  // Runs tasks in the order they were posted until none is left, including those posted by a task
  // that ran in this same loop.
  void run_pending() {
    for (;;) {
      std::unique_ptr<v8::Task> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // Runs with the mutex released: a task may post another one, and PostTask takes the same
      // mutex, which is not recursive.
      task->Run();
    }
  }
  // Destroys the tasks without running them, for an isolate that is about to go.
  void clear() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
  }

 private:
  std::mutex mutex_;
  std::deque<std::unique_ptr<v8::Task>> tasks_;
};

class Delegate final : public node::IsolatePlatformDelegate {
 public:
  std::shared_ptr<TaskQueue> queue = std::make_shared<TaskQueue>();
  // V8 receives shared ownership, so a task runner it still holds stays valid after the delegate
  // is gone.
  std::shared_ptr<v8::TaskRunner> GetForegroundTaskRunner() override { return queue; }
  bool IdleTasksEnabled() override { return false; }
};

// One thread's isolate with everything that must outlive it. The platform keeps the address of the
// delegate and the isolate uses the allocator, so the object lives on the heap and never moves. It
// is owned by the thread's slot and may outlast its isolate, in which case disposed is true and
// isolate is null.
struct ThreadIsolate {
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator;
  Delegate delegate;
  v8::Isolate* isolate = nullptr;
  // Held while the isolate runs (host functions call back into the guest);
  // the teardown takes it to wait for a run.
  std::recursive_mutex busy;
  // How many Entered objects are nested on this isolate. Queued tasks run when it falls back to
  // zero.
  int depth = 0;
  // Atomic because the owning thread reads it without a lock while a teardown on another thread
  // may set it.
  std::atomic<bool> disposed = false;
};

// State shared by all threads, guarded by the mutex. The pointers in the list do not own: each
// thread's slot deletes its own entry, and the list lets the teardown reach them all.
struct Process {
  std::mutex mutex;
  node::MultiIsolatePlatform* platform = nullptr;
  bool shut_down = false;
  std::vector<ThreadIsolate*> isolates;
};

Process& process() {
  static Process* p = new Process();  // outlives every thread's teardown
  return *p;
}

// Callers hold both the process mutex and the isolate's busy lock. A second call does nothing.
// Pending tasks go first, while the isolate they belong to still exists.
void dispose(ThreadIsolate& t, node::MultiIsolatePlatform* platform) {
  if (t.disposed) return;
  t.disposed = true;
  t.delegate.queue->clear();
  platform->UnregisterIsolate(t.isolate);
  t.isolate->Dispose();
  t.isolate = nullptr;
}

// Whether this thread is the process's first: its thread-local objects are
// destroyed only by `exit`, which Node.js calls after disposing of its
// platform when the process ends without tearing its environments down
// (`process.exit`, an uncaught exception).
bool on_first_thread() {
  // On Linux the initial thread's id equals the process id, and no other thread's does.
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

// Disposes the thread's isolate when the thread ends first.
struct ThreadSlot {
  ThreadIsolate* isolate = nullptr;
  ~ThreadSlot() {
    if (isolate == nullptr) return;
    Process& p = process();
    std::lock_guard lock(p.mutex);
    // The platform may be gone: the isolate goes with the process.
    if (!p.shut_down && on_first_thread()) return;
    {
      // The process mutex is taken before busy here and in shut_down; the reverse order in one
      // place could deadlock. The inner block releases busy before the delete below destroys the
      // mutex itself.
      std::lock_guard busy(isolate->busy);
      // After a shutdown the isolate is already disposed, and just the bookkeeping object remains
      // to be freed.
      if (!p.shut_down) dispose(*isolate, p.platform);
    }
    std::erase(p.isolates, isolate);
    delete isolate;
  }
};
thread_local ThreadSlot thread_slot;

// One read-back of a compiled module: the streaming callback hands V8 the
// module's form and bytes.
struct ReadBack {
  std::span<const uint8_t> form;
  std::span<const uint8_t> bytes;
  bool accepted = false;
};

void streaming_callback(const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::shared_ptr<v8::WasmStreaming> streaming =
      v8::WasmStreaming::Unpack(info.GetIsolate(), info.Data());
  // Every compileStreaming call in the isolate lands here, so an argument other than the wrapped
  // ReadBack is turned away before the cast.
  if (info.Length() < 1 || !info[0]->IsExternal()) {
    streaming->Abort(v8::MaybeLocal<v8::Value>());
    return;
  }
  auto* job = static_cast<ReadBack*>(info[0].As<v8::External>()->Value());
  // The compiled form has to be offered before any of the module's bytes. V8 returns false for a
  // form it cannot use.
  job->accepted = streaming->SetCompiledModuleBytes(job->form.data(), job->form.size());
  if (!job->accepted) {
    // Refused: nothing is compiled here; the caller compiles the bytes.
    streaming->Abort(v8::MaybeLocal<v8::Value>());
    return;
  }
  // V8 needs the original module bytes beside the compiled form. Passing true to Finish allows it
  // to use that form.
  streaming->OnBytesReceived(job->bytes.data(), job->bytes.size());
  streaming->Finish(true);
}

// The calling thread's isolate, made on first use; null after the teardown.
ThreadIsolate* thread_isolate(std::string& error) {
  // The common path takes no process lock: the slot belongs to this thread and disposed is atomic.
  if (thread_slot.isolate != nullptr && !thread_slot.isolate->disposed) return thread_slot.isolate;
  Process& p = process();
  std::lock_guard lock(p.mutex);
  if (p.shut_down || p.platform == nullptr) {
    error = "the WebAssembly engine has been shut down";
    return nullptr;
  }
  // The engine was shut down and started again since this thread's isolate
  // was made; no instance of that isolate is alive between two runs.
  if (ThreadIsolate* old = std::exchange(thread_slot.isolate, nullptr)) {
    // The old isolate was disposed by the shutdown, so this frees the record without calling into
    // V8.
    std::erase(p.isolates, old);
    delete old;
  }
  auto t = std::make_unique<ThreadIsolate>();
  t->allocator.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = t->allocator.get();
  // Allocation and initialization are separate steps because V8 asks the platform for the
  // isolate's task runner while initializing. The isolate must be registered in between.
  t->isolate = v8::Isolate::Allocate();
  p.platform->RegisterIsolate(t->isolate, &t->delegate);
  v8::Isolate::Initialize(t->isolate, params);
  {
    // Before any context: WebAssembly.compileStreaming, through which a
    // compiled module is read back, exists only with the callback.
    v8::Locker locker(t->isolate);
    t->isolate->SetWasmStreamingCallback(&streaming_callback);
  }
  // Ownership passes to the thread's slot; the process list gets a plain pointer.
  thread_slot.isolate = t.release();
  p.isolates.push_back(thread_slot.isolate);
  return thread_slot.isolate;
}

// Enters the thread's isolate for one piece of work.
class Entered {
 public:
  explicit Entered(ThreadIsolate& t)
      : t_(t), busy_(t.busy), locker_(t.isolate), scope_(t.isolate), handles_(t.isolate) {
    ++t_.depth;
  }
  // Tasks run between guest calls, never inside one.
  ~Entered() {
    // This body runs before the members are destroyed, so tasks still find the isolate locked and
    // entered. When a host function calls back into the guest, depth goes 1, 2, 1 and nothing
    // runs; the queue is drained when the outer call brings it to 0.
    if (--t_.depth == 0) t_.delegate.queue->run_pending();
  }
  v8::Isolate* isolate() const { return t_.isolate; }

 private:
  ThreadIsolate& t_;
  // The order of these members matters: busy is taken first and released last, so a teardown that
  // waits for it finds the locker, isolate scope and handles already gone.
  std::lock_guard<std::recursive_mutex> busy_;
  v8::Locker locker_;
  v8::Isolate::Scope scope_;
  v8::HandleScope handles_;
};

std::string exception_text(v8::Isolate* isolate, v8::TryCatch& try_catch) {
  // A termination is not an ordinary exception with a text to convert, so it is checked first.
  if (try_catch.HasTerminated()) return "execution terminated";
  v8::Local<v8::Value> e = try_catch.Exception();
  if (e.IsEmpty()) return "unknown engine error";
  v8::String::Utf8Value text(isolate, e);
  // The converted text is null when turning the exception into a string fails itself.
  return *text != nullptr ? std::string(*text, text.length()) : "unknown engine error";
}

// The length is passed along, so the view needs no terminating zero. ToLocalChecked ends the
// process if V8 cannot make the string.
v8::Local<v8::String> v8_text(v8::Isolate* isolate, std::string_view s) {
  return v8::String::NewFromUtf8(isolate, s.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(s.size()))
      .ToLocalChecked();
}

// Holds V8's handle to the compiled code, which is not tied to an isolate, so one module can be
// instantiated on several threads.
class V8Module final : public Module {
 public:
  explicit V8Module(v8::CompiledWasmModule compiled) : compiled(std::move(compiled)) {}
  v8::CompiledWasmModule compiled;
};

class V8Instance;

// Everything host_call needs to know. A V8 callback carries a single data value, so the import and
// its instance travel together behind one pointer.
struct BoundImport {
  HostImport import;
  V8Instance* instance = nullptr;
};

class V8Instance final : public Instance {
 public:
  V8Instance(ThreadIsolate& t, std::span<const HostImport> imports) : t_(t) {
    bound_.reserve(imports.size());
    for (const HostImport& i : imports) bound_.push_back({i, this});
  }
  ~V8Instance() override {
    // The ThreadIsolate must still exist at this point, even if its isolate does not.
    if (t_.disposed) {
      // The isolate went first; its handles went with it.
      memory_.Empty();
      // Empty forgets the handle without touching V8, whereas Reset would reach into handle
      // storage that was freed with the isolate.
      exports_.Empty();
      context_.Empty();
      return;
    }
    Entered entered(t_);
    memory_.Reset();
    exports_.Reset();
    context_.Reset();
  }

  // Instantiates through the JavaScript interface: builds the imports object, wraps the compiled
  // module for this isolate and calls the WebAssembly.Instance constructor. On false the caller
  // drops the whole instance.
  bool start(const V8Module& module, std::string& error) {
    Entered entered(t_);
    v8::Isolate* isolate = entered.isolate();
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    context_.Reset(isolate, context);
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Object> imports = v8::Object::New(isolate);
    for (BoundImport& b : bound_) {
      v8::Local<v8::String> module_name = v8_text(isolate, b.import.module);
      v8::Local<v8::Value> namespace_value;
      if (!imports->Get(context, module_name).ToLocal(&namespace_value)) break;
      // The first import of a module such as "env" finds undefined here and creates the inner
      // object; later ones find it and add to it.
      if (!namespace_value->IsObject()) {
        namespace_value = v8::Object::New(isolate);
        if (imports->Set(context, module_name, namespace_value).IsNothing()) break;
      }
      v8::Local<v8::Function> fn;
      if (!v8::Function::New(context, &V8Instance::host_call, v8::External::New(isolate, &b),
                             b.import.params)
               .ToLocal(&fn) ||
          namespace_value.As<v8::Object>()
              ->Set(context, v8_text(isolate, b.import.name), fn)
              .IsNothing())
        break;
    }
    // The loop leaves early when a V8 call fails, and the pending exception tells that apart from
    // a normal end.
    if (try_catch.HasCaught()) {
      error = exception_text(isolate, try_catch);
      return false;
    }
    v8::Local<v8::Value> wasm_value, instance_ctor_value, instance_value, exports_value;
    v8::Local<v8::Value> module_object =
        v8::WasmModuleObject::FromCompiledModule(isolate, module.compiled)
            .FromMaybe(v8::Local<v8::WasmModuleObject>());
    if (module_object.IsEmpty()) {
      error = try_catch.HasCaught() ? exception_text(isolate, try_catch)
                                    : "the compiled module cannot be used";
      return false;
    }
    v8::Local<v8::Value> argv[] = {module_object, imports};
    // Each step needs the value of the one before, so the chain stops at the first failure. The
    // constructor also runs the module's start function, if it has one. Imports called from there
    // see an empty memory(), since memory_ is set further down.
    bool ok =
        context->Global()->Get(context, v8_text(isolate, "WebAssembly")).ToLocal(&wasm_value) &&
        wasm_value->IsObject() &&
        wasm_value.As<v8::Object>()
            ->Get(context, v8_text(isolate, "Instance"))
            .ToLocal(&instance_ctor_value) &&
        instance_ctor_value->IsFunction() &&
        instance_ctor_value.As<v8::Function>()
            ->NewInstance(context, 2, argv)
            .ToLocal(&instance_value) &&
        instance_value.As<v8::Object>()
            ->Get(context, v8_text(isolate, "exports"))
            .ToLocal(&exports_value) &&
        exports_value->IsObject();
    if (!ok) {
      error = try_catch.HasCaught() ? exception_text(isolate, try_catch)
                                    : "the module cannot be instantiated";
      return false;
    }
    v8::Local<v8::Object> exports = exports_value.As<v8::Object>();
    exports_.Reset(isolate, exports);
    v8::Local<v8::Value> memory;
    // The memory export is optional; without it memory_ stays empty and memory() returns an empty
    // span.
    if (exports->Get(context, v8_text(isolate, "memory")).ToLocal(&memory) &&
        memory->IsWasmMemoryObject())
      memory_.Reset(isolate, memory.As<v8::WasmMemoryObject>());
    // Drops an exception from the optional lookup above, which does not count as a failure.
    try_catch.Reset();
    return true;
  }

  std::span<uint8_t> memory() override {
    if (memory_.IsEmpty() || t_.disposed) return {};
    v8::Locker locker(t_.isolate);
    v8::Isolate::Scope scope(t_.isolate);
    v8::HandleScope handles(t_.isolate);
    // Fetched on every call because growing a WebAssembly memory detaches the old buffer. A span
    // from here must not be kept across a call into the guest.
    v8::Local<v8::ArrayBuffer> buffer = memory_.Get(t_.isolate)->Buffer();
    return {static_cast<uint8_t*>(buffer->Data()), buffer->ByteLength()};
  }

  CallResult call(std::string_view name, std::span<const uint32_t> args) override {
    CallResult out;
    // Tested before entering, as a disposed isolate's pointer is null.
    if (t_.disposed) return {Outcome::Trap, 0, "the WebAssembly engine has been shut down"};
    Entered entered(t_);
    v8::Isolate* isolate = entered.isolate();
    v8::Local<v8::Context> context = context_.Get(isolate);
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> fn;
    if (!exports_.Get(isolate)->Get(context, v8_text(isolate, name)).ToLocal(&fn) ||
        !fn->IsFunction())
      return {Outcome::Trap, 0, "missing export `" + std::string(name) + "`"};
    std::vector<v8::Local<v8::Value>> argv;
    argv.reserve(args.size());
    // The bits are kept and just read as signed: 0xffffffff is passed as -1, which the guest
    // receives as the same 32-bit pattern.
    for (uint32_t a : args) argv.push_back(v8::Integer::New(isolate, static_cast<int32_t>(a)));
    host_outcome_ = Outcome::Ok;
    v8::Local<v8::Value> result;
    bool ok =
        fn.As<v8::Function>()
            ->Call(context, v8::Undefined(isolate), static_cast<int>(argv.size()), argv.data())
            .ToLocal(&result);
    // Looked at before ok, because a stop requested by a host function also makes the call fail
    // and would be reported as a trap.
    if (host_outcome_ != Outcome::Ok) {
      // A host function ended the call; its own record holds why.
      if (isolate->IsExecutionTerminating()) isolate->CancelTerminateExecution();
      // Set back to Ok so that an enclosing call on this instance does not take a nested call's
      // outcome for its own.
      out.outcome = std::exchange(host_outcome_, Outcome::Ok);
      return out;
    }
    if (!ok) {
      out.outcome = Outcome::Trap;
      out.message = exception_text(isolate, try_catch);
      // A termination still in force would also stop the next run on this isolate.
      if (isolate->IsExecutionTerminating()) isolate->CancelTerminateExecution();
      return out;
    }
    // An export without a result gives undefined, so the value keeps its initial state. A result
    // of -1 is returned as 4294967295.
    if (result->IsInt32()) out.value = static_cast<uint32_t>(result.As<v8::Int32>()->Value());
    return out;
  }

 private:
  static void host_call(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* b = static_cast<BoundImport*>(info.Data().As<v8::External>()->Value());
    // Slots the guest does not fill stay zero, so the host function can read all 16.
    uint64_t args[16] = {};
    int n = std::min<int>(info.Length(), static_cast<int>(std::size(args)));
    for (int i = 0; i < n && i < b->import.params; ++i) {
      v8::Local<v8::Value> v = info[i];
      // An i32 arrives as a signed number and is widened without its sign: -1 becomes 4294967295,
      // not a 64-bit value of all ones. An i64 arrives as a BigInt and keeps its 64 bits. Other
      // numbers lose their fraction and keep the low 32 bits.
      if (v->IsInt32())
        args[i] = static_cast<uint32_t>(v.As<v8::Int32>()->Value());
      else if (v->IsBigInt())
        args[i] = v.As<v8::BigInt>()->Uint64Value();
      else if (v->IsNumber())
        args[i] = static_cast<uint32_t>(static_cast<int64_t>(v.As<v8::Number>()->Value()));
    }
    HostReply reply = b->import.function(b->import.data, *b->instance, args);
    if (reply.outcome != Outcome::Ok) {
      // Termination cannot be caught by the guest.
      b->instance->host_outcome_ = reply.outcome;
      info.GetIsolate()->TerminateExecution();
      return;
    }
    // An import declared without a result leaves the return value undefined.
    if (b->import.result) info.GetReturnValue().Set(static_cast<int32_t>(reply.value));
  }

  ThreadIsolate& t_;
  // start gives V8 the addresses of these elements as callback data, so the vector must not grow
  // or move after the constructor.
  std::vector<BoundImport> bound_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Object> exports_;
  v8::Global<v8::WasmMemoryObject> memory_;
  // Written by host_call and collected by the innermost running call, which is how a host
  // function's stop gets past V8.
  Outcome host_outcome_ = Outcome::Ok;
};

class V8Engine final : public Engine {
 public:
  std::shared_ptr<const Module> compile(std::span<const uint8_t> bytes,
                                        std::string& error) override {
    return in_fresh_context(
        error,
        [&](ThreadIsolate&, v8::Isolate* isolate, v8::Local<v8::Context>,
            v8::TryCatch& try_catch) -> std::shared_ptr<const Module> {
          v8::Local<v8::WasmModuleObject> module;
          if (!v8::WasmModuleObject::Compile(isolate, {bytes.data(), bytes.size()})
                   .ToLocal(&module)) {
            error = exception_text(isolate, try_catch);
            return nullptr;
          }
          // The module object belongs to this temporary context; the compiled module taken from it
          // outlives both context and isolate.
          return std::make_shared<V8Module>(module->GetCompiledModule());
        });
  }

  std::vector<uint8_t> serialize(const Module& module) override {
    // The module must come from this engine, since the cast is unchecked. The handle is copied
    // because the reference is const; the copy shares the compiled code.
    v8::CompiledWasmModule compiled = static_cast<const V8Module&>(module).compiled;
    v8::OwnedBuffer form = compiled.Serialize();
    // An empty result means that no serialized form could be made.
    if (!form.buffer || form.size == 0) return {};
    return std::vector<uint8_t>(form.buffer.get(), form.buffer.get() + form.size);
  }

  // Reads a compiled module back by calling WebAssembly.compileStreaming with a pointer to a local
  // job. V8 passes that argument to streaming_callback, which supplies the form and the bytes, and
  // the loop below drives the promise until it settles. A refused form gives null with an error.
  std::shared_ptr<const Module> deserialize(std::span<const uint8_t> form,
                                            std::span<const uint8_t> bytes,
                                            std::string& error) override {
    return in_fresh_context(
        error,
        [&](ThreadIsolate& t, v8::Isolate* isolate, v8::Local<v8::Context> context,
            v8::TryCatch&) -> std::shared_ptr<const Module> {
          // Lives in this frame and holds views only, so form and bytes must stay valid until the
          // promise settles.
          ReadBack job{form, bytes};
          v8::Local<v8::Value> wasm, compile_streaming, promise_value;
          v8::Local<v8::Value> argument = v8::External::New(isolate, &job);
          if (!context->Global()->Get(context, v8_text(isolate, "WebAssembly")).ToLocal(&wasm) ||
              !wasm->IsObject() ||
              !wasm.As<v8::Object>()
                   ->Get(context, v8_text(isolate, "compileStreaming"))
                   .ToLocal(&compile_streaming) ||
              !compile_streaming->IsFunction() ||
              !compile_streaming.As<v8::Function>()
                   ->Call(context, wasm, 1, &argument)
                   .ToLocal(&promise_value) ||
              !promise_value->IsPromise()) {
            error = "the engine cannot read a compiled module back";
            return nullptr;
          }
          v8::Local<v8::Promise> promise = promise_value.As<v8::Promise>();
          // Settled by tasks V8 posts to this isolate; reading a module back runs
          // no compilation, so a few rounds settle it.
          for (int round = 0; round < 100000 && promise->State() == v8::Promise::kPending;
               ++round) {
            // Both kinds of work are needed in turn: microtasks run the promise reactions, and the
            // queue holds what V8 posted for this isolate.
            isolate->PerformMicrotaskCheckpoint();
            // Drained by hand, because the Entered object around this function does so only when
            // it ends.
            t.delegate.queue->run_pending();
            // After the first hundred or so rounds the thread gives way, so that work on other
            // threads can get on. A promise still pending when the rounds run out is treated as a
            // failure.
            if (promise->State() == v8::Promise::kPending && round > 100) std::this_thread::yield();
          }
          if (!job.accepted || promise->State() != v8::Promise::kFulfilled ||
              !promise->Result()->IsWasmModuleObject()) {
            error = job.accepted ? "the engine refused the compiled module"
                                 : "the compiled module is not of this engine";
            return nullptr;
          }
          return std::make_shared<V8Module>(
              promise->Result().As<v8::WasmModuleObject>()->GetCompiledModule());
        });
  }

  // The instance is bound to the isolate of the calling thread and keeps a reference to it.
  std::unique_ptr<Instance> instantiate(const Module& module, std::span<const HostImport> imports,
                                        std::string& error) override {
    ThreadIsolate* t = thread_isolate(error);
    if (t == nullptr) return nullptr;
    auto instance = std::make_unique<V8Instance>(*t, imports);
    if (!instance->start(static_cast<const V8Module&>(module), error)) return nullptr;
    return instance;
  }

 private:
  // `f(thread, isolate, context, try_catch)` inside a fresh context of this
  // thread's isolate; null, with `error` set, when the thread has none.
  template <class F>
  static std::shared_ptr<const Module> in_fresh_context(std::string& error, F&& f) {
    ThreadIsolate* t = thread_isolate(error);
    if (t == nullptr) return nullptr;
    Entered entered(*t);
    v8::Isolate* isolate = entered.isolate();
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    // The result is a shared pointer and not a V8 handle, so it can leave the scopes that end
    // here.
    return f(*t, isolate, context, try_catch);
  }
};

Engine* start(std::string* error) {
  // Null on a thread that has no isolate entered, such as a plain worker of ours.
  v8::Isolate* main = v8::Isolate::GetCurrent();
  if (main == nullptr) {
    *error = "the WebAssembly engine must be started on the JavaScript thread";
    return nullptr;
  }
  v8::HandleScope handles(main);
  v8::Local<v8::Context> context = main->GetCurrentContext();
  node::Environment* env = context.IsEmpty() ? nullptr : node::GetCurrentEnvironment(context);
  node::MultiIsolatePlatform* platform = env ? node::GetMultiIsolatePlatform(env) : nullptr;
  if (platform == nullptr) {
    *error = "the Node.js platform is not available to the WebAssembly engine";
    return nullptr;
  }
  Process& p = process();
  std::lock_guard lock(p.mutex);
  // Starting again after a shutdown clears the flag. Threads that still hold a disposed isolate
  // replace it at their next use, in thread_isolate.
  p.platform = platform;
  p.shut_down = false;
  // The engine object has no state of its own, so every start returns the same one.
  static V8Engine engine;
  return &engine;
}

// Disposes every thread's isolate from the calling thread. The records stay in the list until
// their owning threads erase and delete them.
void shut_down() {
  Process& p = process();
  std::lock_guard lock(p.mutex);
  if (p.shut_down) return;
  for (ThreadIsolate* t : p.isolates) {
    // Waits until a run in progress on that thread has left the isolate.
    std::lock_guard busy(t->busy);
    dispose(*t, p.platform);
  }
  // Set while the mutex is still held, so a thread waiting in thread_isolate sees it and gets an
  // error instead of a new isolate.
  p.shut_down = true;
}

constexpr EngineEntry kEntry = {kEngineInterfaceVersion, NODE_MAJOR_VERSION, &start, &shut_down};

}  // namespace
}  // namespace quarn::plugin_runner::engine

// C linkage and default visibility keep the symbol findable by its plain name in the loaded
// library. The entry it returns is a constant that lasts as long as the library is loaded.
extern "C" __attribute__((visibility("default"))) const quarn::plugin_runner::engine::EngineEntry*
quarn_wasm_engine_entry() {
  return &quarn::plugin_runner::engine::kEntry;
}
