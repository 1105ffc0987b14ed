/* Prints the text held in the CLIPBOARD selection (as UTF8_STRING) and
 * exits 0; exits 1 when nobody owns the clipboard or the owner does not
 * answer with text within five seconds. Large (INCR) transfers are not
 * supported: the tests copy short texts. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <time.h>

static int wait_for_selection(Display* dpy, Window w, XEvent* out) {
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    while (XPending(dpy)) {
      XNextEvent(dpy, out);
      if (out->type == SelectionNotify && out->xselection.requestor == w) return 1;
    }
    clock_gettime(CLOCK_MONOTONIC, &now);
    long elapsed_ms = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed_ms > 5000) return 0;
    struct pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, 100);
  }
}

int main(void) {
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "cannot open display\n");
    return 2;
  }
  Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom target = XInternAtom(dpy, "X_CLIPBOARD_TEXT", False);
  if (XGetSelectionOwner(dpy, clipboard) == None) return 1;
  Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(dpy, clipboard, utf8, target, w, CurrentTime);
  XFlush(dpy);
  XEvent e;
  if (!wait_for_selection(dpy, w, &e) || e.xselection.property == None) return 1;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(dpy, w, target, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success ||
      !data || type != utf8)
    return 1;
  fwrite(data, 1, count, stdout);
  XFree(data);
  XCloseDisplay(dpy);
  return 0;
}
