#include "application.h"

#include "form.h"
#include "main_icon.h"
#include "notify_event.h"
#include "session_manager.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

TApplication* Application = nullptr;

namespace {

TApplication::TErrorDisplay errorDisplay;

void ShowErrorBox(const std::string& title, const std::string& text)
{
    if (errorDisplay) {
        errorDisplay(title, text);
        return;
    }
    QWidget* parent = nullptr;
    if (Application && Application->MainForm())
        parent = Application->MainForm()->Window();
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
        QString::fromStdString(text), QMessageBox::Ok, parent);
    box.exec();
}

// An exception that slips past Dispatch (from Qt's own code calling ours) is
// shown like any other instead of ending the program.
class TGuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            TApplication::ShowException(error.what());
        } catch (...) {
            TApplication::ShowException("Unknown error");
        }
        return false;
    }
};

// Qt ends a start-up without a usable display through qFatal, after a few
// warnings. The user gets one line that says why, and exit code 1.
std::string startupWarning;
std::string programName = "triangle";

void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const std::string text = message.section(QLatin1Char('\n'), 0, 0).toStdString();
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: cannot open its window: %s\n", programName.c_str(),
            (startupWarning.empty() ? text : startupWarning).c_str());
        std::_Exit(1);
    }
    if (startupWarning.empty())
        startupWarning = text;
}

// Once running, the program ends on its own only when the X server goes away.
// Qt then warns, at times more than once, and exits; by way of Xlib, Xlib adds
// lines of its own first. The user gets one line that says why, and exit code 1.
QtMessageHandler qtMessages = nullptr;
xcb_connection_t* x11Connection = nullptr;

void RunningMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("The X11 connection broke"))
        || (x11Connection && xcb_connection_has_error(x11Connection))) {
        std::fprintf(stderr, "%s: lost the connection to its display %s\n", programName.c_str(),
            qgetenv("DISPLAY").constData());
        std::_Exit(1);
    }
    qtMessages(type, context, message);
}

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
    // X11 lets the program place its window where it is designed to open.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

int terminationPipe[2] = { -1, -1 };
// Before the loop runs there is no window to close in an orderly way, and the
// start may be waiting inside a library: a signal then ends the program at once.
volatile std::sig_atomic_t loopRunning = 0;

void OnTerminationSignal(int)
{
    if (!loopRunning)
        _exit(0);
    const char byte = 1;
    [[maybe_unused]] const auto written = write(terminationPipe[1], &byte, 1);
}

} // namespace

struct TApplication::TQt {
    std::unique_ptr<TGuardedApplication> application;
    std::unique_ptr<QSocketNotifier> termination;
};

TApplication::TApplication(int& argc, char** argv)
    : TComponent(nullptr)
    , qt_(std::make_unique<TQt>())
    , title_(TitleFromProgramPath(argc > 0 ? argv[0] : "triangle"))
{
    programName = title_;
    for (auto& c : programName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The session may end at any moment of the start, too.
    if (terminationPipe[0] < 0 && pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        std::signal(SIGTERM, OnTerminationSignal);
        std::signal(SIGHUP, OnTerminationSignal);
    }
    PrepareQtEnvironment();
    if (NoDisplayAtAll()) {
        std::fprintf(stderr, "%s: no display to open its window on (DISPLAY is not set)\n",
            programName.c_str());
        std::exit(1);
    }
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        DropSilentSessionManager(programName);
    qtMessages = qInstallMessageHandler(StartupMessages);
    qt_->application = std::make_unique<TGuardedApplication>(argc, argv);
    startupWarning.clear();
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        x11Connection = x11->connection();
    qInstallMessageHandler(RunningMessages);

    // The title names the X11 window class; the desktop entry carries the same
    // name under the program's own domain, so Wayland matches window and entry.
    QCoreApplication::setApplicationName(QString::fromStdString(title_));
    QGuiApplication::setDesktopFileName(
        QStringLiteral("org.triangleapp.") + QString::fromStdString(title_));
    Application = this;
    // Errors that escape a handler are shown in a box, titled with the title.
    SetErrorSink(&TApplication::ShowException);
}

TApplication::~TApplication()
{
    DestroyComponents(); // the forms go before the QApplication they live in
    mainForm_ = nullptr;
    if (Application == this) {
        Application = nullptr;
        SetErrorSink(nullptr); // no box can be shown without the QApplication
    }
    loopRunning = 0;
    if (terminationPipe[0] >= 0) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        qt_->termination.reset();
        close(terminationPipe[0]);
        close(terminationPipe[1]);
        terminationPipe[0] = terminationPipe[1] = -1;
    }
}

void TApplication::Initialize()
{
    if (const QIcon icon = MainIcon(); !icon.isNull())
        QApplication::setWindowIcon(icon);

    if (terminationPipe[0] < 0 || qt_->termination)
        return;
    qt_->termination = std::make_unique<QSocketNotifier>(terminationPipe[0], QSocketNotifier::Read);
    QObject::connect(qt_->termination.get(), &QSocketNotifier::activated, [this] {
        char byte;
        while (read(terminationPipe[0], &byte, 1) > 0) { }
        if (mainForm_)
            mainForm_->Close();
        else
            QCoreApplication::quit();
    });
}

int TApplication::Run()
{
    if (startupFailed_)
        return 1;
    if (!mainForm_)
        return 0;
    mainForm_->Show();
    loopRunning = 1;
    QApplication::exec();
    return 0;
}

void TApplication::AdoptForm(TForm& form)
{
    if (!mainForm_)
        mainForm_ = &form;
}

void TApplication::ComponentRemoved(TComponent& component)
{
    if (&component == mainForm_)
        mainForm_ = nullptr;
    TComponent::ComponentRemoved(component);
}

void TApplication::StartupFailed(const std::string& reason)
{
    startupFailed_ = true;
    ShowErrorBox("Application Error", ErrorBoxText(reason));
}

void TApplication::ShowException(const std::string& message)
{
    ShowErrorBox(Application ? Application->Title() : std::string(), ErrorBoxText(message));
}

void TApplication::SetErrorDisplay(TErrorDisplay display) { errorDisplay = std::move(display); }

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

std::string ErrorBoxText(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}
