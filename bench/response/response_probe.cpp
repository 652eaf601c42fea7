// SPDX-License-Identifier: MIT
// Times how fast programs answer the keyboard, from outside, each started the
// same way, in rotated runs, and prints the medians side by side.
//
//   response_probe [--runs N] [--repeat K] [--no-header] [--label TEXT]
//                  NAME=PROGRAM ...
//
// DISPLAY must name an X server with the DAMAGE, XFIXES and XTEST extensions
// and no window manager. A run starts each program once, the order rotated
// from one run to the next; the first program is the one measured, every
// other one a floor, and the table gives the first one's ratio to each.
//
// A start: the program's window is the first window on the root whose
// _NET_WM_PID is the child's to be mapped; the probe gives it the input focus,
// as a window manager would, and waits until its paints have stopped. Then,
// with fake keys of XTEST, K times:
// - key to pixels: a digit typed into the first edit box, which has the focus
//   (and erased again with BackSpace, unmeasured), from the flush of the key's
//   press and release to the first DAMAGE on the window after it. The caret
//   blinks: each key is sent just after a blink, so that the next one is far.
// Then it types 3, Tab, 4, Tab, 5, Tab, Return (Compute on the program's
// button: "Scalene"), and K times:
// - Ctrl+R to the clipboard: Ctrl+R pressed and released, to the XFIXES
//   notification that the CLIPBOARD selection has a new owner; and to the
//   text read back from that owner as UTF8_STRING, which must be "Scalene".
// Then the program is killed.

#include "bench/support/probe_options.h"
#include "bench/support/probe_table.h"
#include "bench/support/x11_probe.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

