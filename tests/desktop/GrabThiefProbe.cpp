// SPDX-License-Identifier: GPL-3.0-or-later
// Another program after the keyboard or the pointer, as a test needs one:
//   hold keyboard|pointer MS   grabs it (on the root window) at once and
//                              holds it for MS milliseconds (0: for good)
//   steal MS                   tries to grab the keyboard 50 times a second
//                              for MS milliseconds (0: for good)
//   close WINDOW               asks the window to close, as a window manager
//                              does (WM_DELETE_WINDOW), and ends
// It says "held" once it has its grab, "released" when it lets go, and
// "key <keycode>" for every key it gets.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool grab(xcb_connection_t* c, xcb_window_t root, bool keyboard)
{
    if (keyboard) {
        xcb_grab_keyboard_reply_t* r =
            xcb_grab_keyboard_reply(c,
                                    xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const bool held = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
        return held;
    }
    xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool held = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    return held;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

int askToClose(xcb_connection_t* c, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_void_cookie_t sent = xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&message));
    xcb_generic_error_t* error = xcb_request_check(c, sent);
    std::free(error);
    return error ? 4 : 0;
}

void say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    const bool steal = argc == 3 && std::strcmp(argv[1], "steal") == 0;
    const bool hold = argc == 4 && std::strcmp(argv[1], "hold") == 0;
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    if (!steal && !hold && !close) {
        std::fputs("usage: grab_thief_probe hold keyboard|pointer MS | steal MS | close WINDOW\n",
                   stderr);
        return 1;
    }
    const bool keyboard = steal || close || std::strcmp(argv[2], "keyboard") == 0;
    const long ms = close ? 0 : std::atol(argv[steal ? 2 : 3]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (close) {
        const int code =
            askToClose(c, static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)));
        xcb_disconnect(c);
        return code;
    }

    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    bool held = false;
    while (ms == 0 || Clock::now() < end) {
        if (!held && (hold || steal)) {
            held = grab(c, root, keyboard);
            if (held)
                say("held");
            else if (hold)
                return 3; // someone else has it: nothing to stand for
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & ~0x80) == XCB_KEY_PRESS) {
                std::printf("key %d\n",
                            int(reinterpret_cast<xcb_key_press_event_t*>(event)->detail));
                std::fflush(stdout);
            }
            std::free(event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (held) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        say("released");
    }
    xcb_disconnect(c);
    return 0;
}
