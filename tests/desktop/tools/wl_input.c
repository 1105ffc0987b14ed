/* Input devices for a headless Wayland compositor that has none: a virtual
 * pointer and a virtual keyboard (the wlroots virtual-pointer protocol and
 * the virtual-keyboard protocol), kept for as long as this runs.
 *
 * Without a pointer device the seat offers clients no pointer, and the
 * compositor's own cursor commands reach nobody. The keyboard is ours, not
 * one per typing tool run, so its keymap (the standard US layout) is sent
 * once: a new keymap before every key loses keys, and a keyboard that ends
 * with each run cannot hold a modifier.
 *
 * It also hands out activation tokens, as a desktop's launcher does for the
 * programs it starts (in XDG_ACTIVATION_TOKEN, or DESKTOP_STARTUP_ID for the
 * toolkits that read that one): a program may take the focus with one.
 *
 * Reads commands on standard input, one per line, and answers each with
 * "ok" once the compositor has them, or "error ..." :
 *   key NAME[+NAME...]   presses the keys in order, releases them in reverse
 *   down NAME / up NAME  presses or releases one key
 *   move X Y             puts the pointer at X, Y of the screen
 *   press N / release N  a button: 1 left, 2 middle, 3 right, 8 back, 9 forward
 *   scroll N             one step of the wheel: 4 up, 5 down, 6 left, 7 right
 *   token                answers "ok TOKEN": a new activation token
 * NAME is an XKB key name ("a", "F11", "Return") or ctrl, shift, alt, super.
 * Prints "ready" once both devices exist.
 *
 * The virtual devices' interfaces are declared here by hand: Debian ships the
 * compositor that speaks them but not their descriptions. Only the requests
 * this program sends need their signatures. xdg-activation's code is
 * generated from the description wayland-protocols installs. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>
#include "xdg-activation-v1-client.h"

enum {
  POINTER_MOTION_ABSOLUTE = 1,
  POINTER_BUTTON,
  POINTER_AXIS,
  POINTER_FRAME,
  POINTER_AXIS_SOURCE,
  POINTER_AXIS_STOP,
  POINTER_AXIS_DISCRETE
};
static const struct wl_message pointer_requests[] = {
    {"motion", "uff", NULL},   {"motion_absolute", "uuuuu", NULL},
    {"button", "uuu", NULL},   {"axis", "uuf", NULL},
    {"frame", "", NULL},       {"axis_source", "u", NULL},
    {"axis_stop", "uu", NULL}, {"axis_discrete", "uufi", NULL},
};
static const struct wl_interface pointer_interface = {"zwlr_virtual_pointer_v1", 1, 8,
                                                      pointer_requests,          0, NULL};
static const struct wl_interface* pointer_types[] = {&wl_seat_interface, &pointer_interface};
static const struct wl_message pointer_manager_requests[] = {
    {"create_virtual_pointer", "?on", pointer_types},
};
static const struct wl_interface pointer_manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 1, pointer_manager_requests, 0, NULL};

enum { KEYBOARD_KEYMAP, KEYBOARD_KEY, KEYBOARD_MODIFIERS };
static const struct wl_message keyboard_requests[] = {
    {"keymap", "uhu", NULL},
    {"key", "uuu", NULL},
    {"modifiers", "uuuu", NULL},
};
static const struct wl_interface keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 3,
                                                       keyboard_requests,         0, NULL};
static const struct wl_interface* keyboard_types[] = {&wl_seat_interface, &keyboard_interface};
static const struct wl_message keyboard_manager_requests[] = {
    {"create_virtual_keyboard", "on", keyboard_types},
};
static const struct wl_interface keyboard_manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, keyboard_manager_requests, 0, NULL};

struct input {
  struct wl_display* display;
  struct wl_seat* seat;
  struct wl_proxy* pointer_manager;
  struct wl_proxy* keyboard_manager;
  struct xdg_activation_v1* activation;
  struct wl_proxy* keyboard;
  struct wl_proxy* pointer;
  uint32_t width, height;  // of the screen, which absolute moves span
  struct xkb_keymap* keymap;
  struct xkb_state* state;
};

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)version;
  struct input* in = data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !in->seat)
    in->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, pointer_manager_interface.name) == 0)
    in->pointer_manager = wl_registry_bind(registry, name, &pointer_manager_interface, 1);
  else if (strcmp(interface, keyboard_manager_interface.name) == 0)
    in->keyboard_manager = wl_registry_bind(registry, name, &keyboard_manager_interface, 1);
  else if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
    in->activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static int send_keymap(struct input* in) {
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  struct xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
  in->keymap = context ? xkb_keymap_new_from_names(context, &names, 0) : NULL;
  if (!in->keymap) return -1;
  in->state = xkb_state_new(in->keymap);
  char* text = xkb_keymap_get_as_string(in->keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  size_t size = strlen(text) + 1;
  int fd = memfd_create("keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != (ssize_t)size) return -1;
  wl_proxy_marshal((struct wl_proxy*)in->keyboard, KEYBOARD_KEYMAP, XKB_KEYMAP_FORMAT_TEXT_V1, fd,
                   (uint32_t)size);
  close(fd);
  free(text);
  return 0;
}

/* The keycode that gives `name`, and whether it takes Shift; 0 if none. */
static xkb_keycode_t keycode_of(struct input* in, const char* name, int* shifted) {
  static const char* modifiers[][2] = {
      {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}, {"super", "Super_L"}};
  for (size_t i = 0; i < sizeof modifiers / sizeof *modifiers; ++i)
    if (strcmp(name, modifiers[i][0]) == 0) name = modifiers[i][1];
  xkb_keysym_t wanted = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
  if (wanted == XKB_KEY_NoSymbol) return 0;
  for (xkb_level_index_t level = 0; level < 2; ++level) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(in->keymap);
         code <= xkb_keymap_max_keycode(in->keymap); ++code) {
      const xkb_keysym_t* syms;
      int count = xkb_keymap_key_get_syms_by_level(in->keymap, code, 0, level, &syms);
      for (int i = 0; i < count; ++i) {
        if (syms[i] != wanted) continue;
        *shifted = level == 1;
        return code;
      }
    }
  }
  return 0;
}

