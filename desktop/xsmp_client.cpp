// SPDX-License-Identifier: MIT
#include "desktop/xsmp_client.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <poll.h>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

std::function<void(std::string_view)> report;

// libSM and libICE, loaded in the client's process alone. Linked into the
// program, they would be loaded and searched for every symbol the program and
// Qt bind, at every start, session manager or not.
struct TSessionLibraries {
    decltype(&::IceSetErrorHandler) IceSetErrorHandler = nullptr;
    decltype(&::IceSetIOErrorHandler) IceSetIOErrorHandler = nullptr;
    decltype(&::IceConnectionNumber) IceConnectionNumber = nullptr;
    decltype(&::IceProcessMessages) IceProcessMessages = nullptr;
    decltype(&::SmcSetErrorHandler) SmcSetErrorHandler = nullptr;
    decltype(&::SmcOpenConnection) SmcOpenConnection = nullptr;
    decltype(&::SmcGetIceConnection) SmcGetIceConnection = nullptr;
    decltype(&::SmcSetProperties) SmcSetProperties = nullptr;
    decltype(&::SmcSaveYourselfDone) SmcSaveYourselfDone = nullptr;
    decltype(&::SmcCloseConnection) SmcCloseConnection = nullptr;
};

TSessionLibraries library;

template <typename F> bool Bind(void* from, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(from, name));
    return function != nullptr;
}

// Loads both libraries; what went wrong, or nothing.
std::string LoadSessionLibraries()
{
    void* ice = dlopen("libICE.so.6", RTLD_NOW | RTLD_LOCAL);
    void* sm = ice ? dlopen("libSM.so.6", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!sm) {
        const char* why = dlerror();
        return why ? why : "libSM or libICE cannot be loaded";
    }
    auto& l = library;
    if (!(Bind(ice, "IceSetErrorHandler", l.IceSetErrorHandler)
            && Bind(ice, "IceSetIOErrorHandler", l.IceSetIOErrorHandler)
            && Bind(ice, "IceConnectionNumber", l.IceConnectionNumber)
            && Bind(ice, "IceProcessMessages", l.IceProcessMessages)
            && Bind(sm, "SmcSetErrorHandler", l.SmcSetErrorHandler)
            && Bind(sm, "SmcOpenConnection", l.SmcOpenConnection)
            && Bind(sm, "SmcGetIceConnection", l.SmcGetIceConnection)
            && Bind(sm, "SmcSetProperties", l.SmcSetProperties)
            && Bind(sm, "SmcSaveYourselfDone", l.SmcSaveYourselfDone)
            && Bind(sm, "SmcCloseConnection", l.SmcCloseConnection)))
        return "libSM or libICE lacks a function the client calls";
    return {};
}

// The library's own handlers print to the program's stderr, and its IO error
// handler ends the process; here a broken connection is reported where the
// messages are read.
void IgnoreIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) { }
void IgnoreIceIoError(IceConn) { }
void IgnoreSmcError(SmcConn, Bool, int, unsigned long, int, int, SmPointer) { }

struct TClient {
    std::string programPath;
    bool propertiesSet = false;
    bool ended = false; // the session has ended
};

// What a manager needs to know of a client to list it and start it again.
void SetProperties(SmcConn connection, const TClient& client)
{
    std::string user = std::to_string(getuid());
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        user = entry->pw_name;
    char restartIfRunning = SmRestartIfRunning;
    std::string program = client.programPath;

    auto text = [](std::string& value) {
        return SmPropValue { static_cast<int>(value.size()), value.data() };
    };
    std::array<SmPropValue, 1> programValue { text(program) };
    std::array<SmPropValue, 1> userValue { text(user) };
    std::array<SmPropValue, 1> styleValue { SmPropValue { 1, &restartIfRunning } };
    char card8[] = SmCARD8;
    char array[] = SmLISTofARRAY8;
    char array8[] = SmARRAY8;
    char programName[] = SmProgram;
    char userName[] = SmUserID;
    char restart[] = SmRestartCommand;
    char clone[] = SmCloneCommand;
    char style[] = SmRestartStyleHint;
    std::array<SmProp, 5> properties { {
        { programName, array8, 1, programValue.data() },
        { userName, array8, 1, userValue.data() },
        { restart, array, 1, programValue.data() },
        { clone, array, 1, programValue.data() },
        { style, card8, 1, styleValue.data() },
    } };
    std::array<SmProp*, 5> list {};
    for (std::size_t i = 0; i < properties.size(); ++i)
        list[i] = &properties[i];
    library.SmcSetProperties(connection, static_cast<int>(list.size()), list.data());
}

// The program keeps nothing to save: every save succeeds at once, with or
// without a shutdown. A shutdown then ends with Die, or is cancelled and the
// program goes on.
void SaveYourself(SmcConn connection, SmPointer data, int, Bool, int, Bool)
{
    auto& client = *static_cast<TClient*>(data);
    if (!client.propertiesSet) {
        SetProperties(connection, client);
        client.propertiesSet = true;
    }
    library.SmcSaveYourselfDone(connection, True);
}

void Die(SmcConn, SmPointer data)
{
    report("D");
    static_cast<TClient*>(data)->ended = true;
}

void Nothing(SmcConn, SmPointer) { }

// One line, without the line breaks libSM's messages may hold.
std::string OneLine(const char* text)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.empty() ? std::string("no reason given") : line;
}

} // namespace

void RunXsmpClient(const std::string& networkIds, const std::string& programPath,
    const std::function<void(std::string_view)>& reportLine, int parentFd)
{
    report = reportLine;
    if (const std::string trouble = LoadSessionLibraries(); !trouble.empty()) {
        report("F" + trouble);
        return;
    }
    library.IceSetErrorHandler(IgnoreIceError);
    library.IceSetIOErrorHandler(IgnoreIceIoError);
    library.SmcSetErrorHandler(IgnoreSmcError);

    TClient client { programPath };
    SmcCallbacks callbacks {};
    callbacks.save_yourself.callback = SaveYourself;
    callbacks.save_yourself.client_data = &client;
    callbacks.die.callback = Die;
    callbacks.die.client_data = &client;
    callbacks.save_complete.callback = Nothing;
    callbacks.shutdown_cancelled.callback = Nothing;
    std::vector<char> ids(networkIds.begin(), networkIds.end());
    ids.push_back('\0');
    char* clientId = nullptr;
    std::array<char, 256> error {};
    const SmcConn connection
        = library.SmcOpenConnection(ids.data(), nullptr, SmProtoMajor, SmProtoMinor,
            SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask
                | SmcShutdownCancelledProcMask,
            &callbacks, nullptr, &clientId, static_cast<int>(error.size()), error.data());
    if (!connection) {
        report("F" + OneLine(error.data()));
        return;
    }
    std::free(clientId);
    report("R");

    const IceConn ice = library.SmcGetIceConnection(connection);
    while (!client.ended) {
        std::array<pollfd, 2> fds { { { library.IceConnectionNumber(ice), POLLIN, 0 },
            { parentFd, POLLIN, 0 } } };
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            report("L");
            return;
        }
        // The program has ended: leave the session in an orderly way.
        if (fds[1].revents)
            break;
        if (fds[0].revents
            && library.IceProcessMessages(ice, nullptr, nullptr) != IceProcessMessagesSuccess) {
            report("L");
            return;
        }
    }
    library.SmcCloseConnection(connection, 0, nullptr);
}
