#include "session_bus.h"

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// How a step ended: with an answer (or a failure the peer gave at once), or
// with the wait used up.
enum class TStep { Answered, Failed, Silent };

// An address's value with its %xx escapes undone.
std::string Unescaped(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const std::string hex(value.substr(i + 1, 2));
            char* end = nullptr;
            const long code = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                text.push_back(static_cast<char>(code));
                i += 2;
                continue;
            }
        }
        text.push_back(value[i]);
    }
    return text;
}

// One address of a list: its transport and its key=value pairs.
struct TAddress {
    std::string Transport;
    std::vector<std::pair<std::string, std::string>> Keys;

    std::optional<std::string> Key(std::string_view name) const
    {
        for (const auto& [key, value] : Keys)
            if (key == name)
                return value;
        return std::nullopt;
    }
};

std::vector<TAddress> ParseAddresses(std::string_view list)
{
    std::vector<TAddress> addresses;
    while (!list.empty()) {
        const auto semicolon = list.find(';');
        const std::string_view entry = list.substr(0, semicolon);
        list
            = semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
        const auto colon = entry.find(':');
        if (colon == std::string_view::npos)
            continue;
        TAddress address { std::string(entry.substr(0, colon)), {} };
        std::string_view keys = entry.substr(colon + 1);
        while (!keys.empty()) {
            const auto comma = keys.find(',');
            const std::string_view pair = keys.substr(0, comma);
            keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
            const auto equals = pair.find('=');
            if (equals != std::string_view::npos)
                address.Keys.emplace_back(
                    std::string(pair.substr(0, equals)), Unescaped(pair.substr(equals + 1)));
        }
        addresses.push_back(std::move(address));
    }
    return addresses;
}

// A socket to one peer, every wait on it bounded by one deadline.
class TLink {
public:
    explicit TLink(TClock::time_point deadline)
        : deadline_(deadline)
    {
    }
    ~TLink()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    TLink(const TLink&) = delete;
    TLink& operator=(const TLink&) = delete;

    // Connects to the first address of the list that takes a connection, as
    // the bus library does. NotAsked when an address of another kind comes
    // first.
    std::optional<TStep> Connect(std::string_view list)
    {
        const std::vector<TAddress> addresses = ParseAddresses(list);
        for (const TAddress& address : addresses) {
            std::optional<TStep> step;
            if (address.Transport == "unix")
                step = ConnectUnix(address);
            else if (address.Transport == "tcp")
                step = ConnectTcp(address);
            else
                return std::nullopt;
            if (step != TStep::Failed)
                return step;
        }
        return TStep::Failed;
    }

    TStep Send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return TStep::Failed;
            if (const TStep waited = Wait(POLLOUT); waited != TStep::Answered)
                return waited;
        }
        return TStep::Answered;
    }

    // Reads exactly `count` more bytes into `into`.
    TStep Read(std::string& into, std::size_t count)
    {
        const std::size_t goal = into.size() + count;
        char chunk[4096];
        while (into.size() < goal) {
            const std::size_t want = std::min(sizeof chunk, goal - into.size());
            const ssize_t got = recv(fd_, chunk, want, 0);
            if (got > 0) {
                into.append(chunk, static_cast<std::size_t>(got));
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return TStep::Failed;
            if (const TStep waited = Wait(POLLIN); waited != TStep::Answered)
                return waited;
        }
        return TStep::Answered;
    }

    // Reads one line of the authentication, up to its CR LF.
    TStep ReadLine(std::string& line)
    {
        line.clear();
        while (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
            if (line.size() > 16384)
                return TStep::Failed;
            if (const TStep step = Read(line, 1); step != TStep::Answered)
                return step;
        }
        line.resize(line.size() - 2);
        return TStep::Answered;
    }

private:
    TStep Wait(short events)
    {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - TClock::now());
        if (left.count() <= 0)
            return TStep::Silent;
        pollfd watched { fd_, events, 0 };
        const int ready = poll(&watched, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR)
            return TStep::Failed;
        return ready == 0 && TClock::now() >= deadline_ ? TStep::Silent : TStep::Answered;
    }

    TStep Open(int family, const sockaddr* address, socklen_t length)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0)
            return TStep::Failed;
        if (connect(fd_, address, length) == 0)
            return TStep::Answered;
        if (errno != EINPROGRESS && errno != EAGAIN)
            return TStep::Failed;
        // A listener whose backlog is full, or a host that drops the request.
        if (const TStep waited = Wait(POLLOUT); waited != TStep::Answered)
            return waited;
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
        return error == 0 ? TStep::Answered : TStep::Failed;
    }

    TStep ConnectUnix(const TAddress& address)
    {
        sockaddr_un where {};
        where.sun_family = AF_UNIX;
        std::string path;
        socklen_t length = sizeof where;
        if (const auto file = address.Key("path")) {
            path = *file;
        } else if (const auto abstract = address.Key("abstract")) {
            path = std::string(1, '\0') + *abstract;
        } else if (address.Key("runtime") == "yes") {
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            if (!runtime || !*runtime)
                return TStep::Failed;
            path = std::string(runtime) + "/bus";
        } else {
            return TStep::Failed;
        }
        if (path.size() >= sizeof where.sun_path)
            return TStep::Failed;
        std::memcpy(where.sun_path, path.data(), path.size());
        if (path.front() == '\0')
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
        return Open(AF_UNIX, reinterpret_cast<const sockaddr*>(&where), length);
    }

    TStep ConnectTcp(const TAddress& address)
    {
        const std::string host = address.Key("host").value_or("localhost");
        const std::string port = address.Key("port").value_or("0");
        addrinfo hints {};
        hints.ai_socktype = SOCK_STREAM;
        const std::string family = address.Key("family").value_or("");
        hints.ai_family = family == "ipv4" ? AF_INET : family == "ipv6" ? AF_INET6 : AF_UNSPEC;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
            return TStep::Failed;
        TStep step = TStep::Failed;
        for (const addrinfo* at = found; at && step == TStep::Failed; at = at->ai_next)
            step = Open(at->ai_family, at->ai_addr, at->ai_addrlen);
        freeaddrinfo(found);
        return step;
    }

    int fd_ = -1;
    TClock::time_point deadline_;
};