static void send_key(struct input* in, xkb_keycode_t code, int pressed) {
  // Evdev codes are XKB's less 8.
  wl_proxy_marshal((struct wl_proxy*)in->keyboard, KEYBOARD_KEY, now_ms(), code - 8,
                   (uint32_t)pressed);
  xkb_state_update_key(in->state, code, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
  wl_proxy_marshal((struct wl_proxy*)in->keyboard, KEYBOARD_MODIFIERS,
                   xkb_state_serialize_mods(in->state, XKB_STATE_MODS_DEPRESSED),
                   xkb_state_serialize_mods(in->state, XKB_STATE_MODS_LATCHED),
                   xkb_state_serialize_mods(in->state, XKB_STATE_MODS_LOCKED),
                   xkb_state_serialize_layout(in->state, XKB_STATE_LAYOUT_EFFECTIVE));
}

static void token_done(void* data, struct xdg_activation_token_v1* token, const char* text) {
  (void)token;
  snprintf(data, 128, "%s", text);
}

/* A token with nothing set: the compositor's to judge, as for a launcher. */
static const char* new_token(struct input* in, char text[128]) {
  if (!in->activation) return "the compositor hands out no activation tokens";
  text[0] = 0;
  struct xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(in->activation);
  static const struct xdg_activation_token_v1_listener listener = {token_done};
  xdg_activation_token_v1_add_listener(token, &listener, text);
  xdg_activation_token_v1_commit(token);
  while (!text[0])
    if (wl_display_dispatch(in->display) < 0) return "the display went away";
  xdg_activation_token_v1_destroy(token);
  return NULL;
}

static const char* pointer_command(struct input* in, const char* verb, const char* arg,
                                   const char* arg2) {
  static const uint32_t buttons[] = {0, 0x110, 0x112, 0x111, 0, 0, 0, 0, 0x113, 0x114};
  const uint32_t time = now_ms();
  const long n = strtol(arg, NULL, 10);
  if (strcmp(verb, "move") == 0) {
    const long y = arg2 ? strtol(arg2, NULL, 10) : -1;
    if (n < 0 || y < 0 || n >= (long)in->width || y >= (long)in->height) return "off the screen";
    wl_proxy_marshal(in->pointer, POINTER_MOTION_ABSOLUTE, time, (uint32_t)n, (uint32_t)y,
                     in->width, in->height);
  } else if (strcmp(verb, "scroll") == 0) {
    if (n < 4 || n > 7) return "no such wheel step";
    const uint32_t axis = n >= 6;  // vertical, horizontal
    const int step = n % 2 ? 1 : -1;
    wl_proxy_marshal(in->pointer, POINTER_AXIS_SOURCE, 0);  // a wheel
    wl_proxy_marshal(in->pointer, POINTER_AXIS_DISCRETE, time, axis, wl_fixed_from_int(15 * step),
                     step);
  } else {
    if (n < 1 || n > 9 || !buttons[n]) return "no such button";
    wl_proxy_marshal(in->pointer, POINTER_BUTTON, time, buttons[n],
                     (uint32_t)(strcmp(verb, "press") == 0));
  }
  wl_proxy_marshal(in->pointer, POINTER_FRAME);
  return NULL;
}

/* Runs one command line; returns an error text or NULL. */
static const char* run(struct input* in, char* line) {
  char* verb = strtok(line, " \n");
  char* arg = strtok(NULL, " \n");
  if (!verb || !arg) return "expected: VERB ARGUMENT";
  if (strcmp(verb, "move") == 0 || strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0 ||
      strcmp(verb, "scroll") == 0)
    return pointer_command(in, verb, arg, strtok(NULL, " \n"));
  // A key on the second level ("plus") is typed with Shift, as a hand does.
  xkb_keycode_t codes[9];
  int count = 0, shifted = 0;
  int shift_added = 0;
  for (char* name = strtok(arg, "+"); name; name = strtok(NULL, "+")) {
    if (count >= 7) return "too many keys";
    xkb_keycode_t code = keycode_of(in, name, &shifted);
    if (!code) return "no such key";
    if (shifted && !shift_added) {
      shift_added = 1;
      codes[count++] = keycode_of(in, "Shift_L", &shifted);
    }
    codes[count++] = code;
  }
  if (strcmp(verb, "key") == 0) {
    for (int i = 0; i < count; ++i) send_key(in, codes[i], 1);
    for (int i = count - 1; i >= 0; --i) send_key(in, codes[i], 0);
  } else if (strcmp(verb, "down") == 0 || strcmp(verb, "up") == 0) {
    if (count != 1) return "one unshifted key at a time";
    send_key(in, codes[0], strcmp(verb, "down") == 0);
  } else {
    return "unknown command";
  }
  return NULL;
}

int main(int argc, char** argv) {
  struct input in = {0};
  if (argc != 3 || (in.width = strtoul(argv[1], NULL, 10)) == 0 ||
      (in.height = strtoul(argv[2], NULL, 10)) == 0) {
    fprintf(stderr, "usage: wl_input SCREEN_WIDTH SCREEN_HEIGHT\n");
    return 2;
  }
  in.display = wl_display_connect(NULL);
  if (!in.display) {
    fprintf(stderr, "wl_input: no Wayland display\n");
    return 1;
  }
  static const struct wl_registry_listener listener = {global, global_remove};
  wl_registry_add_listener(wl_display_get_registry(in.display), &listener, &in);
  wl_display_roundtrip(in.display);
  if (!in.seat || !in.pointer_manager || !in.keyboard_manager) {
    fprintf(stderr, "wl_input: the compositor offers no virtual input devices\n");
    return 1;
  }
  in.pointer =
      wl_proxy_marshal_constructor(in.pointer_manager, 0, &pointer_interface, in.seat, NULL);
  in.keyboard =
      wl_proxy_marshal_constructor(in.keyboard_manager, 0, &keyboard_interface, in.seat, NULL);
  if (send_keymap(&in) != 0) {
    fprintf(stderr, "wl_input: no keymap\n");
    return 1;
  }
  wl_display_roundtrip(in.display);
  printf("ready\n");
  fflush(stdout);
  char line[256], token[128] = "";
  while (fgets(line, sizeof line, stdin)) {
    const int wants_token = strcmp(line, "token\n") == 0;
    const char* error = wants_token ? new_token(&in, token) : run(&in, line);
    if (wl_display_roundtrip(in.display) < 0) return 1;
    if (error)
      printf("error %s\n", error);
    else
      printf(wants_token ? "ok %s\n" : "ok\n", token);
    fflush(stdout);
  }
  return 0;
}
