#pragma once
// The label of the program's one window and of the web view it holds: the
// window the manifest creates, the one the access grant names, and the one
// the setup hook looks for.
namespace zelt {

inline constexpr const char* kMainWindow = "main";

}  // namespace zelt
