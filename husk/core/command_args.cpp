/*
 * Looks up named string arguments in a request body and words the errors for those that do not
 * fit. Both readers share one path: find_arg fetches the raw value, read_optional_string_arg
 * checks its type, and read_string_arg builds on that by turning "no text" into an error. Failures
 * are returned as text rather than thrown.
 */
#include "husk/core/command_args.hpp"

namespace husk {
namespace {

std::string invalid_args(const std::string& key, const std::string& command,
                         const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

std::string missing_key(const std::string& key, const std::string& command) {
  return invalid_args(key, command, "command " + command + " missing required key " + key);
}

std::string bytes_payload(const std::string& key, const std::string& command) {
  return invalid_args(key, command,
                      "command " + command + " expected a value for key " + key +
                          " but the IPC call used a bytes payload");
}

std::string wrong_type(const std::string& key, const std::string& command,
                       const nlohmann::json& value) {
  // The number 5 under key "path" of command "open" gives "invalid args `path` for command `open`:
  // invalid type: integer `5`, expected a string".
  return invalid_args(key, command,
                      "invalid type: " + describe_json_value(value) + ", expected a string");
}

// The value under `key`, nullptr when absent; the error text when the body
// cannot hold named arguments at all.
Result<const nlohmann::json*> find_arg(const Request& request, const std::string& key,
                                       const std::string& command) {
  if (std::holds_alternative<BytesPayload>(request.body))
    return Failure{bytes_payload(key, command)};
  const auto& args = std::get<nlohmann::json>(request.body);
  // A JSON body that is no object, such as an array, reads as if the key were absent, so a
  // required argument is reported as missing.
  if (!args.is_object()) return static_cast<const nlohmann::json*>(nullptr);
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

std::string describe_json_value(const nlohmann::json& value) {
  using nlohmann::json;
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    case json::value_t::string:
      // dump adds the quotes and escapes. The replace handler substitutes invalid UTF-8, for which
      // the default handler would throw.
      return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
    default:
      return "unexpected value";
  }
}

Result<std::string> read_string_arg(const Request& request, const std::string& key,
                                    const std::string& command) {
  auto arg = read_optional_string_arg(request, key, command);
  if (!arg) return Failure{arg.error()};
  if (*arg) return std::move(**arg);
  // Null counts as a value of the wrong type here, absence as missing.
  const auto* args = std::get_if<nlohmann::json>(&request.body);
  // The optional reader gives the same empty result for null and for an absent key, so the body is
  // consulted again to choose the error text.
  const bool is_null = args && args->is_object() && args->contains(key);
  return Failure{is_null ? wrong_type(key, command, nullptr) : missing_key(key, command)};
}

Result<std::optional<std::string>> read_optional_string_arg(const Request& request,
                                                            const std::string& key,
                                                            const std::string& command) {
  auto found = find_arg(request, key, command);
  if (!found) return Failure{found.error()};
  const nlohmann::json* value = *found;
  if (!value || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return Failure{wrong_type(key, command, *value)};
  // The text is copied out, so the result does not depend on the request staying alive.
  return std::optional<std::string>(value->get<std::string>());
}

}  // namespace husk
