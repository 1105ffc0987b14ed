/* Tells when a region of a Wayland compositor's screen changes: the
 * counterpart on Wayland of the X server's damage reports, which no
 * Wayland client receives for another client's window.
 *
 *   wl_frames X Y WIDTH HEIGHT
 *
 * Asks the compositor (through the wlroots screen-copy protocol) for a copy
 * of the region each time a picture the compositor shows has changed in it,
 * and prints "frame MS" for each: the moment that picture was committed to
 * the screen, in milliseconds of CLOCK_MONOTONIC (the clock of Python's
 * time.monotonic(), so the caller can set its own events beside them).
 * Prints "ready" once the first request is made; runs until killed or until
 * standard input closes.
 *
 * The protocol's interfaces are declared here by hand, as for the test's
 * input devices: Debian ships the compositor that speaks it but not its
 * description. Only what this program sends and reads is declared. */
#define _GNU_SOURCE
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

enum { FRAME_COPY, FRAME_DESTROY, FRAME_COPY_WITH_DAMAGE };
enum { MANAGER_CAPTURE_OUTPUT, MANAGER_CAPTURE_OUTPUT_REGION };

static const struct wl_interface* copy_types[] = {&wl_buffer_interface};
static const struct wl_message frame_requests[] = {
    {"copy", "o", copy_types},
    {"destroy", "", NULL},
    {"copy_with_damage", "2o", copy_types},
};
static const struct wl_message frame_events[] = {
    {"buffer", "uuuu", NULL},   {"flags", "u", NULL},      {"ready", "uuu", NULL},
    {"failed", "", NULL},       {"damage", "2uuuu", NULL}, {"linux_dmabuf", "3uuu", NULL},
    {"buffer_done", "3", NULL},
};
static const struct wl_interface frame_interface = {
    "zwlr_screencopy_frame_v1", 3, 3, frame_requests, 7, frame_events};
static const struct wl_interface* capture_types[] = {
    &frame_interface, NULL, &wl_output_interface, NULL, NULL, NULL, NULL};
static const struct wl_message manager_requests[] = {
    {"capture_output", "nio", capture_types},
    {"capture_output_region", "nioiiii", capture_types},
    {"destroy", "", NULL},
};
static const struct wl_interface manager_interface = {
    "zwlr_screencopy_manager_v1", 3, 3, manager_requests, 0, NULL};

struct watch {
  struct wl_display* display;
  struct wl_shm* shm;
  struct wl_output* output;
  struct wl_proxy* manager;
  uint32_t version;  // of the manager: 3 announces the end of the buffer's description
  int32_t x, y, width, height;
  struct wl_proxy* frame;
  struct wl_buffer* buffer;  // made once, for the first frame's size, and reused
  uint32_t format, buffer_width, buffer_height, stride;
  int failed;
};

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  struct watch* w = data;
  if (strcmp(interface, wl_shm_interface.name) == 0)
    w->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  else if (strcmp(interface, wl_output_interface.name) == 0 && !w->output)
    w->output = wl_registry_bind(registry, name, &wl_output_interface, 1);
  else if (strcmp(interface, manager_interface.name) == 0) {
    // copy_with_damage needs the second version at least.
    w->version = version < 3 ? version : 3;
    w->manager = wl_registry_bind(registry, name, &manager_interface, w->version);
  }
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static struct wl_buffer* new_buffer(struct watch* w) {
  const size_t size = (size_t)w->stride * w->buffer_height;
  int fd = memfd_create("frame", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, (off_t)size) != 0) return NULL;
  struct wl_shm_pool* pool = wl_shm_create_pool(w->shm, fd, (int32_t)size);
  struct wl_buffer* buffer = wl_shm_pool_create_buffer(
      pool, 0, (int32_t)w->buffer_width, (int32_t)w->buffer_height, (int32_t)w->stride, w->format);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

static void copy(struct watch* w) {
  if (!w->buffer) w->buffer = new_buffer(w);
  if (!w->buffer) {
    w->failed = 1;
    return;
  }
  wl_proxy_marshal(w->frame, FRAME_COPY_WITH_DAMAGE, w->buffer);
}

