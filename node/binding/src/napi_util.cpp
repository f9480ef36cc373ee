#include "napi_util.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "quarn/common/utf8.h"
#include "utf16.h"

namespace quarn::binding {

std::string_view status_name(int status) {
  static constexpr std::array<std::string_view, 23> kNames = {
      "Ok",
      "InvalidArg",
      "ObjectExpected",
      "StringExpected",
      "NameExpected",
      "FunctionExpected",
      "NumberExpected",
      "BooleanExpected",
      "ArrayExpected",
      "GenericFailure",
      "PendingException",
      "Cancelled",
      "EscapeCalledTwice",
      "HandleScopeMismatch",
      "CallbackScopeMismatch",
      "QueueFull",
      "Closing",
      "BigintExpected",
      "DateExpected",
      "ArrayBufferExpected",
      "DetachableArraybufferExpected",
      "WouldDeadlock",
      "NoExternalBuffersAllowed",
  };
  if (status < 0 || static_cast<size_t>(status) >= kNames.size()) return "Unknown";
  return kNames[static_cast<size_t>(status)];
}

BindingError service_error_to_binding_error(const Error& error) {
  return BindingError{napi_generic_failure, error.message, nullptr};
}

napi_value binding_error_to_js(napi_env env, BindingError error) {
  napi_value value = nullptr;
  if (error.thrown != nullptr) {
    napi_get_reference_value(env, error.thrown, &value);
    napi_delete_reference(env, error.thrown);
    if (value != nullptr) return value;
  }
  std::string_view name = status_name(error.status);
  napi_value code = nullptr;
  napi_value message = nullptr;
  if (napi_create_string_utf8(env, name.data(), name.size(), &code) != napi_ok ||
      napi_create_string_utf8(env, error.message.data(), error.message.size(), &message) !=
          napi_ok ||
      napi_create_error(env, code, message, &value) != napi_ok)
    return nullptr;
  return value;
}

void throw_binding_error(napi_env env, BindingError error) {
  if (error.status == napi_pending_exception && error.thrown == nullptr) {
    // The exception JavaScript threw is still pending and reaches the caller.
    bool pending = false;
    if (napi_is_exception_pending(env, &pending) == napi_ok && pending) return;
  }
  napi_value value = binding_error_to_js(env, std::move(error));
  if (value != nullptr) napi_throw(env, value);
}

void throw_internal(napi_env env, std::string_view message) noexcept {
  try {
    throw_binding_error(env, BindingError{napi_generic_failure, std::string(message), nullptr});
  } catch (...) {
    napi_throw_error(env, "GenericFailure", "internal error");
  }
}

// ---- conversions -------------------------------------------------------------

napi_valuetype type_of(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, value, &type) != napi_ok) return napi_undefined;
  return type;
}

bool is_absent(napi_env env, napi_value value) {
  napi_valuetype t = type_of(env, value);
  return t == napi_undefined || t == napi_null;
}

namespace {

// The string of a value that already is one; empty when it cannot be read.
std::string plain_text(napi_env env, napi_value value) {
  size_t length = 0;
  if (napi_get_value_string_utf8(env, value, nullptr, 0, &length) != napi_ok) return {};
  std::string out(length, '\0');
  size_t written = 0;
  if (napi_get_value_string_utf8(env, value, out.data(), length + 1, &written) != napi_ok)
    return {};
  out.resize(written);
  return out;
}

// Runs JavaScript for a message; whatever it throws is dropped.
void clear_exception(napi_env env) {
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value ignored;
    napi_get_and_clear_last_exception(env, &ignored);
  }
}

// What an error message shows of a value: enough to recognise it. A 10 MiB
// buffer given as code made a message of 20 million characters.
constexpr size_t kShownBytes = 256;
// Elements stringified of a long array or typed array: every one prints as
// at least two characters, so the cut text is the same.
constexpr uint32_t kShownElements = kShownBytes;

// Cuts a text to kShownBytes at a character boundary, marking the cut.
std::string bounded(std::string text) {
  if (text.size() <= kShownBytes) return text;
  size_t end = kShownBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  text += "...";
  return text;
}

napi_value json_stringify(napi_env env, napi_value value) {
  napi_value global, json, stringify, result;
  if (napi_get_global(env, &global) != napi_ok ||
      napi_get_named_property(env, global, "JSON", &json) != napi_ok ||
      napi_get_named_property(env, json, "stringify", &stringify) != napi_ok ||
      napi_call_function(env, json, stringify, 1, &value, &result) != napi_ok) {
    clear_exception(env);
    return nullptr;
  }
  return result;
}

