// SPDX-License-Identifier: MIT
// A clipboard manager for the desktop tests that takes its time. It owns
// CLIPBOARD_MANAGER and prints "ready"; when a program asks it to save the
// clipboard (SAVE_TARGETS, as a program does at its end), it prints "asked",
// waits the milliseconds of its one argument, then fetches the clipboard as
// UTF8_STRING from its owner, prints "saved <text>" and tells the program that
// the clipboard is saved. It runs until it is ended.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* connection = nullptr;

xcb_atom_t Atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

int main(int argc, char** argv)
{
    const auto delay = std::chrono::milliseconds(argc > 1 ? std::atoi(argv[1]) : 0);
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "slow_clipboard_manager: no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, 0, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const xcb_atom_t manager = Atom("CLIPBOARD_MANAGER");
    const xcb_atom_t clipboard = Atom("CLIPBOARD");
    const xcb_atom_t save = Atom("SAVE_TARGETS");
    const xcb_atom_t utf8 = Atom("UTF8_STRING");
    const xcb_atom_t kept = Atom("TRIANGLE_TEST_SAVED");
    xcb_set_selection_owner(connection, window, manager, XCB_CURRENT_TIME);
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    xcb_selection_request_event_t asked {};
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            asked = *reinterpret_cast<xcb_selection_request_event_t*>(event);
            if (asked.selection == manager && asked.target == save) {
                std::printf("asked\n");
                std::fflush(stdout);
                std::this_thread::sleep_for(delay);
                xcb_convert_selection(connection, window, clipboard, utf8, kept, XCB_CURRENT_TIME);
                xcb_flush(connection);
            }
        } else if (type == XCB_SELECTION_NOTIFY) {
            const auto* got = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            std::string text;
            if (got->property != XCB_ATOM_NONE) {
                xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
                    xcb_get_property(connection, 1, window, kept, XCB_ATOM_ANY, 0, 4096), nullptr);
                if (reply)
                    text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
                std::free(reply);
            }
            std::printf("saved %s\n", text.c_str());
            std::fflush(stdout);
            // The save is done: the program that asked may end.
            xcb_selection_notify_event_t done {};
            done.response_type = XCB_SELECTION_NOTIFY;
            done.time = asked.time;
            done.requestor = asked.requestor;
            done.selection = asked.selection;
            done.target = asked.target;
            done.property = asked.property;
            xcb_send_event(connection, 0, asked.requestor, XCB_EVENT_MASK_NO_EVENT,
                reinterpret_cast<const char*>(&done));
            xcb_flush(connection);
        }
        std::free(event);
    }
    return 0;
}
