#pragma once
// What an operation that can fail gives back: its value, or the text that
// says why there is none. Failures that reach a person (a page's error
// answer, a stop text) are texts, and they travel as values rather than as
// exceptions, so every layer sees them in the return type.
//
//   husk::Result<Url> parse(...) { ...; return url; ... return husk::Failure{"empty host"}; }
//   husk::Status start(...)      { ...; return {}; ...  return husk::Failure{"no thread"}; }
#include <string>
#include <utility>
#include <variant>

namespace husk {

// The reason an operation failed; converts to a Result of any type.
struct Failure {
  std::string text;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.text)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; throws std::bad_variant_access on a failure.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  // The reason; throws std::bad_variant_access on a success.
  const std::string& error() const { return std::get<1>(state_); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  // Indexed rather than typed: T may itself be a std::string.
  std::variant<T, std::string> state_;
};

// The result of an operation that gives no value: success when default
// constructed (`return {};`), otherwise the reason.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.text)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // The reason; throws std::bad_variant_access on a success.
  const std::string& error() const { return std::get<1>(state_); }

 private:
  std::variant<std::monostate, std::string> state_;
};

using Status = Result<void>;

}  // namespace husk
