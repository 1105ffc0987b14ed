#pragma once
// Reading named arguments of a command request, with the texts a page gets
// back when an argument is missing or of the wrong kind.
#include <optional>
#include <string>

#include "husk/core/command.hpp"
#include "husk/core/result.hpp"

namespace husk {

// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "sequence", "map", "string \"...\"".
std::string describe_json_value(const nlohmann::json& value);

// A required string argument: its text, or the error text
// "invalid args `<key>` for command `<command>`: <reason>".
Result<std::string> read_string_arg(const Request& request, const std::string& key,
                                    const std::string& command);

// Like read_string_arg, but an absent key or null is no text rather than an error.
Result<std::optional<std::string>> read_optional_string_arg(const Request& request,
                                                            const std::string& key,
                                                            const std::string& command);

}  // namespace husk
