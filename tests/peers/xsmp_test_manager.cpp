// SPDX-License-Identifier: MIT
// A small X session manager for the desktop tests: it speaks XSMP through
// libSM as a desktop's manager does, and logs its clients off when told.
//
// It prints "listening <network ids>" (the value for SESSION_MANAGER) and then
// one line for each thing that happens: "registered", "save-yourself",
// "saved", "die", "closed", and "dropped" for a connection that went before
// it registered. On the line "logoff" from stdin it asks every
// client to save itself for a shutdown (interaction allowed) and sends Die to
// each client that is done; on "cancel" it asks the same and then cancels the
// shutdown ("cancelled"). It ends at the end of stdin. With --never-register
// it takes every client's registration and never answers it ("ignored").

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TClient {
    IceConn Ice = nullptr;
    SmsConn Sms = nullptr;
    bool Registered = false;
    bool ShuttingDown = false;
    bool Cancelling = false;
};

std::vector<TClient> clients;
bool neverRegister = false;

void Say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

TClient* ClientOf(SmsConn sms)
{
    for (TClient& client : clients)
        if (client.Sms == sms)
            return &client;
    return nullptr;
}

Bool AcceptAnyHost(char*) { return True; }

// A client that goes away is forgotten where its messages are read; the
// library's own handler would end the manager.
void IgnoreIoError(IceConn) { }

Status RegisterClient(SmsConn sms, SmPointer, char* previousId)
{
    if (neverRegister) {
        if (previousId)
            std::free(previousId);
        Say("ignored");
        return 1;
    }
    char* id = SmsGenerateClientID(sms);
    if (!id)
        return 0;
    SmsRegisterClientReply(sms, id);
    std::free(id);
    if (previousId)
        std::free(previousId);
    if (TClient* client = ClientOf(sms))
        client->Registered = true;
    Say("registered");
    // A new client is asked to save itself once, to learn how to restart it.
    SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

void InteractRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }
void InteractDone(SmsConn, SmPointer, Bool) { }
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) { }
void SaveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

void SaveYourselfDone(SmsConn sms, SmPointer, Bool success)
{
    TClient* client = ClientOf(sms);
    if (!client)
        return;
    if (!client->ShuttingDown) {
        SmsSaveComplete(sms);
        return;
    }
    Say(success ? "saved" : "saved-failed");
    client->ShuttingDown = false;
    if (client->Cancelling) {
        client->Cancelling = false;
        SmsShutdownCancelled(sms);
        Say("cancelled");
        return;
    }
    SmsDie(sms);
    Say("die");
}

void Forget(IceConn ice)
{
    bool registered = false;
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if (it->Ice == ice) {
            registered = it->Registered;
            if (it->Sms)
                SmsCleanUp(it->Sms);
            clients.erase(it);
            break;
        }
    }
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    // A connection that goes before it registers is only someone looking.
    Say(registered ? "closed" : "dropped");
}

void CloseConnection(SmsConn sms, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    if (TClient* client = ClientOf(sms)) {
        client->Sms = nullptr;
        SmsCleanUp(sms);
    }
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(static_cast<void*>(properties));
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(static_cast<void*>(names));
}

void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

Status NewClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    const IceConn ice = SmsGetIceConnection(sms);
    for (TClient& client : clients)
        if (client.Ice == ice)
            client.Sms = sms;
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
        | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
        | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask
        | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

void LogOff(bool cancel)
{
    for (TClient& client : clients) {
        if (client.Sms && client.Registered) {
            client.ShuttingDown = true;
            client.Cancelling = cancel;
            SmsSaveYourself(client.Sms, SmSaveBoth, True, SmInteractStyleAny, False);
            Say("save-yourself");
        }
    }
}

// SIGTERM ends the manager as the end of stdin does, its sockets removed.
volatile std::sig_atomic_t terminated = 0;
void Terminate(int) { terminated = 1; }

} // namespace

int main(int argc, char** argv)
{
    neverRegister = argc > 1 && std::strcmp(argv[1], "--never-register") == 0;
    char error[256] = "";
    // A client may be gone by the time the manager answers it.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction ending = {};
    ending.sa_handler = Terminate; // no SA_RESTART: the wait below returns
    sigemptyset(&ending.sa_mask);
    sigaction(SIGTERM, &ending, nullptr);
    IceSetIOErrorHandler(IgnoreIoError);
    if (!SmsInitialize(
            "triangle-tests", "1.0", NewClient, nullptr, AcceptAnyHost, sizeof error, error)) {
        std::fprintf(stderr, "xsmp_test_manager: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    // libICE warns on stderr when /tmp/.ICE-unix is not root's, as in a fresh
    // /tmp of an ordinary user; the tests read the manager's first line.
    const int savedStderr = dup(STDERR_FILENO);
    if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
    const bool listening = IceListenForConnections(&count, &listeners, sizeof error, error);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    if (!listening) {
        std::fprintf(stderr, "xsmp_test_manager: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], AcceptAnyHost);
    char* ids = IceComposeNetworkIdList(count, listeners);
    std::printf("listening %s\n", ids);
    std::fflush(stdout);
    // The socket files among the addresses, "unix/<host>:<path>".
    std::vector<std::string> files;
    const std::string list = ids;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string id = list.substr(start, end - start);
        if (const auto colon = id.find(":/");
            (id.starts_with("local/") || id.starts_with("unix/")) && colon != std::string::npos)
            files.push_back(id.substr(colon + 1));
        start = end + 1;
    }
    std::free(ids);

    std::string input;
    while (!terminated) {
        std::vector<pollfd> fds;
        fds.push_back({ STDIN_FILENO, POLLIN, 0 });
        for (int i = 0; i < count; ++i)
            fds.push_back({ IceGetListenConnectionNumber(listeners[i]), POLLIN, 0 });
        for (const TClient& client : clients)
            fds.push_back({ IceConnectionNumber(client.Ice), POLLIN, 0 });
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;

        if (fds[0].revents) {
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                break;
            input.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                if (input.substr(0, end) == "logoff")
                    LogOff(false);
                else if (input.substr(0, end) == "cancel")
                    LogOff(true);
                input.erase(0, end + 1);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[1 + static_cast<std::size_t>(i)].revents)
                continue;
            IceAcceptStatus status;
            if (IceConn ice = IceAcceptConnection(listeners[i], &status); ice)
                clients.push_back({ ice });
        }
        std::vector<IceConn> ready;
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (fds[1 + static_cast<std::size_t>(count) + i].revents)
                ready.push_back(clients[i].Ice);
        for (IceConn ice : ready) {
            const IceProcessMessagesStatus status = IceProcessMessages(ice, nullptr, nullptr);
            if (status != IceProcessMessagesSuccess)
                Forget(ice);
        }
    }
    IceFreeListenObjs(count, listeners);
    for (const std::string& file : files)
        unlink(file.c_str());
    return 0;
}
