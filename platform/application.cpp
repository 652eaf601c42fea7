// SPDX-License-Identifier: MIT
#include "platform/application.h"

#include "desktop/desktop_connection.h"
#include "desktop/main_icon.h"
#include "desktop/process_deadline.h"
#include "desktop/program_line.h"
#include "desktop/x11_desktop.h"
#include "platform/event.h"
#include "platform/form.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

TApplication* Application = nullptr;

namespace {

bool NoDisplayAtAll()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false; // the user chose a platform; Qt tells if it fails
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void PrepareQtEnvironment()
{
    // The window scales itself by the screen's density: one device pixel per
    // unit of drawing, fonts and controls from the logical DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

// SIGTERM and SIGHUP reach the loop through a pipe: a signal handler may do
// little more than write a byte, and can reach nothing else of the program.
// The pipe is made once and stays open until the process ends, so a handler
// on any thread never writes to a descriptor that was closed or reused.
struct TSignalPipe {
    int ends[2] = { -1, -1 };
    // Outside the loop there is no window to close in an orderly way: the
    // start may be waiting inside a library, the end inside Qt's hand-over of
    // the clipboard. A signal then ends the program at once, with 0.
    volatile std::sig_atomic_t loopRunning = 0;
};
TSignalPipe signalPipe;

void OnTerminationSignal(int)
{
    if (!signalPipe.loopRunning)
        _exit(0);
    const char byte = 1;
    [[maybe_unused]] const auto written = write(signalPipe.ends[1], &byte, 1);
}

// Error boxes stand over the main window while there is one.
QWidget* BoxParent()
{
    return Application && Application->MainForm() ? Application->MainForm()->Window() : nullptr;
}

std::string LowerCase(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

struct TApplication::TState {
    explicit TState(std::string programTitle)
        : title(std::move(programTitle))
        , programName(LowerCase(title))
    {
    }

    // Qt ends a start-up without a usable display through qFatal, after a few
    // warnings. The user gets one line that says why, and exit code 1.
    static void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message);
    // Once running, the program ends on its own only when the X server or the
    // Wayland compositor goes away. Qt then warns, at times more than once,
    // and exits; by way of Xlib, Xlib adds lines of its own first. The user
    // gets one line that says why, and exit code 1.
    static void RunningMessages(
        QtMsgType type, const QMessageLogContext& context, const QString& message);
    // What the session client reported: a registration, the session's end, or
    // why the program goes on without session management.
    void TakeSessionEvent(TApplication& application, TSessionClient::TEvent event);

    // The title, from the program file's name; the program's name in lines on
    // stderr, in lower case.
    std::string title;
    std::string programName;
    TForm* mainForm = nullptr;
    bool startupFailed = false;

    // The program takes no options. Qt reads its own (-qwindowtitle, -stylesheet
    // and the like) from the command line it is given, so it is given the
    // program's name alone. QApplication keeps references to both, so they live
    // as long as it does.
    std::array<char, sizeof "triangle"> fallbackName { "triangle" };
    int qtArgc = 1;
    std::array<char*, 2> qtArgv {};
    std::unique_ptr<QApplication> qt;
    std::unique_ptr<QSocketNotifier> termination;
    // The place in the desktop's session, while the program has one.
    std::unique_ptr<TSessionClient> session;
    bool sessionEnded = false; // the manager's Die came
    std::unique_ptr<QSocketNotifier> sessionEvents;
    std::unique_ptr<QTimer> sessionWait;

    // Qt's messages: the handler that was there before, the first warning of
    // the start, and the desktop whose display's loss ends the program.
    QtMessageHandler earlierMessages = nullptr;
    std::string startupWarning;
    TDesktopConnection desktop;
};

void TApplication::TState::StartupMessages(
    QtMsgType type, const QMessageLogContext&, const QString& message)
{
    TState& state = *Application->state_;
    const std::string text = message.section(QLatin1Char('\n'), 0, 0).toStdString();
    if (type == QtFatalMsg) {
        SayLine(state.programName + ": cannot open its window: "
            + (state.startupWarning.empty() ? text : state.startupWarning));
        std::_Exit(1);
    }
    if (state.startupWarning.empty())
        state.startupWarning = text;
}

void TApplication::TState::RunningMessages(
    QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    TState& state = *Application->state_;
    state.desktop.LeaveIfLost(message, state.programName);
    // Qt's X11 clipboard at the end, when the clipboard manager did not take
    // the copied verdict within Qt's wait.
    if (message.contains(QLatin1String("clipboard manager"))) {
        SayLine(state.programName
            + ": the clipboard manager did not take the copied verdict in time; it is lost");
        return;
    }
    // Formatted as Qt's own handler formats it, but written without blocking:
    // a stderr that takes nothing loses Qt's lines, never the window.
    SayLine(qFormatLogMessage(type, context, message).toStdString());
}

TApplication::TApplication(int& argc, char** argv)
    : TComponent(nullptr)
    , state_(std::make_unique<TState>(TitleFromProgramPath(argc > 0 ? argv[0] : "triangle")))
{
    TState& state = *state_;
    // Qt's messages while the application object is made come here.
    Application = this;
    // The session may end at any moment of the start, too.
    CatchTerminationSignals();
    PrepareQtEnvironment();
    if (NoDisplayAtAll()) {
        SayLine(state.programName + ": no display to open its window on (DISPLAY is not set)");
        std::exit(1);
    }
    // Before Qt starts its threads; the registration goes on while the
    // window opens.
    state.session = TDesktopConnection::Prepare(state.programName, argc > 0 ? argv[0] : "triangle");
    state.earlierMessages = qInstallMessageHandler(&TState::StartupMessages);
    {
        const TDisplayWait connecting = TDesktopConnection::BoundConnection(state.programName);
        state.qtArgv[0] = argc > 0 && argv[0] ? argv[0] : state.fallbackName.data();
        state.qt = std::make_unique<QApplication>(state.qtArgc, state.qtArgv.data());
    }
    state.startupWarning.clear();
    state.desktop.Connected();
    qInstallMessageHandler(&TState::RunningMessages);

    // The title names the X11 window class; the desktop entry carries the same
    // name under the program's own domain, so Wayland matches window and entry.
    QCoreApplication::setApplicationName(QString::fromStdString(state.title));
    QGuiApplication::setDesktopFileName(
        QStringLiteral("org.triangleapp.") + QString::fromStdString(state.title));
    // Errors that escape a handler are shown in a box, titled with the title.
}

TApplication::~TApplication()
{
    // From here to the process's end a signal ends the program at once; the
    // handlers stay.
    signalPipe.loopRunning = 0;
    // The program's end (ExitWith): the teardown has a limit, with room for
    // Qt's own wait of up to 5 s on X11 while it hands a clipboard that the
    // program owns to the clipboard manager.
    if (exitCode_) {
        std::fflush(nullptr);
        const bool handsOver = state_->qt && QGuiApplication::platformName() == "xcb"
            && QGuiApplication::clipboard()->ownsClipboard();
        SetProcessDeadline(std::chrono::seconds(handsOver ? 7 : 2), {}, *exitCode_);
    }
    DestroyComponents(); // the forms go before the QApplication they live in
    state_->mainForm = nullptr;
    state_->termination.reset();
    state_->sessionEvents.reset();
    state_->sessionWait.reset();
    state_->session.reset();
    // On Wayland nothing is handed over at the end, and the window has gone
    // with the forms: the compositor drops what is left of the client when
    // its connection closes. Qt's teardown there can wait on its event thread
    // for good, so the program ends now.
    if (exitCode_ && state_->qt && QGuiApplication::platformName() == "wayland") {
        std::fflush(nullptr);
        _exit(*exitCode_);
    }
    state_->qt.reset();
    // Qt's messages go where they went before this application object.
    qInstallMessageHandler(state_->earlierMessages);
    if (Application == this)
        Application = nullptr;
    if (exitCode_)
        CallOffProcessDeadline();
}

int TApplication::ExitWith(int exitCode)
{
    exitCode_ = exitCode;
    return exitCode;
}

void TApplication::Initialize()
{
    if (const QIcon icon = MainIcon(); !icon.isNull())
        QApplication::setWindowIcon(icon);

    if (signalPipe.ends[0] < 0 || state_->termination)
        return;
    // A signal that an earlier application object left unread is not this one's.
    char byte;
    while (read(signalPipe.ends[0], &byte, 1) > 0) { }
    state_->termination
        = std::make_unique<QSocketNotifier>(signalPipe.ends[0], QSocketNotifier::Read);
    QObject::connect(state_->termination.get(), &QSocketNotifier::activated, [this] {
        char unread;
        while (read(signalPipe.ends[0], &unread, 1) > 0) { }
        EndSession();
    });
}

void TApplication::EndSession()
{
    if (state_->mainForm)
        state_->mainForm->Close();
    else
        QCoreApplication::quit();
}

void TApplication::JoinSession()
{
    TState& state = *state_;
    if (!state.session)
        return;
    // What came while the window was made counts.
    state.TakeSessionEvent(*this, state.session->NextEvent());
    if (state.session->ReportDescriptor() < 0 || state.sessionEnded)
        return;
    state.sessionEvents = std::make_unique<QSocketNotifier>(
        state.session->ReportDescriptor(), QSocketNotifier::Read);
    QObject::connect(state.sessionEvents.get(), &QSocketNotifier::activated,
        [this] { state_->TakeSessionEvent(*this, state_->session->NextEvent()); });
    state.sessionWait = std::make_unique<QTimer>();
    state.sessionWait->setSingleShot(true);
    QObject::connect(state.sessionWait.get(), &QTimer::timeout,
        [this] { state_->TakeSessionEvent(*this, state_->session->GiveUp()); });
    state.sessionWait->start(state.session->WaitLeft());
}

void TApplication::TState::TakeSessionEvent(TApplication& application, TSessionClient::TEvent event)
{
    TState& state = *this;
    switch (event) {
    case TSessionClient::TEvent::Pending:
        return;
    case TSessionClient::TEvent::Registered:
        if (state.sessionWait)
            state.sessionWait->stop();
        return;
    case TSessionClient::TEvent::Die:
        state.sessionEnded = true;
        if (state.sessionEvents)
            state.sessionEvents->setEnabled(false);
        if (signalPipe.loopRunning)
            application.EndSession();
        return;
    case TSessionClient::TEvent::Lost:
        SayLine(state.programName + ": " + state.session->Trouble()
            + "; going on without session management");
        break;
    case TSessionClient::TEvent::Silent:
    case TSessionClient::TEvent::Refused:
    case TSessionClient::TEvent::Unreadable:
        SayLine(state.programName + ": " + state.session->Trouble()
            + "; starting without session management");
        break;
    }
    // Watched no more: the descriptor closes with the client.
    if (state.sessionEvents)
        state.sessionEvents->setEnabled(false);
    if (state.sessionWait)
        state.sessionWait->stop();
}

int TApplication::Run()
{
    if (state_->startupFailed)
        return 1;
    if (!state_->mainForm)
        return 0;
    if (const auto problem = UndrawableScreen(*state_->mainForm->Window())) {
        SayLine(state_->programName + ": cannot open its window: " + *problem);
        return 1;
    }
    // A session that ended during the start ends the program before its
    // window shows.
    JoinSession();
    if (state_->sessionEnded)
        return 0;
    state_->mainForm->Show();
    signalPipe.loopRunning = 1;
    QApplication::exec();
    signalPipe.loopRunning = 0;
    return 0;
}

void CatchTerminationSignals()
{
    if (signalPipe.ends[0] < 0 && pipe2(signalPipe.ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action = {};
        action.sa_handler = OnTerminationSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        // A signal ignored when the program starts stays ignored, as nohup
        // and shells ask of what they start. Ignored, a signal that came
        // while it was blocked is dropped when it is unblocked below.
        for (const int signal : { SIGTERM, SIGHUP }) {
            struct sigaction inherited = {};
            if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
                continue;
            sigaction(signal, &action, nullptr);
        }
    }
    // Blocked by the launcher through the loading; a signal still pending
    // reaches the handler here, before this returns. Unblocked even without a
    // handler, so that a signal is never held back for good.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

const std::string& TApplication::Title() const { return state_->title; }
TForm* TApplication::MainForm() const { return state_->mainForm; }
bool TApplication::StartupHasFailed() const { return state_->startupFailed; }

void TApplication::AdoptForm(TForm& form)
{
    if (!state_->mainForm)
        state_->mainForm = &form;
}

void TApplication::ComponentRemoved(TComponent& component)
{
    if (&component == state_->mainForm)
        state_->mainForm = nullptr;
    TComponent::ComponentRemoved(component);
}

void TApplication::StartupFailed(const std::string& reason)
{
    state_->startupFailed = true;
    ShowErrorBox("Application Error", ErrorBoxText(reason), BoxParent());
}

std::string TitleFromProgramPath(std::string_view path)
{
    if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (const auto dot = path.find_last_of('.'); dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    std::string title(path);
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto c = static_cast<unsigned char>(title[i]);
        title[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return title;
}
