// SPDX-License-Identifier: MIT
// Starting and ending the program: a window that cannot be made fails the
// start-up with a message that says why; errors that escape a handler are
// shown and the loop goes on; the program ends with exit code 0 however it is
// closed.

#include "platform/platform_error.h"
#include "tests/support/window_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

namespace {

// The lines on stderr that the program says itself, without the warnings of
// Qt's offscreen platform.
QStringList ProgramsOwnLines(const QString& said)
{
    QStringList own;
    for (const QString& line : said.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("triangle: ")))
            own << line;
    return own;
}

// The program's window, whose construction fails once the window is built, as
// it fails when the desktop refuses a part of it.
class TFailingFormTriangle : public TFormTriangle {
public:
    explicit TFailingFormTriangle(TComponent* owner)
        : TFormTriangle(owner)
    {
        throw EPlatformError("The window could not be made");
    }
};

// One of a process's signal sets ("SigBlk", "SigCgt"...) from /proc, or 0.
unsigned long long SignalSet(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

// Whether the process started from the file `spawned` runs code of its own:
// it has blocked or caught SIGTERM and SIGHUP, or gone on to another
// executable. Before that the kernel may still be inside exec, where a signal
// ends any process by the signal.
bool RunsItsOwnCode(qint64 pid, const QString& spawned)
{
    const auto both = (1ULL << (SIGTERM - 1)) | (1ULL << (SIGHUP - 1));
    if ((SignalSet(pid, "SigBlk") & both) == both || (SignalSet(pid, "SigCgt") & both) == both)
        return true;
    const QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    return !running.isEmpty() && running != QFileInfo(spawned).canonicalFilePath();
}

// The program starts with the signal dispositions a shell gives a program in
// the foreground: every ending signal at its default, none blocked. This test
// may itself run from a background job, which starts with SIGINT ignored.
void StartsAsFromAShell(QProcess& program)
{
    program.setChildProcessModifier([] {
        for (const int signal : { SIGINT, SIGQUIT, SIGTERM, SIGHUP })
            std::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    });
}

// Starts the program from `file` as a desktop does, its error output on this
// test's own. Whether it started.
bool StartProgram(QProcess& program, const QString& file = QStringLiteral(TRIANGLE_PROGRAM))
{
    StartsAsFromAShell(program);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(file, {});
    return program.waitForStarted();
}

// How the started program has ended, given up to 10 s more: "exit code N",
// "crashed", or "still running".
QString Ending(QProcess& program)
{
    if (program.state() != QProcess::NotRunning && !program.waitForFinished(10000))
        return QStringLiteral("still running");
    if (program.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("crashed");
    return QStringLiteral("exit code %1").arg(program.exitCode());
}

// A session manager of the tests that misbehaves (hostile_session_manager),
// and the environment that names it to the program.
class THostileManager {
public:
    explicit THostileManager(const char* mode)
    {
        process_.start(QStringLiteral(TRIANGLE_HOSTILE_MANAGER), { QString::fromLatin1(mode) });
        if (process_.waitForStarted() && process_.waitForReadyRead(10000))
            ids_ = QString::fromLatin1(process_.readLine()).trimmed().section(QLatin1Char(' '), 1);
    }
    THostileManager(const THostileManager&) = delete;
    THostileManager& operator=(const THostileManager&) = delete;
    ~THostileManager()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SESSION_MANAGER"), ids_);
        return environment;
    }

    // Whether someone connected within 10 s.
    bool WaitForConnection()
    {
        return QTest::qWaitFor(
            [this] {
                process_.waitForReadyRead(10);
                return process_.canReadLine();
            },
            10000);
    }

private:
    QProcess process_;
    QString ids_;
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void aWindowThatCannotBeMadeFailsTheStartUp()
    {
        RecordedErrors().clear();
        try {
            TFailingFormTriangle form(Application);
            QFAIL("the window was made");
        } catch (const EPlatformError& error) {
            QCOMPARE(
                QString::fromUtf8(error.what()), QStringLiteral("The window could not be made"));
        }
        // Nothing of the half-made window is left behind.
        QVERIFY(Application->Components().empty());
        QVERIFY(RecordedErrors().empty());
    }

    void anErrorInAHandlerIsShownAndTheLoopGoesOn_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a full stop is added") << "Something broke"
                                              << "Something broke.";
        QTest::newRow("none after one") << "Already said."
                                        << "Already said.";
        QTest::newRow("none after a sign that sorts first") << "Really!"
                                                            << "Really!";
        QTest::newRow("a digit sorts after it") << "Error 42"
                                                << "Error 42.";
    }

    void anErrorInAHandlerIsShownAndTheLoopGoesOn()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        TShownWindow window;
        int runs = 0;
        window.form->ButtonClear->OnClick = [&](TObject*) {
            ++runs;
            window.form->LabelResult->SetCaption("changed");
            throw std::runtime_error(message.toStdString());
        };
        QTest::mouseClick(window.form->ButtonClear->Widget(), Qt::LeftButton);
        QTest::mouseClick(window.form->ButtonClear->Widget(), Qt::LeftButton);
        QCOMPARE(runs, 2);
        QCOMPARE(RecordedErrors().size(), std::size_t(2));
        QCOMPARE(RecordedErrors()[0].Text, shown.toStdString());
        QCOMPARE(RecordedErrors()[0].Title, Application->Title());
        // What the handler changed before the error stays changed.
        QCOMPARE(window.form->LabelResult->Caption(), std::string("changed"));
    }

    void theTitleIsTheProgramFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "triangle"
                               << "Triangle";
        QTest::newRow("in a folder") << "/usr/bin/triangle"
                                     << "Triangle";
        QTest::newRow("with an extension") << "./build/TRIANGLE.bin"
                                           << "Triangle";
        QTest::newRow("mixed case") << "MyTriangle"
                                    << "Mytriangle";
    }

    void theTitleIsTheProgramFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(TitleFromProgramPath(path.toStdString()), title.toStdString());
    }

    void closingTheMainWindowEndsTheLoopWithZero()
    {
        TFormTriangle* form = nullptr;
        Application->CreateForm(form);
        QVERIFY(form);
        QCOMPARE(Application->MainForm(), form);
        QTimer::singleShot(200, [form] { form->Close(); });
        QCOMPARE(Application->Run(), 0);
        delete form;
    }

    void theProgramEndsWithZeroWhenTheSessionEnds_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void theProgramEndsWithZeroWhenTheSessionEnds()
    {
        QFETCH(int, signal);
        QProcess program;
        QVERIFY(StartProgram(program));
        // Give it time to open its window; a signal before that ends it too.
        QTest::qWait(500);
        ::kill(static_cast<pid_t>(program.processId()), signal);
        QCOMPARE(Ending(program), QStringLiteral("exit code 0"));
    }

    // From the first moment the started process runs code of its own, through
    // the loading of its libraries, to the display being opened: a signal at
    // any of these moments ends the program with 0.
    void aSignalInTheFirstMillisecondsAfterExecEndsWithZero_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("delayMs");
        for (const auto& [name, signal] :
            { std::pair { "SIGTERM", SIGTERM }, std::pair { "SIGHUP", SIGHUP } })
            for (const int delay : { 0, 1, 2, 5, 10, 20 })
                QTest::addRow("%s at %d ms", name, delay) << signal << delay;
    }

    void aSignalInTheFirstMillisecondsAfterExecEndsWithZero()
    {
        QFETCH(int, signal);
        QFETCH(int, delayMs);
        const QString spawned = QStringLiteral(TRIANGLE_PROGRAM);
        for (int round = 0; round < 8; ++round) {
            QProcess program;
            QVERIFY(StartProgram(program, spawned));
            const qint64 pid = program.processId();
            QElapsedTimer waited;
            waited.start();
            while (!RunsItsOwnCode(pid, spawned) && waited.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            ::kill(static_cast<pid_t>(pid), signal);
            QCOMPARE(Ending(program), QStringLiteral("exit code 0"));
        }
    }

    // A launcher whose program is not where it looks says so in one line.
    void aLauncherWithoutItsProgramSaysSoInOneLine()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString launcher = folder.filePath(QStringLiteral("triangle"));
        QVERIFY(QFile::copy(QStringLiteral(TRIANGLE_PROGRAM), launcher));
        QProcess program;
        StartsAsFromAShell(program);
        program.start(launcher, {});
        QCOMPARE(Ending(program), QStringLiteral("exit code 1"));
        const QByteArray said = program.readAllStandardError();
        QVERIFY2(said.startsWith("triangle: cannot start the program ") && said.endsWith('\n')
                && said.count('\n') == 1,
            said.constData());
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }

    // The first signal closes the window; those that follow, one every
    // millisecond or so, land on every moment of the close and the end.
    void aStreamOfSignalsThroughTheCloseEndsWithZero_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void aStreamOfSignalsThroughTheCloseEndsWithZero()
    {
        QFETCH(int, signal);
        for (int round = 0; round < 5; ++round) {
            QProcess program;
            QVERIFY(StartProgram(program));
            QTest::qWait(400);
            const auto pid = static_cast<pid_t>(program.processId());
            bool finished = false;
            for (int sent = 0; sent < 10000 && !finished; ++sent) {
                ::kill(pid, signal);
                finished = program.waitForFinished(1);
            }
            QCOMPARE(Ending(program), QStringLiteral("exit code 0"));
        }
    }

    void sigintKillsTheProgramAsAShellExpects()
    {
        QProcess program;
        QVERIFY(StartProgram(program));
        QTest::qWait(500);
        ::kill(static_cast<pid_t>(program.processId()), SIGINT);
        QCOMPARE(Ending(program), QStringLiteral("crashed"));
    }

    // A session manager that takes the connection and stalls after ICE's
    // first message: the start goes on without session management after a
    // short wait, and says so in one line; the program runs and ends with 0.
    void aManagerThatNeverRegistersTheProgramCostsOneLine()
    {
        THostileManager manager("stall");
        QProcess program;
        program.setProcessEnvironment(manager.Environment());
        StartsAsFromAShell(program);
        program.start(QStringLiteral(TRIANGLE_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        QString said;
        QVERIFY(QTest::qWaitFor(
            [&] {
                said += QString::fromLocal8Bit(program.readAllStandardError());
                return said.endsWith(QLatin1Char('\n'));
            },
            10000));
        // The program's own lines; Qt's offscreen platform adds warnings of its own.
        QVERIFY(QTest::qWaitFor(
            [&] {
                said += QString::fromLocal8Bit(program.readAllStandardError());
                return said.contains(QStringLiteral("triangle: "));
            },
            10000));
        QCOMPARE(ProgramsOwnLines(said),
            QStringList { QStringLiteral("triangle: the session manager does not answer; "
                                         "starting without session management") });
        QTest::qWait(300);
        QCOMPARE(program.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QCOMPARE(Ending(program), QStringLiteral("exit code 0"));
    }

    // A signal while the manager is asked, the window already open, ends the
    // program with 0: it does not go on to give up on the manager.
    void theSessionEndingWhileTheManagerIsAskedEndsTheStartAtOnce_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void theSessionEndingWhileTheManagerIsAskedEndsTheStartAtOnce()
    {
        QFETCH(int, signal);
        THostileManager manager("silent");
        QProcess program;
        program.setProcessEnvironment(manager.Environment());
        StartsAsFromAShell(program);
        program.start(QStringLiteral(TRIANGLE_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        QVERIFY(manager.WaitForConnection());
        ::kill(static_cast<pid_t>(program.processId()), signal);
        QCOMPARE(Ending(program), QStringLiteral("exit code 0"));
        QCOMPARE(ProgramsOwnLines(QString::fromLocal8Bit(program.readAllStandardError())),
            QStringList());
    }

    void withNoDisplayAtAllTheProgramSaysSoInOneLine()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        StartsAsFromAShell(program);
        program.start(QStringLiteral(TRIANGLE_PROGRAM), {});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(said.count(QLatin1Char('\n')), 1);
        QVERIFY2(said.contains(QStringLiteral("display")), qPrintable(said));
    }

    // Last: once the start-up has failed, the application object runs nothing.
    void aFailedStartUpShowsWhyAndEndsWithOne()
    {
        RecordedErrors().clear();
        auto* form = reinterpret_cast<TFailingFormTriangle*>(1);
        Application->CreateForm(form);
        QCOMPARE(form, nullptr);
        QVERIFY(Application->Components().empty());
        QCOMPARE(RecordedErrors().size(), std::size_t(1));
        QCOMPARE(RecordedErrors()[0].Title, std::string("Application Error"));
        QCOMPARE(RecordedErrors()[0].Text, std::string("The window could not be made."));
        QCOMPARE(Application->Run(), 1);
    }
};

TRIANGLE_WINDOW_TEST_MAIN(StartupTest)
#include "startup_test.moc"