// The few messages of the bus protocol the steps need, little-endian.
class TMessage {
public:
    void Align(std::size_t to)
    {
        while (bytes_.size() % to)
            bytes_.push_back('\0');
    }
    void Byte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void Word(std::uint32_t value)
    {
        Align(4);
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void Text(std::string_view text)
    {
        Word(static_cast<std::uint32_t>(text.size()));
        bytes_.append(text);
        Byte(0);
    }
    void Signature(std::string_view text)
    {
        Byte(static_cast<std::uint8_t>(text.size()));
        bytes_.append(text);
        Byte(0);
    }
    std::string& Bytes() { return bytes_; }

private:
    std::string bytes_;
};

// A method call: a header with its destination, path, interface, member and
// the body's signature, then the body of strings.
std::string MethodCall(std::uint32_t serial, std::string_view destination, std::string_view path,
    std::string_view interface, std::string_view member, const std::vector<std::string>& arguments)
{
    TMessage body;
    for (const std::string& argument : arguments)
        body.Text(argument);

    TMessage header;
    header.Byte('l');
    header.Byte(1); // a method call
    header.Byte(0);
    header.Byte(1); // the protocol's version
    header.Word(static_cast<std::uint32_t>(body.Bytes().size()));
    header.Word(serial);
    header.Word(0); // the fields' length, filled in below
    const std::size_t fieldsStart = header.Bytes().size();
    const auto field = [&](std::uint8_t code, std::string_view type, std::string_view value) {
        header.Align(8);
        header.Byte(code);
        header.Signature(type);
        if (type == "g")
            header.Signature(value);
        else
            header.Text(value);
    };
    field(1, "o", path);
    field(2, "s", interface);
    field(3, "s", member);
    field(6, "s", destination);
    if (!arguments.empty())
        field(8, "g", std::string(arguments.size(), 's'));
    const auto fieldsLength = static_cast<std::uint32_t>(header.Bytes().size() - fieldsStart);
    for (std::size_t i = 0; i < 4; ++i)
        header.Bytes()[12 + i] = static_cast<char>(fieldsLength >> (8 * i));
    header.Align(8);
    return header.Bytes() + body.Bytes();
}

// A message as it came, read in the byte order it names.
class TReply {
public:
    explicit TReply(std::string bytes)
        : bytes_(std::move(bytes))
        , big_(!bytes_.empty() && bytes_[0] == 'B')
    {
    }

