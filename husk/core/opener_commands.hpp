#pragma once
// The opener plugin's commands, apart from the platform: reading their
// arguments, applying the opener's URL scope, and calling the opener.
#include <optional>
#include <string>

#include "husk/core/acl.hpp"
#include "husk/core/opener.hpp"

namespace husk {

// The opener's URL scope for one request: the global scope of the plugin
// "opener", then the command scopes of the entries that granted the request
// (`granted`, when the gate attached any). Every command that hands an
// address to the opener reads it here, whoever defines the command: a deny
// written on the grant of one of them applies to it.
ScopeLists opener_scope(const Authority* authority, const std::vector<ResolvedEntry>* granted);

// Whether the scope lets `url` be opened with `with` (no program when
// absent). Each value is a map whose "url" is a glob over the whole address
// and whose optional "app" names the one program it admits (true: any). A
// matching deny entry wins; otherwise some allow entry must match.
bool opener_scope_allows(const ScopeLists& scope, const std::string& url,
                         const std::optional<std::string>& with);

// "Not allowed to open url <url>[ with <program>]"
std::string opener_refusal(const std::string& url, const std::optional<std::string>& with);

// Handles one of the opener's commands ("open_url", "open_path",
// "reveal_item_in_dir"); false for any other name. `scope` is the opener's
// global scope with the request's command scopes appended.
bool handle_opener_command(Invoke& invoke, const std::string& command, const Opener& opener,
                           const ScopeLists& scope);

}  // namespace husk
