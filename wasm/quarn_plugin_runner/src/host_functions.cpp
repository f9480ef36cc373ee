// The host functions of import module "env": the transform context and
// results, hygiene, comments and the source map. A body that cannot do its
// job stops the compilation: it throws, and the wrapper turns that into the
// engine's stop reply so no exception crosses the engine.

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include "host_env.h"
#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "quarn/plugin_runner/archive.h"
#include "quarn/plugin_runner/plugin_host.h"
#include "quarn/plugin_runner/source_map_replies.h"
#include "quarn/plugin_runner/text_map.h"

namespace quarn::plugin_runner {

// Bodies that read or write guest memory call this first. The throw does not reach the engine:
// call_body catches it, keeps the message in stop_message and replies with a stop.
void require_memory(const HostEnv& env) {
  if (!env.memory_ready)
    internal_error(std::string("Memory instance should be available, check initialization"));
}

// Guards the bodies that hand back a value of variable size, since those must call the guest's
// __alloc. A body that writes a fixed record to an address the guest supplied needs require_memory
// only.
void require_alloc(const HostEnv& env) {
  if (!env.alloc_ready)
    internal_error(std::string("Alloc guest memory fn should be available, check initialization"));
}

// Returns a host-owned copy, so later changes to guest memory do not affect it. A zero length
// gives an empty vector without looking at ptr at all; any other range must lie wholly inside the
// memory or the call is stopped.
std::vector<uint8_t> copy_bytes_into_host(HostEnv& env, uint32_t ptr, uint32_t len) {
  TraceSpan span(TraceLevel::Info, kMemoryInterop, "copy_bytes_into_host");
  std::vector<uint8_t> out;
  if (len == 0) return out;
  std::span<uint8_t> memory = env.instance->memory();
  // The sum is taken in 64 bits because it can pass the 32-bit range: ptr 0xFFFFFFF0 with len 0x20
  // would wrap to 0x10 and pass the test, but here it gives 0x100000010 and fails. A range that
  // ends exactly at the end of memory is accepted.
  if (uint64_t{ptr} + len > memory.size())
    internal_error(std::string("Should able to read memory from given ptr"));
  out.assign(memory.begin() + ptr, memory.begin() + ptr + len);
  return out;
}

// Unlike the copy into the host, an empty write still has its address checked: ptr may equal the
// memory size but not exceed it. The range test comes before the copy, so a refused write changes
// nothing.
void write_into_memory_view(HostEnv& env, uint32_t ptr, std::span<const uint8_t> bytes) {
  TraceSpan span(TraceLevel::Info, kMemoryInterop, "write_into_memory_view");
  std::span<uint8_t> memory = env.instance->memory();
  if (uint64_t{ptr} + bytes.size() > memory.size())
    internal_error(std::string("Should able to write into memory view"));
  // An empty span may carry a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(memory.data() + ptr, bytes.data(), bytes.size());
}

// Returns a value of any size through a fixed-size slot. The guest allocates a block, the host
// fills it, then a small record of the block's address and length goes to ret. With 20 bytes and
// __alloc answering 4096, the value lands at 4096 to 4115 and ret receives the pair (4096, 20).
// The host keeps no note of the block, so releasing it is up to the guest.
void allocate_return_values_into_guest(HostEnv& env, uint32_t ret, const PluginSerializedBytes& v) {
  TraceSpan span(TraceLevel::Info, kMemoryInterop, "allocate_return_values_into_guest");
  // Guest lengths are 32 bits wide, so a larger value has to be refused before the cast below
  // would cut it short.
  if (v.size() > std::numeric_limits<uint32_t>::max())
    internal_error(std::string("Should be able to convert size"));
  uint32_t len = static_cast<uint32_t>(v.size());
  uint32_t arg = len;
  // This runs guest code in the middle of a host function. Callers therefore release the HostEnv
  // mutexes first: if the guest called an import that takes the same mutex, the thread would lock
  // a std::mutex it already holds.
  engine::CallResult alloc = env.instance->call("__alloc", std::span<const uint32_t>(&arg, 1));
  if (alloc.outcome != engine::Outcome::Ok)
    internal_error(std::string("Should able to allocate memory in the plugin"));
  // The memory view is fetched again inside each write, after __alloc has returned, because an
  // allocation can grow guest memory and leave an earlier view stale.
  write_into_memory_view(env, alloc.value, v.bytes());
  PluginSerializedBytes ref = serialize_allocated_bytes_ref({alloc.value, len});
  write_into_memory_view(env, ret, ref.bytes());
}

namespace {

using Args = const uint64_t*;
// Arguments arrive in 64-bit slots; only the low 32 bits are kept. The index must be below the
// parameter count given for the function in kTable.
uint32_t u32(Args a, int i) {
  return static_cast<uint32_t>(a[i]);
}

// ---- transform context, configuration, results and diagnostics

uint32_t set_core_pkg_diagnostics(HostEnv& env, Args a) {
  require_memory(env);
  // The copy is made before the lock is taken, so the mutex is held only for the move, and a bad
  // range throws while the previous buffer is still intact.
  std::vector<uint8_t> bytes = copy_bytes_into_host(env, u32(a, 0), u32(a, 1));
  std::lock_guard lock(env.core_diagnostics_mutex);
  env.core_diagnostics_buffer = std::move(bytes);
  return 0;
}

// First half of a two-step call: the guest leaves a serialized key here, and
// get_experimental_transform_context reads it afterwards. A second key replaces the first.
uint32_t copy_context_key_to_host_env(HostEnv& env, Args a) {
  require_memory(env);
  std::vector<uint8_t> bytes = copy_bytes_into_host(env, u32(a, 0), u32(a, 1));
  std::lock_guard lock(env.context_key_mutex);
  env.context_key_buffer = std::move(bytes);
  return 0;
}

uint32_t get_transform_plugin_config(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  // With no configuration the reply is 0 and ret stays unwritten, so the guest may read ret only
  // after a reply of 1. An empty configuration string still counts as present.
  if (!env.plugin_config) return 0;
  allocate_return_values_into_guest(env, u32(a, 0), serialize_text(*env.plugin_config));
  return 1;
}

// An optional text as a root value: presence byte, then the text record.
PluginSerializedBytes serialize_optional_text(const std::optional<std::string>& text) {
  // The layout is 12 bytes at the end of the buffer: a presence byte, three bytes of padding, then
  // the 8-byte text record. An absent text is 12 zero bytes.
  PluginSerializedBytes out;
  if (!text) {
    out.append_zeros(12);
    return out;
  }
  PluginSerializedBytes t = serialize_text(*text);
  // The text record is the last 8 bytes; its out-of-line bytes come first.
  size_t head = t.size() - 8;
  // Out-of-line text bytes keep their place at the front, which leaves the root record last.
  out.append(t.data(), head);
  uint8_t root[12] = {1, 0, 0, 0};
  std::memcpy(root + 4, t.data() + head, 8);
  // Texts of up to 7 bytes sit inside the record itself and hold no offset, so adjusting one would
  // corrupt the characters.
  if (text->size() > 7) {
    // The offset counted from the text record, now 4 bytes further on.
    int32_t offset = 0;
    std::memcpy(&offset, root + 8, 4);
    // The text record moved 4 bytes away from its bytes, which lie before it, so the negative
    // offset must grow by 4. If the record stood at 12 with offset -12, it now stands at 16 and
    // needs -16 to reach byte 0 again.
    offset -= 4;
    std::memcpy(root + 8, &offset, 4);
  }
  out.append(root, 12);
  return out;
}

uint32_t get_transform_context(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  // The key is a number chosen by the guest, and one that matches no kind stops the compilation. A
  // valid kind with no value is not an error: the reply is still 1, and the absence is carried by
  // the presence byte of the serialized value.
  auto kind = plugin_metadata_kind_from_key(u32(a, 0));
  if (!kind) internal_error(std::string("Invalid TransformPluginMetadataContextKind key"));
  allocate_return_values_into_guest(env, u32(a, 1),
                                    serialize_optional_text(env.metadata->get(*kind)));
  return 1;
}

uint32_t get_experimental_transform_context(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  std::vector<uint8_t> key_bytes;
  {
    // The key is copied out in its own scope so the mutex is free again before the guest's __alloc
    // runs. The buffer is not cleared, so the same key can be looked up again.
    std::lock_guard lock(env.context_key_mutex);
    key_bytes = env.context_key_buffer;
  }
  PluginSerializedBytes copy = PluginSerializedBytes::from_slice(key_bytes);
  auto key = deserialize_text(copy.bytes());
  // Without a readable key there is nothing to find.
  if (!key) return 0;
  // A key that is not in the map gives 0 and leaves ret unwritten, the same reply as for an
  // unreadable key.
  auto found = env.metadata->experimental.find(*key);
  if (found == env.metadata->experimental.end()) return 0;
  allocate_return_values_into_guest(env, u32(a, 0), serialize_text(found->second));
  return 1;
}

uint32_t get_raw_experimental_transform_context(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  std::vector<std::pair<std::string, std::string>> entries(env.metadata->experimental.begin(),
                                                           env.metadata->experimental.end());
  // Sorting by key makes the serialized map independent of the container's own iteration order.
  std::sort(entries.begin(), entries.end());
  allocate_return_values_into_guest(env, u32(a, 0), serialize_text_map(entries));
  return 1;
}

// Only stores the serialized bytes; they are not decoded here. If the guest calls it more than
// once, the last result stands.
uint32_t set_transform_result(HostEnv& env, Args a) {
  require_memory(env);
  std::vector<uint8_t> bytes = copy_bytes_into_host(env, u32(a, 0), u32(a, 1));
  std::lock_guard lock(env.transform_result_mutex);
  env.transform_result = std::move(bytes);
  return 0;
}

uint32_t emit_diagnostics(HostEnv& env, Args a) {
  require_memory(env);
  // Without a handler in scope the diagnostic is dropped before guest memory is read, so even a
  // malformed one passes without a stop. With a handler, bytes that cannot be decoded do stop the
  // compilation.
  if (!HANDLER.is_set()) return 0;
  std::vector<uint8_t> bytes = copy_bytes_into_host(env, u32(a, 0), u32(a, 1));
  PluginSerializedBytes copy = PluginSerializedBytes::from_slice(bytes);
  auto diagnostic = deserialize_diagnostic(copy.bytes());
  if (!diagnostic)
    internal_error("Should able to be deserialized into diagnostic: " + diagnostic.error());
  DiagnosticBuilder builder(HANDLER.get(), std::move(*diagnostic));
  builder.emit();
  return 0;
}

// ---- hygiene

void write_record(HostEnv& env, uint32_t out, MarkContextRecord r) {
  // The hygiene calls that return more than one number share this three-number record. The guest
  // supplies the address of the slot, so no allocation in the guest is needed.
  write_into_memory_view(env, out, serialize_mark_context_record(r).bytes());
}

// The hygiene functions that answer with a single number return it directly and never touch guest
// memory, which is why they skip require_memory.
uint32_t mark_fresh(HostEnv&, Args a) {
  return Mark::fresh(Mark(u32(a, 0))).value;
}
uint32_t mark_parent(HostEnv&, Args a) {
  return Mark(u32(a, 0)).parent().value;
}

uint32_t mark_is_descendant_of(HostEnv& env, Args a) {
  require_memory(env);
  Mark m(u32(a, 0));
  bool yes = m.is_descendant_of(Mark(u32(a, 1)));
  // The middle number has no use in this reply and is set to 0; the answer is the third, as 1 or
  // 0.
  write_record(env, u32(a, 2), {m.value, 0, yes ? 1u : 0u});
  return 0;
}

uint32_t mark_least_ancestor(HostEnv& env, Args a) {
  require_memory(env);
  Mark x(u32(a, 0)), y(u32(a, 1));
  write_record(env, u32(a, 2), {x.value, y.value, Mark::least_ancestor(x, y).value});
  return 0;
}

uint32_t syntax_context_apply_mark(HostEnv&, Args a) {
  return SyntaxContext(u32(a, 0)).apply_mark(Mark(u32(a, 1))).value;
}

uint32_t syntax_context_remove_mark(HostEnv& env, Args a) {
  require_memory(env);
  SyntaxContext c(u32(a, 0));
  // Must run before the record is built, so that the record carries the context as it stands after
  // the call together with the mark that was taken off.
  Mark removed = c.remove_mark();
  write_record(env, u32(a, 1), {c.value, 0, removed.value});
  return 0;
}

uint32_t syntax_context_outer(HostEnv&, Args a) {
  return SyntaxContext(u32(a, 0)).outer().value;
}
uint32_t span_dummy_with_cmt(HostEnv&, Args) {
  // Only the low position is sent; the guest gets no separate high position.
  return quarn::dummy_with_cmt().lo.value;
}

// ---- comments

SingleThreadedComments* comment_store() {
  // Gives a borrowed pointer into the current storage, or null when there is no storage or it
  // holds no store. Its callers treat null as "no comments": additions and moves do nothing, and
  // queries reply 0.
  PluginCommentStorage* storage = current_plugin_comments();
  if (storage == nullptr || !storage->store) return nullptr;
  return &*storage->store;
}

// First half of adding comments. The bytes wait in comment_buffer until one of the add_comments
// functions decodes them, so the guest must make the two calls in this order.
uint32_t copy_comment_to_host_env(HostEnv& env, Args a) {
  require_memory(env);
  std::vector<uint8_t> bytes = copy_bytes_into_host(env, u32(a, 0), u32(a, 1));
  std::lock_guard lock(env.comment_mutex);
  env.comment_buffer = std::move(bytes);
  return 0;
}

// Second half of adding comments: attaches what copy_comment_to_host_env left in the buffer to a
// position. Leading picks the side and List says whether the buffer holds a whole list or a single
// comment. Guest memory is not read here, hence no require_memory.
template <bool Leading, bool List>
uint32_t add_comments(HostEnv& env, Args a) {
  SingleThreadedComments* store = comment_store();
  if (store == nullptr) return 0;
  // Held to the end of the function, since the buffer is both read and cleared. Nothing below
  // calls into the guest.
  std::lock_guard lock(env.comment_mutex);
  PluginSerializedBytes copy = PluginSerializedBytes::from_slice(env.comment_buffer);
  BytePos pos(u32(a, 0));
  if constexpr (List) {
    auto comments = deserialize_comments(copy.bytes());
    if (!comments) internal_error(std::string("Should be able to deserialize"));
    if constexpr (Leading)
      store->add_leading_comments(pos, std::move(*comments));
    else
      store->add_trailing_comments(pos, std::move(*comments));
  } else {
    // One comment: the list reader takes a one-element list's record only,
    // so read the 20-byte record as a list of one.
    if (copy.size() < 20) internal_error(std::string("Should be able to deserialize"));
    PluginSerializedBytes as_list;
    as_list.append(copy.data(), copy.size());
    // The offset counts back from the list record about to be appended, and the comment record is
    // the last 20 bytes before it. With a 36-byte buffer the list record starts at 36, and 36 - 20
    // = 16 is where the comment record begins. Text bytes ahead of it keep their distance, so the
    // offsets inside the record stay right.
    int32_t offset = -20;
    uint32_t count = 1;
    as_list.append(&offset, 4);
    as_list.append(&count, 4);
    auto comments = deserialize_comments(as_list.bytes());
    if (!comments || comments->size() != 1)
      internal_error(std::string("Should be able to deserialize"));
    if constexpr (Leading)
      store->add_leading_comment(pos, std::move((*comments)[0]));
    else
      store->add_trailing_comment(pos, std::move((*comments)[0]));
  }
  // Empties the buffer so that a second add without a fresh copy cannot attach the same comments
  // twice; it finds no record and stops.
  env.comment_buffer.clear();
  return 0;
}

// Needs no buffer step beforehand: the position is all the guest sends.
uint32_t add_pure_comment(HostEnv&, Args a) {
  if (SingleThreadedComments* store = comment_store()) store->add_pure_comment(BytePos(u32(a, 0)));
  return 0;
}

// Without a store the answer is 0, the same as for a position that has no comments.
template <bool Leading>
uint32_t has_comments(HostEnv&, Args a) {
  SingleThreadedComments* store = comment_store();
  if (store == nullptr) return 0;
  BytePos pos(u32(a, 0));
  return (Leading ? store->has_leading_comments(pos) : store->has_trailing_comments(pos)) ? 1 : 0;
}

template <bool Leading>
uint32_t move_comments(HostEnv&, Args a) {
  SingleThreadedComments* store = comment_store();
  if (store == nullptr) return 0;
  BytePos from(u32(a, 0)), to(u32(a, 1));
  if (Leading)
    store->move_leading_comments(from, to);
  else
    store->move_trailing_comments(from, to);
  return 0;
}

// Hands the comments at a position to the guest. Take selects the store's take call instead of its
// get call. A reply of 0 means there is no store or no list at this position, and the slot at
// argument 1 is then left unwritten.
template <bool Leading, bool Take>
uint32_t hand_comments(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  SingleThreadedComments* store = comment_store();
  if (store == nullptr) return 0;
  BytePos pos(u32(a, 0));
  std::optional<CommentList> list;
  if constexpr (Take)
    list = Leading ? store->take_leading_comments(pos) : store->take_trailing_comments(pos);
  else
    list = Leading ? store->get_leading_comments(pos) : store->get_trailing_comments(pos);
  if (!list) return 0;
  PluginSerializedBytes bytes = serialize_comments(*list);
  // The host's list is dropped once serialized, so it is not kept alive while the guest's __alloc
  // runs.
  list.reset();
  allocate_return_values_into_guest(env, u32(a, 1), bytes);
  return 1;
}

// ---- source map

uint32_t lookup_char_pos(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  CharLocation loc;
  {
    // The source map functions share one pattern: query under the mutex in an inner scope, keep
    // the result in a local, and write to the guest only after the lock is gone.
    std::lock_guard lock(env.source_map_mutex);
    loc = env.source_map->lookup_char_pos(BytePos(u32(a, 0)));
  }
  LocationReply reply;
  // Argument 1 is a flag. When it is 0 the file is left out of the reply, and the line and column
  // numbers are sent alone.
  if (u32(a, 1) != 0) reply.file = loc.file;
  reply.line = static_cast<uint32_t>(loc.line);
  reply.col = static_cast<uint32_t>(loc.column);
  reply.col_display = static_cast<uint32_t>(loc.display_column);
  allocate_return_values_into_guest(env, u32(a, 2), serialize_location_reply(reply));
  return 1;
}

uint32_t doctest_offset_line(HostEnv& env, Args a) {
  // The lock may last until the return here, as the result is a plain number and the guest is not
  // called.
  std::lock_guard lock(env.source_map_mutex);
  return static_cast<uint32_t>(env.source_map->doctest_offset_line(u32(a, 0)));
}

// The span as the plugin gave it: a reversed one stays reversed.
Span span_of(Args a, int i = 0) {
  // Reads two neighbouring arguments, low position first, starting at index i. The fields are set
  // one by one so that nothing reorders them.
  Span s;
  s.lo = BytePos(u32(a, i));
  s.hi = BytePos(u32(a, i + 1));
  return s;
}

// Arguments 0 to 3 are the two spans and argument 4 is the address of an 8-byte slot in the guest.
// The result has a fixed size and goes straight into that slot, so no guest allocation is needed.
uint32_t merge_spans(HostEnv& env, Args a) {
  require_memory(env);
  std::optional<Span> merged;
  {
    std::lock_guard lock(env.source_map_mutex);
    merged = env.source_map->merge_spans(span_of(a, 0), span_of(a, 2));
  }
  // Spans that cannot be merged give 0 and leave the slot as it was.
  if (!merged) return 0;
  uint32_t record[2] = {merged->lo.value, merged->hi.value};
  write_into_memory_view(env, u32(a, 4),
                         std::span<const uint8_t>(reinterpret_cast<uint8_t*>(record), 8));
  return 1;
}

uint32_t span_to_string(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  std::string text;
  {
    std::lock_guard lock(env.source_map_mutex);
    text = env.source_map->span_to_string(span_of(a));
  }
  allocate_return_values_into_guest(env, u32(a, 2), serialize_text(text));
  return 1;
}

uint32_t span_to_filename(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  FileNamePtr name;
  {
    std::lock_guard lock(env.source_map_mutex);
    name = env.source_map->span_to_filename(span_of(a));
  }
  allocate_return_values_into_guest(env, u32(a, 2), serialize_file_name_reply(*name));
  return 1;
}

uint32_t span_to_source(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  // The optional lets the result be built inside the locked scope and used after it. A failed
  // lookup is not a stop: the error is serialized and sent to the guest, and the reply is 1 either
  // way.
  std::optional<Result<std::string, SourceTextError>> source;
  {
    std::lock_guard lock(env.source_map_mutex);
    source.emplace(env.source_map->span_to_source(span_of(a)));
  }
  allocate_return_values_into_guest(env, u32(a, 2), serialize_source_text_reply(*source));
  return 1;
}

uint32_t span_to_lines(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  std::optional<Result<SpanLines, LinesError>> lines;
  {
    std::lock_guard lock(env.source_map_mutex);
    lines.emplace(env.source_map->span_to_lines(span_of(a)));
  }
  // Argument 2 is a flag handed to the serializer and argument 3 is the return slot, one place
  // later than in the other span queries.
  allocate_return_values_into_guest(env, u32(a, 3), serialize_lines_reply(*lines, u32(a, 2) != 0));
  return 1;
}

uint32_t lookup_byte_offset(HostEnv& env, Args a) {
  require_memory(env);
  require_alloc(env);
  FileOffset offset;
  {
    std::lock_guard lock(env.source_map_mutex);
    offset = env.source_map->lookup_byte_offset(BytePos(u32(a, 0)));
  }
  ByteOffsetReply reply{offset.file, offset.offset};
  allocate_return_values_into_guest(env, u32(a, 1), serialize_byte_offset_reply(reply));
  return 1;
}

// ---- the table

using Body = uint32_t (*)(HostEnv&, Args);

// Turns a body into a function of the engine's signature. The body is a template argument, so each
// one gets its own plain function pointer, and data only has to carry the binding. Being noexcept,
// it must catch everything a body throws.
template <Body F>
engine::HostReply call_body(void* data, engine::Instance&, const uint64_t* args) noexcept {
  const auto& binding = *static_cast<const HostBinding*>(data);
  HostEnv& env = *binding.env;
  try {
    // Opened inside the try block, so the span is closed by unwinding before a handler below
    // records the message.
    std::optional<TraceSpan> span;
    if (!binding.span_name.empty())
      span.emplace(TraceLevel::Info, binding.span_target, binding.span_name);
    return {F(env, args), engine::Outcome::Ok};
  } catch (const std::exception& e) {
    env.stop_message = e.what();
  } catch (...) {
    env.stop_message = "internal error: unknown exception in a host function";
  }
  // The 0 is only a filler; the outcome is what tells the engine to end the guest's call, and the
  // reason is read from stop_message.
  return {0, engine::Outcome::Stop};
}

// One import as the guest sees it. The parameter count must cover the highest index the body
// reads: merge_spans reads argument 4, so its row says 5. Where result is false, the body's 0 only
// satisfies the shared signature.
struct Row {
  std::string_view name;
  uint8_t params;
  bool result;
  engine::HostFunction function;
  std::string_view span_target;
  std::string_view span_name;  // empty: the function opens no span
};

constexpr std::string_view kImportedDiagnostics = "quarn_plugin_runner::imported_fn::diagnostics";
constexpr std::string_view kImportedMetadataContext =
    "quarn_plugin_runner::imported_fn::metadata_context";
constexpr std::string_view kImportedSetTransformResult =
    "quarn_plugin_runner::imported_fn::set_transform_result";
constexpr std::string_view kImportedHandler = "quarn_plugin_runner::imported_fn::handler";
constexpr std::string_view kImportedHygiene = "quarn_plugin_runner::imported_fn::hygiene";
constexpr std::string_view kImportedComments = "quarn_plugin_runner::imported_fn::comments";
constexpr std::string_view kImportedSourceMap = "quarn_plugin_runner::imported_fn::source_map";

// Guests link by these names, so their spelling has to stay exactly as it is, even where it looks
// odd. The span name is separate and may differ from the import name. Keep the array size in step
// with the rows: a size too large compiles and leaves trailing rows with a null function.
constexpr std::array<Row, 38> kTable = {{
    {"__set_transform_plugin_core_pkg_diagnostics", 2, false, call_body<set_core_pkg_diagnostics>,
     kImportedDiagnostics, "set_plugin_core_pkg_diagnostics"},
    {"__copy_context_key_to_host_env", 2, false, call_body<copy_context_key_to_host_env>,
     kImportedMetadataContext, "copy_context_key_to_host_env"},
    {"__get_transform_plugin_config", 1, true, call_body<get_transform_plugin_config>,
     kImportedMetadataContext, "get_transform_plugin_config"},
    {"__get_transform_context", 2, true, call_body<get_transform_context>, kImportedMetadataContext,
     "get_transform_context"},
    {"__get_experimental_transform_context", 1, true, call_body<get_experimental_transform_context>,
     kImportedMetadataContext, "get_experimental_transform_context"},
    {"__get_raw_experiemtal_transform_context", 1, true,
     call_body<get_raw_experimental_transform_context>, kImportedMetadataContext,
     "get_raw_experiemtal_transform_context"},
    {"__set_transform_result", 2, false, call_body<set_transform_result>,
     kImportedSetTransformResult, "set_transform_result"},
    {"__emit_diagnostics", 2, false, call_body<emit_diagnostics>, kImportedHandler,
     "emit_diagnostics"},
    {"__mark_fresh_proxy", 1, true, call_body<mark_fresh>, kImportedHygiene, ""},
    {"__mark_parent_proxy", 1, true, call_body<mark_parent>, kImportedHygiene, ""},
    {"__mark_is_descendant_of_proxy", 3, false, call_body<mark_is_descendant_of>, kImportedHygiene,
     "mark_is_descendant_of_proxy"},
    {"__mark_least_ancestor", 3, false, call_body<mark_least_ancestor>, kImportedHygiene,
     "mark_least_ancestor_proxy"},
    {"__syntax_context_apply_mark_proxy", 2, true, call_body<syntax_context_apply_mark>,
     kImportedHygiene, "syntax_context_apply_mark_proxy"},
    {"__syntax_context_remove_mark_proxy", 2, false, call_body<syntax_context_remove_mark>,
     kImportedHygiene, "syntax_context_remove_mark_proxy"},
    {"__syntax_context_outer_proxy", 1, true, call_body<syntax_context_outer>, kImportedHygiene,
     "syntax_context_outer_proxy"},
    {"__span_dummy_with_cmt_proxy", 0, true, call_body<span_dummy_with_cmt>, kImportedHygiene, ""},
    {"__copy_comment_to_host_env", 2, false, call_body<copy_comment_to_host_env>, kImportedComments,
     "copy_comment_to_host_env"},
    {"__add_leading_comment_proxy", 1, false, call_body<add_comments<true, false>>,
     kImportedComments, ""},
    {"__add_leading_comments_proxy", 1, false, call_body<add_comments<true, true>>,
     kImportedComments, "add_leading_comments_proxy"},
    {"__has_leading_comments_proxy", 1, true, call_body<has_comments<true>>, kImportedComments,
     "has_leading_comments_proxy"},
    {"__move_leading_comments_proxy", 2, false, call_body<move_comments<true>>, kImportedComments,
     "move_leading_comments_proxy"},
    {"__take_leading_comments_proxy", 2, true, call_body<hand_comments<true, true>>,
     kImportedComments, "take_leading_comments_proxy"},
    {"__get_leading_comments_proxy", 2, true, call_body<hand_comments<true, false>>,
     kImportedComments, "get_leading_comments_proxy"},
    {"__add_trailing_comment_proxy", 1, false, call_body<add_comments<false, false>>,
     kImportedComments, "add_trailing_comment_proxy"},
    {"__add_trailing_comments_proxy", 1, false, call_body<add_comments<false, true>>,
     kImportedComments, "add_trailing_comments_proxy"},
    {"__has_trailing_comments_proxy", 1, true, call_body<has_comments<false>>, kImportedComments,
     "has_trailing_comments_proxy"},
    {"__move_trailing_comments_proxy", 2, false, call_body<move_comments<false>>, kImportedComments,
     "move_trailing_comments_proxy"},
    {"__take_trailing_comments_proxy", 2, true, call_body<hand_comments<false, true>>,
     kImportedComments, "take_trailing_comments_proxy"},
    {"__get_trailing_comments_proxy", 2, true, call_body<hand_comments<false, false>>,
     kImportedComments, "get_trailing_comments_proxy"},
    {"__add_pure_comment_proxy", 1, false, call_body<add_pure_comment>, kImportedComments,
     "add_pure_comment_proxy"},
    {"__lookup_char_pos_source_map_proxy", 3, true, call_body<lookup_char_pos>, kImportedSourceMap,
     "lookup_char_pos_proxy"},
    {"__doctest_offset_line_proxy", 1, true, call_body<doctest_offset_line>, kImportedSourceMap,
     "doctest_offset_line_proxy"},
    {"__merge_spans_proxy", 5, true, call_body<merge_spans>, kImportedSourceMap,
     "merge_spans_proxy"},
    {"__span_to_string_proxy", 3, true, call_body<span_to_string>, kImportedSourceMap,
     "span_to_string_proxy"},
    {"__span_to_filename_proxy", 3, true, call_body<span_to_filename>, kImportedSourceMap,
     "span_to_filename_proxy"},
    {"__span_to_source_proxy", 3, true, call_body<span_to_source>, kImportedSourceMap,
     "span_to_source_proxy"},
    {"__span_to_lines_proxy", 4, true, call_body<span_to_lines>, kImportedSourceMap,
     "span_to_lines_proxy"},
    {"__lookup_byte_offset_proxy", 2, true, call_body<lookup_byte_offset>, kImportedSourceMap,
     "lookup_byte_offset_proxy"},
}};

}  // namespace

std::vector<engine::HostImport> make_import_table(HostEnv& env) {
  std::vector<engine::HostImport> out;
  out.reserve(kTable.size());
  // Calling this again for the same environment ends the life of the earlier bindings, so imports
  // from a previous table must no longer be used. The environment must also stay at its address
  // for as long as the imports are in use, because every binding points back to it.
  env.bindings.clear();
  env.bindings.reserve(kTable.size());  // the imports point into it
  for (const Row& r : kTable) {
    env.bindings.push_back({&env, r.span_target, r.span_name});
    // The address stays valid because the reserve above covers every row, so no push_back moves
    // the bindings.
    out.push_back({"env", r.name, r.params, r.result, r.function, &env.bindings.back()});
  }
  return out;
}

}  // namespace quarn::plugin_runner