    std::uint8_t Type() const { return static_cast<std::uint8_t>(bytes_[1]); }
    std::uint32_t WordAt(std::size_t at) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<std::uint8_t>(bytes_[at + static_cast<std::size_t>(i)]);
            value |= std::uint32_t(byte) << (8 * (big_ ? 3 - i : i));
        }
        return value;
    }

    // The serial of the call this answers, if it answers one.
    std::optional<std::uint32_t> ReplySerial() const
    {
        const std::size_t end = 16 + WordAt(12);
        std::size_t at = 16;
        while (at < end) {
            at = (at + 7) / 8 * 8;
            if (at + 3 > end)
                return std::nullopt;
            const auto code = static_cast<std::uint8_t>(bytes_[at]);
            const auto typeLength = static_cast<std::uint8_t>(bytes_[at + 1]);
            if (typeLength != 1 || at + 4 > end)
                return std::nullopt;
            const char type = bytes_[at + 2];
            at += 4;
            if (type == 'u') {
                at = (at + 3) / 4 * 4;
                if (at + 4 > end)
                    return std::nullopt;
                if (code == 5)
                    return WordAt(at);
                at += 4;
            } else if (type == 's' || type == 'o') {
                at = (at + 3) / 4 * 4;
                if (at + 4 > end)
                    return std::nullopt;
                at += 4 + WordAt(at) + 1;
            } else if (type == 'g') {
                at += static_cast<std::uint8_t>(bytes_[at]) + 2u;
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // The body's first value as a boolean or a string: plain, or in a variant.
    std::optional<bool> Boolean() const
    {
        std::size_t at = BodyStart();
        if (at < bytes_.size() && bytes_[at] == 1 && at + 3 <= bytes_.size()
            && bytes_[at + 1] == 'b') {
            at += 3;
        }
        at = (at + 3) / 4 * 4;
        if (at + 4 > bytes_.size())
            return std::nullopt;
        return WordAt(at) != 0;
    }
    std::optional<std::string> String() const
    {
        const std::size_t at = BodyStart();
        if (at + 4 > bytes_.size())
            return std::nullopt;
        const std::size_t length = WordAt(at);
        if (at + 4 + length > bytes_.size())
            return std::nullopt;
        return bytes_.substr(at + 4, length);
    }

private:
    std::size_t BodyStart() const { return (std::size_t { 16 } + WordAt(12) + 7) / 8 * 8; }

    std::string bytes_;
    bool big_;
};

// What a peer may send in reply; more would not be a bus's reply to these calls.
constexpr std::uint32_t LargestMessage = 1 << 20;

// One connection to a bus: authenticated, greeted, then asked.
class TBus {
public:
    explicit TBus(TClock::time_point deadline)
        : link_(deadline)
    {
    }

    // Connects, authenticates as this user and says hello, as the bus library
    // does on every connection. NotAsked as for TLink::Connect.
    std::optional<TStep> Open(std::string_view address)
    {
        const std::optional<TStep> connected = link_.Connect(address);
        if (connected != TStep::Answered)
            return connected;
        std::string uid = std::to_string(getuid()), hex;
        for (const char c : uid) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
            hex += pair;
        }
        if (const TStep sent = link_.Send(std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n");
            sent != TStep::Answered)
            return sent;
        std::string line;
        if (const TStep read = link_.ReadLine(line); read != TStep::Answered)
            return read;
        if (line.rfind("OK ", 0) != 0)
            return TStep::Failed; // refused at once: so it is for Qt too
        if (const TStep sent = link_.Send("BEGIN\r\n"); sent != TStep::Answered)
            return sent;
        std::optional<TReply> hello;
        return Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "Hello", {}, hello);
    }

    // Calls a method and waits for its answer; `reply` is empty when the
    // answer is an error.
    TStep Call(std::string_view destination, std::string_view path, std::string_view interface,
        std::string_view member, const std::vector<std::string>& arguments,
        std::optional<TReply>& reply)
    {
        reply.reset();
        const std::uint32_t serial = ++serial_;
        if (const TStep sent
            = link_.Send(MethodCall(serial, destination, path, interface, member, arguments));
            sent != TStep::Answered)
            return sent;
        for (;;) {
            std::string bytes;
            if (const TStep read = link_.Read(bytes, 16); read != TStep::Answered)
                return read;
            if (bytes[0] != 'l' && bytes[0] != 'B')
                return TStep::Failed;
            const TReply fixed(bytes);
            const std::uint32_t fields = fixed.WordAt(12), body = fixed.WordAt(4);
            if (fields > LargestMessage || body > LargestMessage)
                return TStep::Failed;
            const std::size_t rest = (16 + fields + 7) / 8 * 8 - 16 + body;
            if (const TStep read = link_.Read(bytes, rest); read != TStep::Answered)
                return read;
            TReply message(std::move(bytes));
            // Signals, such as the bus's NameAcquired, may come in between.
            if ((message.Type() != 2 && message.Type() != 3) || message.ReplySerial() != serial)
                continue;
            if (message.Type() == 2)
                reply.emplace(std::move(message));
            return TStep::Answered;
        }
    }

private:
    TLink link_;
    std::uint32_t serial_ = 0;
};

// A bus that either answers or does not; NotAsked leaves it to Qt.
std::optional<TStep> OpenOnly(std::string_view address, TClock::time_point deadline)
{
    TBus bus(deadline);
    return bus.Open(address);
}

TBusProbe Judge(std::optional<TStep> step, TBusProbe silent)
{
    if (!step)
        return TBusProbe::NotAsked;
    return *step == TStep::Silent ? silent : TBusProbe::Answered;
}

} // namespace

