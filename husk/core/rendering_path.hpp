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

namespace husk {

enum class RenderingPath {
  Accelerated,  // GL for the toolkit and hardware acceleration for the web engine
  Lean,         // 2D drawing only: the software rasteriser is never used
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

// "lean" or "accelerated".
std::string_view rendering_path_name(RenderingPath path);

}  // namespace husk