// A short stand-in with the same JSON text up to the cut, for values whose
// whole text would be long: the head of a long array, typed array or
// Node.js buffer.
std::optional<std::string> long_value_head(napi_env env, napi_value value) {
  bool is = false;
  napi_value head = nullptr;
  if (napi_is_typedarray(env, value, &is) == napi_ok && is) {
    // Through its own `subarray`: a Node.js buffer gives a buffer, whose
    // JSON text differs from a plain typed array's.
    size_t length = 0;
    napi_value subarray, args[2];
    if (napi_get_typedarray_info(env, value, nullptr, &length, nullptr, nullptr, nullptr) !=
            napi_ok ||
        length <= kShownElements)
      return std::nullopt;
    if (napi_get_named_property(env, value, "subarray", &subarray) != napi_ok ||
        type_of(env, subarray) != napi_function ||
        napi_create_uint32(env, 0, &args[0]) != napi_ok ||
        napi_create_uint32(env, kShownElements, &args[1]) != napi_ok ||
        napi_call_function(env, value, subarray, 2, args, &head) != napi_ok) {
      clear_exception(env);
      return std::nullopt;
    }
  } else if (napi_is_array(env, value, &is) == napi_ok && is) {
    uint32_t length = 0;
    if (napi_get_array_length(env, value, &length) != napi_ok || length <= kShownElements ||
        napi_create_array_with_length(env, kShownElements, &head) != napi_ok)
      return std::nullopt;
    for (uint32_t i = 0; i < kShownElements; ++i) {
      napi_value element;
      if (napi_get_element(env, value, i, &element) != napi_ok ||
          napi_set_element(env, head, i, element) != napi_ok) {
        clear_exception(env);
        return std::nullopt;
      }
    }
  } else {
    return std::nullopt;
  }
  napi_value text = json_stringify(env, head);
  if (!text || type_of(env, text) != napi_string) return std::nullopt;
  return plain_text(env, text);
}

std::string json_text(napi_env env, napi_value value) {
  if (type_of(env, value) == napi_object)
    if (std::optional<std::string> head = long_value_head(env, value)) return bounded(*head);
  napi_value result = json_stringify(env, value);
  if (!result || type_of(env, result) != napi_string) return {};
  return bounded(plain_text(env, result));
}

std::string number_text(napi_env env, napi_value value) {
  napi_value text;
  if (napi_coerce_to_string(env, value, &text) != napi_ok) {
    clear_exception(env);
    return {};
  }
  return plain_text(env, text);
}

}  // namespace

std::string describe_value(napi_env env, napi_value value) {
  switch (type_of(env, value)) {
    case napi_undefined:
      return "Undefined";
    case napi_null:
      return "Null";
    case napi_boolean: {
      bool b = false;
      napi_get_value_bool(env, value, &b);
      return b ? "Boolean true" : "Boolean false";
    }
    case napi_number:
      return "Number " + number_text(env, value);
    case napi_string:
      return "String " + json_text(env, value);
    case napi_symbol:
      return "Symbol";
    case napi_object: {
      std::string json = json_text(env, value);
      return json.empty() ? "Object" : "Object " + json;
    }
    case napi_function: {
      napi_value name;
      std::string text;
      if (napi_get_named_property(env, value, "name", &name) == napi_ok &&
          type_of(env, name) == napi_string)
        text = plain_text(env, name);
      clear_exception(env);
      return "function " + (text.empty() ? std::string("anonymous") : text) + "(..) ";
    }
    case napi_external:
      return "External";
    case napi_bigint:
      return "BigInt " + number_text(env, value);
  }
  return "Unknown";
}

JsResult<std::string> to_text(napi_env env, napi_value value) {
  // The engine's own UTF-8 conversion measures text that is not ASCII and
  // then encodes it a character at a time; read as UTF-16 (a widening copy
  // of a one-byte string) it is converted here, ASCII runs 32 units at a time.
  // The text is read into the thread's buffer at once, unmeasured: only one
  // that may not have fitted is measured and read again.
  constexpr size_t kFirstRead = size_t{64} << 10;
  size_t written = 0;
  napi_status s;
  {
    ScratchUnits buffer(kFirstRead);
    s = napi_get_value_string_utf16(env, value, buffer.data(), buffer.size(), &written);
    if (s == napi_ok && written + 1 < buffer.size()) return utf16_to_utf8(buffer.data(), written);
  }
  size_t units = 0;
  if (s == napi_ok) s = napi_get_value_string_utf16(env, value, nullptr, 0, &units);
  if (s != napi_ok) {
    if (s == napi_pending_exception) return fail(s, "");
    return fail(
        s, "Failed to convert JavaScript value `" + describe_value(env, value) + "` into String");
  }
  ScratchUnits buffer(units + 1);
  s = napi_get_value_string_utf16(env, value, buffer.data(), units + 1, &written);
  if (s != napi_ok) return fail(s, "Failed to read a JavaScript string");
  return utf16_to_utf8(buffer.data(), written);
}