static void request(struct watch* w);

static void on_buffer(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width,
                      uint32_t height, uint32_t stride) {
  (void)frame;
  struct watch* w = data;
  w->format = format, w->buffer_width = width, w->buffer_height = height, w->stride = stride;
  if (w->version < 3) copy(w);  // no buffer_done follows
}

static void on_flags(void* data, struct wl_proxy* frame, uint32_t flags) {
  (void)data, (void)frame, (void)flags;
}

static void on_ready(void* data, struct wl_proxy* frame, uint32_t sec_hi, uint32_t sec_lo,
                     uint32_t nsec) {
  (void)frame;
  struct watch* w = data;
  const double when = ((double)(((uint64_t)sec_hi << 32) | sec_lo)) * 1e3 + nsec / 1e6;
  printf("frame %.3f\n", when);
  fflush(stdout);
  wl_proxy_marshal(w->frame, FRAME_DESTROY);
  wl_proxy_destroy(w->frame);
  request(w);
}

static void on_failed(void* data, struct wl_proxy* frame) {
  (void)frame;
  ((struct watch*)data)->failed = 1;
}

static void on_damage(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width,
                      uint32_t height) {
  (void)data, (void)frame, (void)x, (void)y, (void)width, (void)height;
}

static void on_dmabuf(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width,
                      uint32_t height) {
  (void)data, (void)frame, (void)format, (void)width, (void)height;
}

static void on_buffer_done(void* data, struct wl_proxy* frame) {
  (void)frame;
  copy(data);
}

static const struct {
  void (*buffer)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*flags)(void*, struct wl_proxy*, uint32_t);
  void (*ready)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t);
  void (*failed)(void*, struct wl_proxy*);
  void (*damage)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*linux_dmabuf)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t);
  void (*buffer_done)(void*, struct wl_proxy*);
} frame_listener = {on_buffer, on_flags, on_ready, on_failed, on_damage, on_dmabuf, on_buffer_done};

/* The next copy: the compositor answers it once a picture that changed the
 * region has been committed (it keeps the damage in between for us). */
static void request(struct watch* w) {
  w->frame =
      wl_proxy_marshal_constructor(w->manager, MANAGER_CAPTURE_OUTPUT_REGION, &frame_interface,
                                   NULL, 0, w->output, w->x, w->y, w->width, w->height);
  wl_proxy_add_listener(w->frame, (void (**)(void))(&frame_listener), w);
}

int main(int argc, char** argv) {
  struct watch w = {0};
  if (argc != 5) {
    fprintf(stderr, "usage: wl_frames X Y WIDTH HEIGHT\n");
    return 2;
  }
  w.x = atoi(argv[1]), w.y = atoi(argv[2]), w.width = atoi(argv[3]), w.height = atoi(argv[4]);
  w.display = wl_display_connect(NULL);
  if (!w.display) {
    fprintf(stderr, "wl_frames: no Wayland display\n");
    return 1;
  }
  static const struct wl_registry_listener listener = {global, global_remove};
  wl_registry_add_listener(wl_display_get_registry(w.display), &listener, &w);
  wl_display_roundtrip(w.display);
  if (!w.shm || !w.output || !w.manager || w.version < 2) {
    fprintf(stderr, "wl_frames: the compositor offers no copies of its screen with damage\n");
    return 1;
  }
  request(&w);
  wl_display_flush(w.display);
  printf("ready\n");
  fflush(stdout);
  struct pollfd fds[2] = {{wl_display_get_fd(w.display), POLLIN, 0}, {0, POLLIN, 0}};
  while (!w.failed) {
    wl_display_flush(w.display);
    if (poll(fds, 2, -1) < 0) return 1;
    if (fds[1].revents) {  // standard input: closed (or anything else) ends the watch
      char ignored[64];
      if (read(0, ignored, sizeof ignored) <= 0) return 0;
    }
    if (fds[0].revents & POLLIN && wl_display_dispatch(w.display) < 0) return 1;
  }
  fprintf(stderr, "wl_frames: the compositor failed a copy\n");
  return 1;
}
