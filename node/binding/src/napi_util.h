#pragma once
// The small layer between Node-API and the binding: errors with a Node-API
// status, conversions of JavaScript values with the binding's messages, and
// the guard that every entry runs its body in.

#include <node_api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/result.h"

namespace quarn::binding {

// An error on its way to JavaScript: a Node-API status and a message, or a
// value JavaScript threw (kept by a reference until it is thrown again).
struct BindingError {
  napi_status status = napi_generic_failure;
  std::string message;
  napi_ref thrown = nullptr;
};

template <class T>
using JsResult = Result<T, BindingError>;
using JsStatus = Status<BindingError>;

inline Err<BindingError> fail(napi_status status, std::string message) {
  return Err{BindingError{status, std::move(message), nullptr}};
}

// "InvalidArg", "GenericFailure" ...; "Unknown" beyond the list.
std::string_view status_name(int status);

// A service failure: its outermost message alone, GenericFailure.
BindingError service_error_to_binding_error(const Error& error);

// The value to throw or to reject with: the thrown value itself, or an Error
// whose `code` is the status name.
napi_value binding_error_to_js(napi_env env, BindingError error);
// Throws the error; nothing for PendingException (an exception is pending).
void throw_binding_error(napi_env env, BindingError error);

// Runs an entry's body. A failure is thrown; so is any C++ exception that
// escapes the body, which never reaches Node.js itself.
template <class F>
napi_value guard_entry(napi_env env, F&& body) noexcept;

// ---- conversions -------------------------------------------------------------

napi_valuetype type_of(napi_env env, napi_value value);
bool is_absent(napi_env env, napi_value value);

// How a value shows in conversion messages: "Number 42", "Object {...}",
// "function f(..) ".
std::string describe_value(napi_env env, napi_value value);

JsResult<std::string> to_text(napi_env env, napi_value value);
// A string, or nothing for `undefined` and `null`.
JsResult<std::optional<std::string>> to_optional_text(napi_env env, napi_value value);
JsResult<bool> to_bool(napi_env env, napi_value value);
// Node-API's conversion: values outside the range keep their low 32 bits.
JsResult<uint32_t> to_u32(napi_env env, napi_value value);
JsResult<napi_value> make_string(napi_env env, std::string_view text);

// ---- fields ------------------------------------------------------------------

// The property `name` of `object`, or nothing when it is `undefined` or `null`.
JsResult<std::optional<napi_value>> read_field(napi_env env, napi_value object,
                                               std::string_view name);
Err<BindingError> missing_field(std::string_view name);

// The elements of an array, each read by `elem`; the first failure ends it.
template <class T, class F>
JsResult<std::vector<T>> read_array(napi_env env, napi_value value, F&& elem);

JsResult<std::vector<std::string>> to_texts(napi_env env, napi_value value);

// The property names an object enumerates (own and inherited string keys).
JsResult<std::vector<std::string>> property_names(napi_env env, napi_value object);

// An optional boolean field (the records of the configuration object are
// read through their field rows, config.cpp).
JsResult<std::optional<bool>> bool_field(napi_env env, napi_value object, std::string_view name);

// Sets `object[name]` to a string.
JsStatus write_field(napi_env env, napi_value object, std::string_view name, std::string_view text);

// ---- inline definitions --------------------------------------------------------

void throw_internal(napi_env env, std::string_view message) noexcept;

template <class F>
napi_value guard_entry(napi_env env, F&& body) noexcept {
  try {
    JsResult<napi_value> result = body();
    if (result) return *result;
    throw_binding_error(env, std::move(result).error());
  } catch (const std::exception& e) {
    throw_internal(env, e.what());
  } catch (...) {
    throw_internal(env, "internal error: unknown exception");
  }
  return nullptr;
}

JsResult<uint32_t> array_length(napi_env env, napi_value value);
JsResult<napi_value> array_element(napi_env env, napi_value value, uint32_t index);

template <class T, class F>
JsResult<std::vector<T>> read_array(napi_env env, napi_value value, F&& elem) {
  uint32_t length = QUARN_TRY(array_length(env, value));
  std::vector<T> out;
  for (uint32_t i = 0; i < length; ++i) {
    napi_value item = QUARN_TRY(array_element(env, value, i));
    out.push_back(QUARN_TRY(elem(env, item)));
  }
  return out;
}

}  // namespace quarn::binding