namespace {

using bench::Clock;
using bench::Fail;
using bench::Median;
using bench::MsSince;

const std::string ExpectedText = "Scalene";

struct TProgram {
    std::string Name;
    std::string Path;
    std::vector<double> KeyMs;
    std::vector<double> OwnerMs;
    std::vector<double> ReadBackMs;
    std::string WrongText;
};

constexpr int TimeoutMs = 10000;

// Keysyms of the keys typed.
constexpr xcb_keysym_t KeyBackSpace = 0xff08;
constexpr xcb_keysym_t KeyTab = 0xff09;
constexpr xcb_keysym_t KeyReturn = 0xff0d;
constexpr xcb_keysym_t KeyControl = 0xffe3;

class TX11Driver {
public:
    TX11Driver()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            Fail("cannot connect to the X display");
        damageEvent_ = Extension(xcb_damage_id, "DAMAGE")->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(
            connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        fixesEvent_ = Extension(xcb_xfixes_id, "XFIXES")->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        std::free(xcb_xfixes_query_version_reply(
            connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
        Extension(xcb_test_id, "XTEST");

        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = Atom("_NET_WM_PID");
        clipboardAtom_ = Atom("CLIPBOARD");
        utf8Atom_ = Atom("UTF8_STRING");
        propertyAtom_ = Atom("RESPONSE_PROBE_TEXT");
        // The window the selection's text is delivered to; never mapped.
        requestor_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, requestor_, root_, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        xcb_xfixes_select_selection_input(connection_, requestor_, clipboardAtom_,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        // The pointer out of every window's way.
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
            static_cast<std::int16_t>(screen->width_in_pixels - 1),
            static_cast<std::int16_t>(screen->height_in_pixels - 1), 0);
        LoadKeyboard();
        RoundTrip();
    }
    ~TX11Driver() { xcb_disconnect(connection_); }
    TX11Driver(const TX11Driver&) = delete;
    TX11Driver& operator=(const TX11Driver&) = delete;

    void Run(TProgram& program, int repeat)
    {
        RoundTrip();
        bench::DropEvents(connection_);
        windows_.clear();
        window_ = 0;
        pid_ = bench::StartQuietly(program.Path, { { "QT_QPA_PLATFORM", "xcb" } });

        // Mapped, focused, and its paints over.
        Await([this] { return window_ != 0; }, "window", program);
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        Quiet(300, program);

        for (int i = 0; i < repeat; ++i) {
            // Just after a blink of the caret, the next is half a second away.
            damaged_ = false;
            const auto blinked = [this] { return damaged_; };
            Pump(1100, blinked, program);
            Quiet(20, program);
            Calm();
            damaged_ = false;
            Type({ xcb_keysym_t('1') });
            const auto typed = Clock::now();
            Await([this] { return damaged_; }, "damage after the key", program);
            program.KeyMs.push_back(MsSince(typed));
            Quiet(30, program);
            Type({ KeyBackSpace });
            Quiet(30, program);
        }

        // Compute of 3, 4, 5 with the keys, which leaves the focus on the
        // button: entering the box of A or C again would empty the verdict.
        for (const xcb_keysym_t key : { xcb_keysym_t('3'), KeyTab, xcb_keysym_t('4'), KeyTab,
                 xcb_keysym_t('5'), KeyTab, KeyReturn }) {
            Type({ key }, 20);
            Quiet(30, program);
        }

        for (int i = 0; i < repeat; ++i) {
            Quiet(30, program);
            Calm();
            owned_ = false;
            Type({ KeyControl, xcb_keysym_t('r') });
            const auto pressed = Clock::now();
            Await([this] { return owned_; }, "new clipboard owner", program);
            program.OwnerMs.push_back(MsSince(pressed));
            xcb_delete_property(connection_, requestor_, propertyAtom_);
            xcb_convert_selection(connection_, requestor_, clipboardAtom_, utf8Atom_, propertyAtom_,
                XCB_CURRENT_TIME);
            xcb_flush(connection_);
            converted_ = false;
            Await([this] { return converted_; }, "clipboard text", program);
            const std::string text = ReadText();
            program.ReadBackMs.push_back(MsSince(pressed));
            if (text != ExpectedText && program.WrongText.empty())
                program.WrongText = "\"" + text + "\"";
        }

        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        for (const auto& [window, damage] : windows_)
            xcb_damage_destroy(connection_, damage);
        xcb_flush(connection_);
    }

private:
    const xcb_query_extension_reply_t* Extension(xcb_extension_t& id, const char* name)
    {
        const xcb_query_extension_reply_t* reply = xcb_get_extension_data(connection_, &id);
        if (!reply || !reply->present)
            Fail(std::string("the X server has no ") + name + " extension");
        return reply;
    }

    xcb_atom_t Atom(const char* name) { return bench::InternAtom(connection_, name); }

    void LoadKeyboard()
    {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto* reply = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
        if (!reply)
            Fail("no keyboard mapping");
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int code = 0; code < count; ++code) {
            const xcb_keysym_t sym
                = syms[static_cast<std::size_t>(code) * reply->keysyms_per_keycode];
            if (sym != 0 && !keycodes_.contains(sym))
                keycodes_[sym] = static_cast<xcb_keycode_t>(setup->min_keycode + code);
        }
        std::free(reply);
    }

    // Presses the keys in order and releases them in reverse, as one chord,
    // `gapMs` after the presses, as a hand would.
    void Type(std::initializer_list<xcb_keysym_t> keys, int gapMs = 0)
    {
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t key : keys) {
            const auto found = keycodes_.find(key);
            if (found == keycodes_.end())
                Fail("no key for keysym " + std::to_string(key));
            codes.push_back(found->second);
        }
        for (const xcb_keycode_t code : codes)
            xcb_test_fake_input(connection_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
        if (gapMs > 0) {
            xcb_flush(connection_);
            usleep(static_cast<useconds_t>(gapMs) * 1000u);
        }
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            xcb_test_fake_input(
                connection_, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_flush(connection_);
    }

    std::string ReadText()
    {
        auto* reply = xcb_get_property_reply(connection_,
            xcb_get_property(
                connection_, 1, requestor_, propertyAtom_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::string text;
        if (reply && reply->format == 8)
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return text;
    }

    void Handle(const xcb_generic_event_t& event)
    {
        const auto type = static_cast<std::uint8_t>(event.response_type & ~0x80);
        if (type == XCB_CREATE_NOTIFY) {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            if (created.parent != root_ || created.window == requestor_)
                return;
            windows_[created.window] = bench::WatchWindow(connection_, created.window);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto& mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (!window_ && mapped.event == mapped.window && windows_.contains(mapped.window)
                && bench::OwnedBy(connection_, pidAtom_, mapped.window, pid_))
                window_ = mapped.window;
        } else if (type == damageEvent_) {
            const auto& notified = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
            // Emptied at once, so that the next paint is told again.
            xcb_damage_subtract(connection_, notified.damage, XCB_NONE, XCB_NONE);
            xcb_flush(connection_);
            if (window_ && notified.drawable == window_)
                damaged_ = true;
        } else if (type == fixesEvent_) {
            const auto& notified
                = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
            if (notified.selection == clipboardAtom_
                && notified.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER)
                owned_ = true;
        } else if (type == XCB_SELECTION_NOTIFY) {
            const auto& notified = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            if (notified.requestor == requestor_)
                converted_ = true;
        }
    }

    // Handles events until `done` holds, at most `ms`; false if it never did.
    bool Pump(int ms, const std::function<bool()>& done, const TProgram& program)
    {
        const auto start = Clock::now();
        while (!done()) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                Handle(*event);
                std::free(event);
            }
            if (xcb_connection_has_error(connection_))
                Fail("lost the X display");
            if (done())
                break;
            const int left = ms - static_cast<int>(MsSince(start));
            if (left <= 0)
                return false;
            pollfd watch { xcb_get_file_descriptor(connection_), POLLIN, 0 };
            poll(&watch, 1, left);
            int status = 0;
            if (pid_ && waitpid(pid_, &status, WNOHANG) == pid_)
                Fail(program.Name + " (" + program.Path + ") ended, "
                    + (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                         : "signal " + std::to_string(WTERMSIG(status))));
        }
        return true;
    }

    void Await(const std::function<bool()>& done, const char* what, const TProgram& program)
    {
        if (!Pump(TimeoutMs, done, program))
            Fail(program.Name + " (" + program.Path + "): no " + what + " within "
                + std::to_string(TimeoutMs / 1000) + " s");
    }

    // Until the window has not been painted for `ms`.
    void Quiet(int ms, const TProgram& program)
    {
        const auto painted = [this] { return damaged_; };
        do
            damaged_ = false;
        while (Pump(ms, painted, program));
    }

    // Every request handled and every event read, so that what comes next is
    // caused by what is sent next.
    void Calm()
    {
        RoundTrip();
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            Handle(*event);
            std::free(event);
        }
    }

    void RoundTrip()
    {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t requestor_ = 0;
    xcb_atom_t pidAtom_ = 0;
    xcb_atom_t clipboardAtom_ = 0;
    xcb_atom_t utf8Atom_ = 0;
    xcb_atom_t propertyAtom_ = 0;
    std::uint8_t damageEvent_ = 0;
    std::uint8_t fixesEvent_ = 0;
    std::map<xcb_keysym_t, xcb_keycode_t> keycodes_;
    std::map<xcb_window_t, xcb_damage_damage_t> windows_;
    pid_t pid_ = 0;
    xcb_window_t window_ = 0;
    bool damaged_ = false;
    bool owned_ = false;
    bool converted_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    int repeat = 5;
    const bench::TProbeOptions options = bench::ParseProbeOptions(argc, argv, 5,
        "response_probe [--runs N] [--repeat K] [--no-header] [--label TEXT] NAME=PROGRAM ...",
        [&](const std::string& argument, int& i) {
            if (argument != "--repeat" || i >= argc)
                return false;
            repeat = std::max(1, std::atoi(argv[i++]));
            return true;
        });
    const int runs = options.Runs;
    const bool header = options.Header;
    const std::string label = options.Label.empty() ? "x11" : options.Label;
    std::vector<TProgram> programs;
    programs.reserve(options.Programs.size());
    for (const auto& [name, path] : options.Programs)
        programs.push_back({ name, path, {}, {}, {}, {} });
    std::signal(SIGPIPE, SIG_IGN);

    TX11Driver driver;
    for (int run = 0; run < runs; ++run)
        for (std::size_t turn = 0; turn < programs.size(); ++turn)
            driver.Run(programs[(turn + static_cast<std::size_t>(run)) % programs.size()], repeat);

    bool wrong = false;
    for (const TProgram& program : programs) {
        if (!program.WrongText.empty()) {
            std::fprintf(stderr, "response_probe: %s put %s on the clipboard, not \"%s\"\n",
                program.Name.c_str(), program.WrongText.c_str(), ExpectedText.c_str());
            wrong = true;
        }
    }
    const bench::TProbeTable table(bench::TProbeTable::NamesOf(programs), label, 3);
    if (header)
        table.PrintHeader();
    table.PrintRow(
        "key to pixels (ms)", programs, [](const TProgram& p) { return Median(p.KeyMs); });
    table.PrintRow("Ctrl+R to clipboard owner (ms)", programs,
        [](const TProgram& p) { return Median(p.OwnerMs); });
    table.PrintRow("Ctrl+R to text read back (ms)", programs,
        [](const TProgram& p) { return Median(p.ReadBackMs); });
    std::fflush(stdout);
    return wrong ? 1 : 0;
}
