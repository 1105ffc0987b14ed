/* Types into a window and times each key to the first picture the window
 * shows after it, as the X server sees it.
 *
 *   x_typist WINDOW X Y COUNT INTERVAL_MS JITTER_MS
 *
 * Clicks at X, Y (screen coordinates: the text field), then presses and
 * releases the "a" key COUNT times, every INTERVAL_MS give or take
 * JITTER_MS (a fixed sequence, the same in every run), as a person types.
 * For each key it prints the milliseconds from the press to the first
 * damage of WINDOW that follows it ("key N MS"), or "key N none" when none
 * comes within 500 ms. A damage report is the X server's notice that the
 * window's picture changed: the moment the character is on screen. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Reads every pending event; returns whether one was a damage report
 * (which is then cleared, so that the next change reports again). */
static int drain(Display* display, int damage_event, Damage damage) {
  int damaged = 0;
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == damage_event + XDamageNotify) damaged = 1;
  }
  if (damaged) XDamageSubtract(display, damage, None, None);
  return damaged;
}

/* Waits until the window is damaged or `deadline` (ms) passes. */
static int wait_damage(Display* display, int damage_event, Damage damage, double deadline) {
  struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    if (drain(display, damage_event, damage)) return 1;
    double left = deadline - now_ms();
    if (left <= 0) return 0;
    poll(&fd, 1, (int)left + 1);
  }
}

static void sleep_until(double when) {
  double left = when - now_ms();
  if (left <= 0) return;
  struct timespec t = {(time_t)(left / 1e3), (long)((left - (time_t)(left / 1e3) * 1e3) * 1e6)};
  nanosleep(&t, NULL);
}

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: %s WINDOW X Y COUNT INTERVAL_MS JITTER_MS\n", argv[0]);
    return 2;
  }
  Window window = (Window)strtoul(argv[1], NULL, 0);
  int x = atoi(argv[2]), y = atoi(argv[3]), count = atoi(argv[4]);
  double interval = atof(argv[5]), jitter = atof(argv[6]);
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  int damage_event, damage_error, ignored;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error) ||
      !XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored)) {
    fprintf(stderr, "the X server lacks DAMAGE or XTEST\n");
    return 1;
  }
  Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  KeyCode key = XKeysymToKeycode(display, XK_a);

  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  sleep_until(now_ms() + 1000);

  srand(1);
  double next = now_ms();
  for (int n = 1; n <= count; ++n) {
    next += interval + jitter * (2.0 * rand() / RAND_MAX - 1.0);
    sleep_until(next);
    drain(display, damage_event, damage); /* what came before this key */
    double pressed = now_ms();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    if (wait_damage(display, damage_event, damage, pressed + 500))
      printf("key %d %.2f\n", n, now_ms() - pressed);
    else
      printf("key %d none\n", n);
    fflush(stdout);
  }
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}
