/* Stands in for the window manager's part of the window-state protocol on a
 * bare X server: prints every state request a client sends to the root
 * window, one line each, and carries out full screen and maximize the way
 * a window manager does (by setting _NET_WM_STATE on the window and, for full
 * screen, giving it the whole screen), so that the client sees its request
 * take effect. Runs until killed.
 *
 * Lines: "<window id> state <add|remove|toggle> <atom> [<atom>]" and
 *        "<window id> change-state <iconic|normal>". */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_STATES 16

static Display* dpy;
static Atom net_wm_state, wm_change_state, fullscreen;

static int read_states(Window w, Atom* out) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(dpy, w, net_wm_state, 0, MAX_STATES, False, XA_ATOM, &type, &format,
                         &count, &after, &data) != Success ||
      !data)
    return 0;
  if (count > MAX_STATES) count = MAX_STATES;
  memcpy(out, data, count * sizeof(Atom));
  XFree(data);
  return (int)count;
}

static int has_state(const Atom* states, int n, Atom a) {
  for (int i = 0; i < n; i++)
    if (states[i] == a) return 1;
  return 0;
}

/* Applies add (1), remove (0) or toggle (2) of `a` to the window's state list;
 * returns whether the atom is set afterwards. */
static int apply(Window w, long action, Atom a) {
  Atom states[MAX_STATES], kept[MAX_STATES];
  int n = read_states(w, states), k = 0;
  int set = action == 2 ? !has_state(states, n, a) : action == 1;
  for (int i = 0; i < n; i++)
    if (states[i] != a) kept[k++] = states[i];
  if (set && k < MAX_STATES) kept[k++] = a;
  XChangeProperty(dpy, w, net_wm_state, XA_ATOM, 32, PropModeReplace, (unsigned char*)kept, k);
  return set;
}

/* The geometry a window had before it went full screen, to give it back. */
static struct {
  Window w;
  int x, y;
  unsigned width, height;
} saved;

static void fit_to_screen(Window w, int on) {
  if (on) {
    Window root;
    unsigned border, depth;
    XGetGeometry(dpy, w, &root, &saved.x, &saved.y, &saved.width, &saved.height, &border, &depth);
    saved.w = w;
    XMoveResizeWindow(dpy, w, 0, 0, (unsigned)DisplayWidth(dpy, DefaultScreen(dpy)),
                      (unsigned)DisplayHeight(dpy, DefaultScreen(dpy)));
  } else if (saved.w == w) {
    XMoveResizeWindow(dpy, w, saved.x, saved.y, saved.width, saved.height);
    saved.w = 0;
  }
}

static void print_atom(Atom a) {
  char* name = a ? XGetAtomName(dpy, a) : NULL;
  if (name) {
    printf(" %s", name);
    XFree(name);
  }
}

static void on_state_request(const XClientMessageEvent* e) {
  static const char* actions[] = {"remove", "add", "toggle"};
  long action = e->data.l[0];
  if (action < 0 || action > 2) return;
  printf("0x%lx state %s", (unsigned long)e->window, actions[action]);
  print_atom((Atom)e->data.l[1]);
  print_atom((Atom)e->data.l[2]);
  printf("\n");
  for (int i = 1; i <= 2; i++) {
    Atom a = (Atom)e->data.l[i];
    if (!a) continue;
    int set = apply(e->window, action, a);
    if (a == fullscreen) fit_to_screen(e->window, set);
  }
}

int main(void) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "cannot open display\n");
    return 2;
  }
  net_wm_state = XInternAtom(dpy, "_NET_WM_STATE", False);
  wm_change_state = XInternAtom(dpy, "WM_CHANGE_STATE", False);
  fullscreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, False);
  printf("ready\n");
  for (;;) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type != ClientMessage) continue;
    if (e.xclient.message_type == net_wm_state) {
      on_state_request(&e.xclient);
    } else if (e.xclient.message_type == wm_change_state) {
      printf("0x%lx change-state %s\n", (unsigned long)e.xclient.window,
             e.xclient.data.l[0] == IconicState ? "iconic" : "normal");
    }
    XFlush(dpy);
  }
}
