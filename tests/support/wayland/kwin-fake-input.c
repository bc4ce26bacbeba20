/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Pointer and keys for a KWin session through its fake-input protocol,
 * which reaches native Wayland surfaces (the panel) that X11 tools cannot.
 * Reads one command a line on stdin and answers "ok" once the compositor has
 * taken it (a round trip), or "error ..." on a line it cannot parse:
 *   move X Y         absolute pointer position
 *   button CODE 0|1  a Linux input button code (BTN_LEFT 272, BTN_RIGHT 273)
 *   key CODE 0|1     a Linux input key code (KEY_ESC 1)
 * Prints "ready" once authenticated; ends at the end of its input. */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input* fake;

static void global(void* data, struct wl_registry* registry, uint32_t name,
                   const char* interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {global, global_remove};

int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!fake) {
        fprintf(stderr, "the compositor offers no fake input (version 4)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake, "lumet tests", "desktop tests drive the panel");
    wl_display_roundtrip(display);
    setvbuf(stdout, NULL, _IOLBF, 0);
    puts("ready");

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        double x = 0, y = 0;
        unsigned code = 0, state = 0;
        if (sscanf(line, "move %lf %lf", &x, &y) == 2)
            org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_double(x),
                                                             wl_fixed_from_double(y));
        else if (sscanf(line, "button %u %u", &code, &state) == 2)
            org_kde_kwin_fake_input_button(fake, code, state);
        else if (sscanf(line, "key %u %u", &code, &state) == 2)
            org_kde_kwin_fake_input_keyboard_key(fake, code, state);
        else {
            puts("error unknown command");
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            puts("error connection lost");
            return 1;
        }
        puts("ok");
    }
    wl_display_disconnect(display);
    return 0;
}
