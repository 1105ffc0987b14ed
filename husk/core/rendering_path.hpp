// Which way to draw: with the GPU, or the lean way when the only GL this
// machine has is Mesa's software rasteriser. Software GL costs far more than
// it gives: each process that uses it maps the LLVM-based rasteriser (more
// than 100 MB of PSS across the UI and web processes) and renders every
// frame, even a scroll bar's fade, on the CPU through a GL pipeline, where
// plain 2D drawing into shared memory is both lighter and faster.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace husk {

enum class RenderingPath {
  Accelerated,  // GL for the toolkit and hardware acceleration for the web engine
  Lean,         // 2D drawing only: nothing is drawn through the software rasteriser
                // (the engine still loads it where it probes for a GPU)
};

struct GraphicsFacts {
  // A render node is how user space reaches a GPU driver; without one Mesa
  // can only fall back to its software rasteriser.
  bool has_render_node = false;
  // The user told Mesa to render in software (LIBGL_ALWAYS_SOFTWARE).
  bool software_forced = false;
};

RenderingPath choose_rendering_path(const GraphicsFacts& facts);

// Reads Mesa's boolean spelling of an environment value: "1", "true", "y",
// "yes" are true, in any case; anything else is false.
bool mesa_env_true(std::optional<std::string_view> value);

// What the kernel's device folder (normally /dev/dri) and the environment
// value of LIBGL_ALWAYS_SOFTWARE say. Loads no GL: probing through GL would
// itself map the rasteriser we want to avoid.
GraphicsFacts probe_graphics(const std::filesystem::path& dri_dir,
                             std::optional<std::string_view> always_software);

// The path for this machine as the program runs on it: its /dev/dri and
// its environment. The program, the tests and the benchmarks all ask here,
// so they never disagree on which way it draws.
RenderingPath this_machine_rendering_path();

// An environment variable the toolkit or the engine reads once, when it starts.
struct EnvSetting {
  std::string_view name;
  std::string_view value;
};

// What the lean path asks of GTK 4.`gtk_minor` and of the engine before
// they start: GTK's cairo renderer, no GL in GTK at all, and none of the
// engine's GPU buffer path. The renderer alone is not enough: on X11 GTK
// still makes a GL context when it opens the display, to choose the
// window's visual, and the engine asks GTK to prepare GL at its first web
// view; both load the software rasteriser and delay the first picture
// (docs/performance.md, "Start-up") for GL nothing draws with. With GTK's GL
// off, the engine's question fails with a warning on every start unless its
// GPU buffer path is off too. GTK 4.16 moved its switch from GDK_DEBUG to
// GDK_DISABLE; each release reads only its own spelling. The engine's web
// process still sets up EGL at its first page, whatever it is told, and on
// X11 Mesa then asks the X server for a GPU (DRI3) before it settles for its
// software rasteriser; Mesa 26 (Debian 14) says so on standard error at every
// start where there is none. Telling Mesa that the software rasteriser is
// the one to use, which on this path is true, spares it the question.
std::vector<EnvSetting> lean_path_environment(unsigned gtk_minor);

// "lean" or "accelerated".
std::string_view rendering_path_name(RenderingPath path);

}  // namespace husk
