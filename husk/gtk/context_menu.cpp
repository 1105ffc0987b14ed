/*
 * Prunes the engine's menu in place. filter removes the listed stock actions level by level, going
 * into submenus, and tidies the separators of each level once its entries are gone.
 * filter_context_menu then reports whether the top level still has anything to show.
 */
#include "husk/gtk/context_menu.hpp"

#include <algorithm>
#include <array>

namespace husk::gtk {
namespace {

constexpr std::array kUnworkable = {
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
};

bool unworkable(WebKitContextMenuItem* item) {
  const auto action = webkit_context_menu_item_get_stock_action(item);
  // Entries are matched by stock action, not by their label, so translated menus work alike; an
  // action that is not listed stays.
  return std::find(kUnworkable.begin(), kUnworkable.end(), action) != kUnworkable.end();
}

// Removing entries can leave separators at an end or two in a row.
void tidy_separators(WebKitContextMenu* menu) {
  bool previous_was_separator = true;  // a separator first in the menu goes
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    const bool separator = webkit_context_menu_item_is_separator(item);
    if (separator && previous_was_separator) {
      webkit_context_menu_remove(menu, item);
      // The next entry has moved into position i, so the index stays; advancing would skip it.
      continue;
    }
    previous_was_separator = separator;
    ++i;
  }
  const guint n = webkit_context_menu_get_n_items(menu);
  // The loop leaves at most one separator at the end: separator, A, separator, separator, B,
  // separator is by now A, separator, B, separator. The check for zero matters because n is
  // unsigned and n - 1 would wrap.
  if (n > 0) {
    WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, n - 1);
    if (webkit_context_menu_item_is_separator(last)) webkit_context_menu_remove(menu, last);
  }
}

void filter(WebKitContextMenu* menu) {
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    if (unworkable(item)) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) filter(submenu);
    ++i;
  }
  // Runs last, since only the removals above show which separators have become needless.
  tidy_separators(menu);
}

}  // namespace

bool filter_context_menu(WebKitContextMenu* menu) {
  filter(menu);
  // An empty menu would open as a stray empty popover.
  return webkit_context_menu_get_n_items(menu) > 0;
}

}  // namespace husk::gtk
