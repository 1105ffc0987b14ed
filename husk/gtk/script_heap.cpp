#include "husk/gtk/script_heap.hpp"

#include "husk/gtk/own_environment.hpp"

namespace husk::gtk {
namespace {

// The engine collects a page's script heap once the page has allocated a
// share of what it holds, proportional to the heap's live size, but never
// less than a fixed minimum: 32 MiB for the heap of a page's main thread.
// Each evaluation of the integration loop leaves about 2 KB behind that the
// heap counts, and a copy of the script (about 7 KB) that it does not count
// but frees with it. On a page with a live heap of a few hundred kilobytes
// that allocates nothing of its own, the loop alone would take hours to
// reach that minimum; the engine's timed collections, which should come
// first, are not dependable there: they can stop in one window and go on in
// another on the same quiet page, with nothing either does to tell them
// apart, and the silent window's web process grows meanwhile
// (docs/reliability.md has the runs). One mebibyte, the minimum the engine
// itself uses for its small heaps, makes such a page's limit proportional
// to its live size like every other page's, so the count alone brings a
// collection every few minutes. A page with a live heap above a few hundred
// kilobytes is paced by its size, as it would be without this. The engine
// reads its tuning from the environment, which its processes inherit.
constexpr const char* kMinimumBytesPerCycle = "JSC_largeHeapSize";
constexpr const char* kOneMebibyte = "1048576";

}  // namespace

void pace_page_heap_collections() { set_own_variable(kMinimumBytesPerCycle, kOneMebibyte); }

}  // namespace husk::gtk