JsResult<std::optional<std::string>> to_optional_text(napi_env env, napi_value value) {
  if (is_absent(env, value)) return std::optional<std::string>();
  return std::optional<std::string>(QUARN_TRY(to_text(env, value)));
}

JsResult<bool> to_bool(napi_env env, napi_value value) {
  bool out = false;
  napi_status s = napi_get_value_bool(env, value, &out);
  if (s != napi_ok) return fail(s, "Failed to convert JavaScript value into bool");
  return out;
}

JsResult<uint32_t> to_u32(napi_env env, napi_value value) {
  uint32_t out = 0;
  napi_status s = napi_get_value_uint32(env, value, &out);
  if (s != napi_ok)
    return fail(s,
                "Failed to convert JavaScript value `" + describe_value(env, value) + "` into u32");
  return out;
}

JsResult<napi_value> make_string(napi_env env, std::string_view text) {
  napi_value out = nullptr;
  napi_status s;
  // ASCII text (most code) is the same string read as Latin-1, which the
  // engine copies without decoding. Other text is decoded here, since the
  // engine's decoder takes it a byte at a time, twice; what is not well-formed
  // is left to the engine's decoder and its replacements.
  if (ascii_prefix_length(text) == text.size()) {
    s = napi_create_string_latin1(env, text.data(), text.size(), &out);
  } else {
    ScratchUnits buffer(text.size());
    size_t units = utf8_to_utf16(text, buffer.data());
    s = units == std::string_view::npos
            ? napi_create_string_utf8(env, text.data(), text.size(), &out)
            : napi_create_string_utf16(env, buffer.data(), units, &out);
  }
  if (s != napi_ok) return fail(s, "Failed to create a JavaScript string");
  return out;
}

// ---- fields ------------------------------------------------------------------

namespace {

// Property names go to Node-API as zero-terminated texts.
JsResult<std::string> c_name(std::string_view name) {
  size_t nul = name.find('\0');
  if (nul != std::string_view::npos)
    return fail(napi_generic_failure,
                "the name holds a NUL character at byte " + std::to_string(nul));
  return std::string(name);
}

}  // namespace

JsResult<std::optional<napi_value>> read_field(napi_env env, napi_value object,
                                               std::string_view name) {
  std::string key = QUARN_TRY(c_name(name));
  napi_value value = nullptr;
  napi_status s = napi_get_named_property(env, object, key.c_str(), &value);
  if (s != napi_ok) return fail(s, "Failed to get property with field `" + key + "`");
  napi_valuetype type = napi_undefined;
  s = napi_typeof(env, value, &type);
  if (s != napi_ok) return fail(s, "");
  if (type == napi_undefined || type == napi_null) return std::optional<napi_value>();
  return std::optional<napi_value>(value);
}

Err<BindingError> missing_field(std::string_view name) {
  return fail(napi_invalid_arg, "Missing field `" + std::string(name) + "`");
}

JsResult<uint32_t> array_length(napi_env env, napi_value value) {
  bool is_array = false;
  napi_status s = napi_is_array(env, value, &is_array);
  if (s != napi_ok) return fail(s, "Failed to check whether the value is an array");
  if (!is_array) return fail(napi_invalid_arg, "The value is not an array");
  uint32_t length = 0;
  s = napi_get_array_length(env, value, &length);
  if (s != napi_ok) return fail(s, "Failed to get the length of the array");
  return length;
}

JsResult<napi_value> array_element(napi_env env, napi_value value, uint32_t index) {
  napi_value item = nullptr;
  napi_status s = napi_get_element(env, value, index, &item);
  if (s != napi_ok)
    return fail(s, "Failed to get element with index `" + std::to_string(index) + "`");
  return item;
}

JsResult<std::vector<std::string>> to_texts(napi_env env, napi_value value) {
  return read_array<std::string>(env, value, to_text);
}

JsResult<std::vector<std::string>> property_names(napi_env env, napi_value object) {
  napi_value names = nullptr;
  napi_status s = napi_get_property_names(env, object, &names);
  if (s != napi_ok) return fail(s, "Failed to get property names of given object");
  return to_texts(env, names);
}

JsResult<std::optional<bool>> bool_field(napi_env env, napi_value object, std::string_view name) {
  std::optional<napi_value> v = QUARN_TRY(read_field(env, object, name));
  if (!v) return std::optional<bool>();
  return std::optional<bool>(QUARN_TRY(to_bool(env, *v)));
}

JsStatus write_field(napi_env env, napi_value object, std::string_view name,
                     std::string_view text) {
  std::string key = QUARN_TRY(c_name(name));
  napi_value value = QUARN_TRY(make_string(env, text));
  napi_status s = napi_set_named_property(env, object, key.c_str(), value);
  if (s != napi_ok) return fail(s, "Failed to set property with field `" + key + "`");
  return ok();
}

}  // namespace quarn::binding