TBusProbe ProbeBuses(const TBusAddresses& addresses, std::chrono::milliseconds wait)
{
    const auto deadline = TClock::now() + wait;
    // Qt connects to this one alone when it is given.
    if (!addresses.Accessibility.empty())
        return Judge(
            OpenOnly(addresses.Accessibility, deadline), TBusProbe::AccessibilityBusSilent);
    if (addresses.Session.empty())
        return TBusProbe::NotAsked; // the bus library may launch a bus: left to it

    TBus session(deadline);
    const std::optional<TStep> opened = session.Open(addresses.Session);
    if (opened != TStep::Answered)
        return Judge(opened, TBusProbe::SessionBusSilent);

    constexpr std::string_view launcher = "org.a11y.Bus", path = "/org/a11y/bus";
    std::optional<TReply> reply;
    if (const TStep step = session.Call("org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", { std::string(launcher) }, reply);
        step != TStep::Answered)
        return Judge(step, TBusProbe::SessionBusSilent);
    if (!reply || !reply->Boolean().value_or(false))
        return TBusProbe::Answered; // Qt waits for the launcher to come, without blocking

    bool enabled = addresses.AlwaysOn;
    for (const char* property : { "ScreenReaderEnabled", "IsEnabled" }) {
        if (const TStep step = session.Call(launcher, path, "org.freedesktop.DBus.Properties",
                "Get", { "org.a11y.Status", property }, reply);
            step != TStep::Answered)
            return Judge(step, TBusProbe::AccessibilityBusSilent);
        enabled = enabled || (reply && reply->Boolean().value_or(false));
    }
    if (!enabled)
        return TBusProbe::Answered; // Qt asks for the accessibility bus only once it is on

    if (const TStep step = session.Call(launcher, path, launcher, "GetAddress", {}, reply);
        step != TStep::Answered)
        return Judge(step, TBusProbe::AccessibilityBusSilent);
    const std::optional<std::string> address = reply ? reply->String() : std::nullopt;
    if (!address || address->empty())
        return TBusProbe::Answered;
    return Judge(OpenOnly(*address, deadline), TBusProbe::AccessibilityBusSilent);
}

namespace {

// An address of a kind no bus library knows fails at once, without a word.
// Given as the accessibility bus's, Qt's bridge connects to it alone, fails,
// and stays off; given as the session bus's, nothing else of Qt waits on the
// silent one either.
void KeepQtOffTheBuses(std::string_view programName, bool sessionToo)
{
    if (sessionToo)
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("disabled:"));
    qputenv("AT_SPI_BUS_ADDRESS", QByteArray("disabled:"));
    std::fprintf(stderr, "%.*s: the %s bus does not answer; starting without accessibility\n",
        static_cast<int>(programName.size()), programName.data(),
        sessionToo ? "session" : "accessibility");
}

} // namespace

void KeepAwayFromSilentBuses(std::string_view programName, std::chrono::milliseconds wait)
{
    TBusAddresses addresses;
    addresses.Session = qgetenv("DBUS_SESSION_BUS_ADDRESS").toStdString();
    addresses.Accessibility = qgetenv("AT_SPI_BUS_ADDRESS").toStdString();
    addresses.AlwaysOn = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    const TBusProbe probe = ProbeBuses(addresses, wait);
    if (probe == TBusProbe::SessionBusSilent || probe == TBusProbe::AccessibilityBusSilent)
        KeepQtOffTheBuses(programName, probe == TBusProbe::SessionBusSilent);
}

void KeepAwayFromSilentDisplayBus(
    std::string_view programName, std::string_view address, std::chrono::milliseconds wait)
{
    // Qt reads the display's address only when it has no address of its own.
    if (address.empty() || !qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return;
    if (OpenOnly(address, TClock::now() + wait) == TStep::Silent)
        KeepQtOffTheBuses(programName, false);
}
