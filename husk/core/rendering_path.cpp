/*
 * Picks between GPU drawing and plain 2D drawing, and lists the environment the 2D way needs.
 * this_machine_rendering_path hands the device folder and the environment value to probe_graphics,
 * and choose_rendering_path turns the resulting facts into a choice. Nothing here sets a variable:
 * lean_path_environment only returns the list, and the caller has to apply it before the toolkit
 * starts.
 */
#include "husk/core/rendering_path.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

namespace husk {

RenderingPath choose_rendering_path(const GraphicsFacts& facts) {
  // Forced software outranks the hardware: it gives Lean even where a render node exists.
  if (!facts.has_render_node || facts.software_forced) return RenderingPath::Lean;
  return RenderingPath::Accelerated;
}

bool mesa_env_true(std::optional<std::string_view> value) {
  if (!value) return false;
  std::string lower(*value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "1" || lower == "true" || lower == "y" || lower == "yes";
}

GraphicsFacts probe_graphics(const std::filesystem::path& dri_dir,
                             std::optional<std::string_view> always_software) {
  GraphicsFacts facts;
  facts.software_forced = mesa_env_true(always_software);
  std::error_code error;
  // A folder we cannot read tells us nothing of a GPU: count it as none.
  for (std::filesystem::directory_iterator it(dri_dir, error), end; !error && it != end;
       it.increment(error)) {
    // card* nodes are display controllers, which may exist without any
    // GPU to render with (a virtual screen); renderD* nodes are GPUs.
    if (it->path().filename().string().rfind("renderD", 0) == 0) {
      // "renderD128" gets here and "card0" does not; one node settles the question.
      facts.has_render_node = true;
      break;
    }
  }
  return facts;
}

RenderingPath this_machine_rendering_path() {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // A string_view must not be built from a null pointer, so an unset variable is passed on as
  // nullopt.
  return choose_rendering_path(
      probe_graphics("/dev/dri", forced ? std::optional<std::string_view>(forced) : std::nullopt));
}

std::vector<EnvSetting> lean_path_environment(unsigned gtk_minor) {
  constexpr unsigned kFirstWithGdkDisable = 16;
  // The views point at string literals, so the returned settings stay valid after this call.
  const EnvSetting renderer{"GSK_RENDERER", "cairo"};
  const EnvSetting no_gpu_buffers{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"};
  const EnvSetting software_gl{"LIBGL_ALWAYS_SOFTWARE", "1"};
  if (gtk_minor >= kFirstWithGdkDisable)
    return {renderer, EnvSetting{"GDK_DISABLE", "gl"}, no_gpu_buffers, software_gl};
  // Minor 14 ends up here with GDK_DEBUG=gl-disable; minor 16 has already returned GDK_DISABLE=gl.
  return {renderer, EnvSetting{"GDK_DEBUG", "gl-disable"}, no_gpu_buffers, software_gl};
}

std::string_view rendering_path_name(RenderingPath path) {
  return path == RenderingPath::Lean ? "lean" : "accelerated";
}

}  // namespace husk
