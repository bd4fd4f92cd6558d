/*
 * Tests how the program registers itself with the desktop and takes requests from other programs
 * over a per-user local socket. The registration tests write a desktop entry, a shared-mime-info
 * package and icons, then read them back with the small parsers here and with the system's
 * desktop-file-validate. The request tests start the SHELL_REQUEST_SENDER program as a second
 * process, which either sends one request to this program's socket and prints the answer or serves
 * the socket itself; the fixture's application serves once an app id has been set and
 * enableShellOpen has run. The tests that need a second user change to another user id, in a child
 * process, and are skipped unless run as root.
 */
#include "FrameworkTestSupport.h"

#include "framework/app/CommandLineInfo.h"
#include "framework/core/Resources.h"
#include "framework/shell/ShellRegistration.h"
#include "framework/shell/ShellRequest.h"
#include "framework/shell/ShellRequestServer.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <chrono>
#include <cstring>
#include <malloc.h>
#include <map>
#include <thread>

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fwtest;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a desktop entry's Exec value back into arguments: string escapes first, then quoting.
QStringList execArguments(const QString& value)
{
    QString text;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            text += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next == 'r' ? QChar('\r') : next;
        } else {
            text += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool inArgument = false;
    // Second pass: spaces split arguments outside double quotes, and inside them a backslash keeps
    // the next character; "/opt/a b" --x gives the two arguments /opt/a b and --x.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '\\' && i + 1 < text.size())
                current += text[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
        } else if (c == '"') {
            // An opening quote starts an argument even if it ends up empty, so "" gives one empty
            // argument.
            quoted = inArgument = true;
        } else if (c == ' ') {
            // A run of spaces gives no empty arguments, since inArgument is already false after
            // the first one.
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

std::map<QString, QString> desktopGroup(const QString& path, const QString& group)
{
    QFile file(path);
    // A file that cannot be opened reads as empty and gives an empty map.
    file.open(QIODevice::ReadOnly);
    std::map<QString, QString> entries;
    QString current;
    // A header line switches the current group, its first and last characters dropped as the
    // brackets; inside the wanted group each line is split at its first '=', so a value may itself
    // contain '=', and a key repeated later overwrites the earlier one.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith('['))
            current = line.mid(1, line.size() - 2);
        else if (current == group && line.contains('='))
            entries[line.section('=', 0, 0)] = line.section('=', 1);
    }
    return entries;
}

// type -> globs of a shared-mime-info package
std::map<QString, QStringList> mimeGlobs(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    std::map<QString, QStringList> globs;
    QString type;
    // Only start elements are looked at: each glob's pattern is added, in document order, under
    // the type of the latest mime-type element.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value("type").toString();
        else if (xml.name() == QLatin1String("glob"))
            globs[type].append(xml.attributes().value("pattern").toString());
    }
    // Fails the calling test without stopping it if the package is not well-formed XML.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return globs;
}

class ShellTest : public FrameworkTest {
protected:
    desk::ShellRegistration registration(const QString& program)
    {
        // Every test registers under the same id and name, with the given program path, for both
        // document templates.
        return desk::ShellRegistration({"Framework.Test.Shell", "Framework Test", program, FrameResource},
                                       {alphaTemplate(), betaTemplate()});
    }

    // Runs the second program while this one serves the socket.
    int sendFromSecondProgram(const QStringList& arguments, QString* answer = nullptr,
                              bool asAnotherUser = false)
    {
        QProcess sender;
        if (asAnotherUser)
            sender.setChildProcessModifier([] {
                // Runs in the child after the fork and before exec; the group is changed first,
                // while the process still has the right to change it. If either call fails the
                // child exits with 3, which the caller sees as a non-zero exit code.
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(3);
            });
        sender.start(SHELL_REQUEST_SENDER, QStringList{app->shellSocketName()} + arguments);
        EXPECT_TRUE(sender.waitForStarted());
        // Waits in this event loop rather than blocking, so this program can serve the socket
        // while the sender talks to it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sender.state() == QProcess::NotRunning; }, 10000));
        if (answer)
            *answer = QString::fromUtf8(sender.readAllStandardOutput()).trimmed();
        return sender.exitCode();
    }
};

TEST_F(ShellTest, RegistrationWritesADesktopEntryMimeTypesAndIconsThatReadBack)
{
    // Two sizes for the alpha type and one for the frame, each of which must become its own file
    // under hicolor.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    desk::Resources::instance().addIconImage(AlphaResource, image);
    desk::Resources::instance().addIconImage(AlphaResource, image.scaled(32, 32));
    desk::Resources::instance().addIconImage(FrameResource, image);

    // The program path holds a space, double quotes, a dollar sign, a percent sign, non-ASCII
    // letters, a backslash and a backtick, all of which the Exec value must carry.
    const QString program = "/opt/My \"Viewer\" $HOME 100% Ünïcode\\bin/view`er";
    // What the system's database calls the files: offered besides the own types, once each.
    alphaTemplate()->setSystemMimeTypes({"model/x-alpha", "application/x-beta-document"});
    const desk::ShellRegistration shell = registration(program);
    ASSERT_TRUE(shell.registerTypes());

    QProcess validator;
    // The validator prints nothing and exits with 0 for a valid entry; the test needs it
    // installed.
    validator.start("desktop-file-validate", {shell.desktopEntryPath()});
    ASSERT_TRUE(validator.waitForFinished(30000)) << "desktop-file-validate did not run";
    EXPECT_EQ(validator.exitCode(), 0);
    EXPECT_EQ(validator.readAll().toStdString(), "");

    const auto entry = desktopGroup(shell.desktopEntryPath(), "Desktop Entry");
    EXPECT_EQ(entry.at("Type"), "Application");
    EXPECT_EQ(entry.at("Name"), "Framework Test");
    EXPECT_EQ(execArguments(entry.at("Exec")),
              (QStringList{QString(program).replace("%", "%%"), "--shell-open", "%F"}));
    // The templates' own types come first, then the system types; application/x-beta-document
    // appears once, though the beta template and the alpha system types both give it, and the list
    // ends with a semicolon.
    EXPECT_EQ(entry.at("MimeType"), "application/x-alpha-document;application/x-beta-document;model/x-alpha;");
    const auto print = desktopGroup(shell.desktopEntryPath(), "Desktop Action Print");
    // value(1) is the argument after the program, or empty if there is none.
    EXPECT_EQ(execArguments(print.at("Exec")).value(1), "--print");

    const auto globs = mimeGlobs(shell.mimePackagePath());
    // The alpha type's globs in the order they are registered.
    EXPECT_EQ(globs.at("application/x-alpha-document"), (QStringList{"*.alpha", "*.alp"}));
    EXPECT_EQ(globs.at("application/x-beta-document"), QStringList{"*.beta"});

    const QString icons = desk::ShellRegistration::dataHome() + "/icons/hicolor/";
    EXPECT_TRUE(QFile::exists(icons + "16x16/mimetypes/application-x-alpha-document.png"));
    EXPECT_TRUE(QFile::exists(icons + "32x32/mimetypes/application-x-alpha-document.png"));
    EXPECT_TRUE(QFile::exists(icons + "16x16/apps/Framework.Test.Shell.png"));

    // Unregistering removes the entry, the package and the type icons.
    shell.unregisterTypes();
    EXPECT_FALSE(QFile::exists(shell.desktopEntryPath()));
    EXPECT_FALSE(QFile::exists(shell.mimePackagePath()));
    EXPECT_FALSE(QFile::exists(icons + "16x16/mimetypes/application-x-alpha-document.png"));
}

TEST_F(ShellTest, IconFilesAreWrittenAsTheyAreAndAnUnchangedRegistrationRewritesNothing)
{
    QTemporaryDir dir;
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const QString png = dir.filePath("frame-48.png");
    // Stored without compression: encoding the image again would give other bytes.
    ASSERT_TRUE(image.save(png, "PNG", 100));
    desk::Resources::instance().addIconImage(FrameResource, png);
    const desk::ShellRegistration shell = registration("/usr/bin/viewer");
    ASSERT_TRUE(shell.registerTypes());
    const QString icon = desk::ShellRegistration::dataHome() + "/icons/hicolor/48x48/apps/Framework.Test.Shell.png";
    // The icon file's bytes are copied as they are, not made again from the decoded image.
    EXPECT_EQ(readAll(icon), readAll(png));

    // A second start finds everything as it would write it and leaves it alone.
    const QStringList written{icon, shell.desktopEntryPath(), shell.mimePackagePath()};
    // Backdating by a day makes any rewrite show as a later modification time.
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-1);
    for (const QString& path : written) {
        QFile file(path);
        // ReadWrite opens without truncating, so the content stays as registered while the time is
        // set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(shell.registerTypes());
    for (const QString& path : written)
        EXPECT_EQ(QFileInfo(path).lastModified(), earlier) << path.toStdString();
}

// A file that differs from what the registration would write is replaced whole, with the
// permissions a new file of the user gets; nothing else is left in its folder.
TEST_F(ShellTest, AChangedRegistrationFileIsReplacedWholeAndNothingElseIsLeft)
{
    const desk::ShellRegistration shell = registration("/usr/bin/viewer");
    ASSERT_TRUE(shell.registerTypes());
    const QString entry = shell.desktopEntryPath();
    const QByteArray registered = readAll(entry);

    QFile changed(entry);
    // Overwritten with other content and then given owner-only permissions, which lack ReadOther.
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    changed.write("[Desktop Entry]\nName=Something else\n");
    changed.close();
    ASSERT_TRUE(QFile::setPermissions(entry, QFile::ReadOwner | QFile::WriteOwner));
    // With umask 022 a new file gets 0644, which includes ReadOther, so finding ReadOther
    // afterwards shows the file was made new rather than written in place; the previous mask is
    // put back at once.
    const mode_t umask = ::umask(022);
    ASSERT_TRUE(shell.registerTypes());
    ::umask(umask);

    EXPECT_EQ(readAll(entry), registered);
    EXPECT_EQ(QFileInfo(entry).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther)
        << "written with the permissions of a new file";
    // The desktop's database tool may meanwhile add its cache; nothing half-written stays.
    for (const QString& name : QDir(QFileInfo(entry).absolutePath()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(QFileInfo(entry).fileName() + ".")) << name.toStdString();
}

TEST_F(ShellTest, ExecArgumentsAreQuotedOnlyWhenTheyNeedIt)
{
    EXPECT_EQ(desk::ShellRegistration::quoteExecArgument("/usr/bin/viewer"), "/usr/bin/viewer");
    EXPECT_EQ(desk::ShellRegistration::quoteExecArgument("/opt/a b"), "\"/opt/a b\"");
    EXPECT_EQ(desk::ShellRegistration::quoteExecArgument("/opt/a\"$`\\"), "\"/opt/a\\\"\\$\\`\\\\\"");
    EXPECT_EQ(desk::ShellRegistration::quoteExecArgument("/opt/50%"), "/opt/50%%");
}

TEST(ShellRequestTest, OnlyWellFormedRequestsWithAbsolutePathsDecode)
{
    // Each text is paired with whether it must decode: open and print need a non-empty array of
    // absolute path strings, printto a printer as well, and a relative or option-like path, a
    // wrong type, an unknown command, a non-object or empty text are refused.
    const std::pair<const char*, bool> cases[] = {
        {R"({"command":"open","paths":["/m/a b.step","/m/ü.igs"]})", true},
        {R"({"command":"print","paths":["/m/a.step"]})", true},
        {R"({"command":"printto","paths":["/m/a.step"],"printer":"Office"})", true},
        {R"({"command":"printto","paths":["/m/a.step"]})", false},
        {R"({"command":"open","paths":["relative.step"]})", false},
        {R"({"command":"open","paths":["--register"]})", false},
        {R"({"command":"open","paths":[]})", false},
        {R"({"command":"open","paths":"/m/a.step"})", false},
        {R"({"command":"open","paths":[42]})", false},
        {R"({"command":"exec","paths":["/bin/sh"]})", false},
        {R"(["open","/m/a.step"])", false},
        {"open /m/a.step", false},
        {"", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(desk::ShellRequest::decode(text).has_value(), valid) << text;

    desk::ShellRequest request;
    request.command = desk::ShellRequest::Command::PrintTo;
    request.paths = {"/m/\"quoted\" ü.step"};
    request.printerName = "Office";
    // A round trip through encode must keep the quotes and non-ASCII letters in the path and the
    // printer's name.
    const auto decoded = desk::ShellRequest::decode(request.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->paths, request.paths);
    EXPECT_EQ(decoded->printerName, "Office");
}

TEST_F(ShellTest, ASecondProgramsOpenRequestOpensTheFileHere)
{
    // A distinct app id per test gives each test its own socket.
    app->setAppId("Framework.Test.Socket");
    app->enableShellOpen();
    // Quotes and non-ASCII letters in the name check that the path survives the trip between the
    // two processes.
    const QString path = makeFile("shell 'quoted' \"name\" ünï.alpha");
    QString answer;
    EXPECT_EQ(sendFromSecondProgram({"open", path}, &answer), 0);
    EXPECT_EQ(answer, "ok");
    // The sender has its answer before the file opens, so the test waits for a frame to show.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shownFrames().isEmpty(); }, 2000));
    EXPECT_EQ(frame->activeDocument()->pathName(), path);
    EXPECT_EQ(frame->activeDocument()->title(), "shell 'quoted' \"name\" ünï.alpha");

    // Only the owner may use the socket.
    const QFileInfo socket(desk::ShellRequestServer::socketPath(app->shellSocketName()));
    // Neither group nor others may read or write the socket file.
    EXPECT_EQ(socket.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
}

TEST_F(ShellTest, ARequestForAMissingFileShowsAMessageAndTheSocketServesOn)
{
    // The message box runs a nested loop; the request's socket ends meanwhile. Freed memory
    // is overwritten, so that a socket used after its deletion fails here at once.
    const struct PerturbFreedMemory {
        // mallopt is glibc's; the destructor sets perturbing back to 0 whenever the test leaves,
        // through a failed assertion too.
        PerturbFreedMemory() { mallopt(M_PERTURB, 0xa5); }
        ~PerturbFreedMemory() { mallopt(M_PERTURB, 0); }
    } perturb;
    app->setAppId("Framework.Test.Missing");
    // Real message boxes run the nested loop this test is about.
    app->useRealMessageBoxes = true;
    app->enableShellOpen();
    int boxesDismissed = 0;
    QTimer dismisser;
    // Checks every 20 ms for a modal message box and accepts it.
    QObject::connect(&dismisser, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            QTest::qWait(200); // the sender has its answer and closes its end
            box->accept();
            ++boxesDismissed;
        }
    });
    dismisser.start(20);

    QString answer;
    // The request is answered with ok though the file is missing; the failure shows here as a
    // message, not in the answer.
    EXPECT_EQ(sendFromSecondProgram({"open", folder.filePath("missing.alpha")}, &answer), 0);
    EXPECT_EQ(answer, "ok");
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxesDismissed == 1; }, 5000));
    // No frame was made for the missing file.
    EXPECT_TRUE(shownFrames().isEmpty());

    const QString path = makeFile("present.alpha");
    // A second request after the message box shows that the server still listens.
    EXPECT_EQ(sendFromSecondProgram({"open", path}, &answer), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shownFrames().isEmpty(); }, 2000));
    EXPECT_EQ(frame->activeDocument()->pathName(), path);
}

TEST_F(ShellTest, AMalformedRequestIsRefusedAndNothingOpens)
{
    app->setAppId("Framework.Test.Malformed");
    app->enableShellOpen();
    const QString path = makeFile("never.alpha");
    // Plain text, and a JSON request with a relative path, both sent as raw bytes; each must get
    // refused and a non-zero exit code.
    for (const QString& raw : {QString("open " + path), QString(R"({"command":"open","paths":["never.alpha"]})")}) {
        QString answer;
        EXPECT_NE(sendFromSecondProgram({"raw", raw}, &answer), 0);
        EXPECT_EQ(answer, "refused");
    }
    // A short wait so that a frame opened by either request would have had time to show.
    QTest::qWait(50);
    EXPECT_TRUE(shownFrames().isEmpty());
}

TEST_F(ShellTest, AnotherUserCannotSendRequests)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to run the second program as another user";
    app->setAppId("Framework.Test.Owner");
    app->enableShellOpen();
    // The folders on the way must be open for the refusal to be the socket's own doing.
    const QString runtime =
        QFileInfo(desk::ShellRequestServer::socketPath(app->shellSocketName())).absolutePath();
    // The three folders and the file get every permission flag Qt has, so only the socket's own
    // permissions stand between the other user and the program.
    for (const QString& open : {runtime, QFileInfo(runtime).absolutePath(), folder.path()})
        QFile::setPermissions(open, QFile::Permissions(0x7777));
    const QString path = makeFile("foreign.alpha");
    QFile::setPermissions(path, QFile::Permissions(0x7777));
    QString answer;
    // The sender runs as another user id and must fail.
    EXPECT_NE(sendFromSecondProgram({"open", path}, &answer, true), 0);
    QTest::qWait(50);
    EXPECT_TRUE(shownFrames().isEmpty());
}

TEST_F(ShellTest, AStartWhileAnotherProgramServesHandsItsFilesOverInEitherOrder)
{
    enum class Order { ListenFirst, CommandLineFirst };
    for (const Order order : {Order::ListenFirst, Order::CommandLineFirst}) {
        SCOPED_TRACE(order == Order::ListenFirst ? "listen first" : "command line first");
        // Each pass restarts the fixture's application, so each order begins with no server of its
        // own and no open frames.
        TearDown();
        startApplication();
        app->setAppId("Framework.Test.Running");
        QProcess running;
        // The helper plays the running program: it serves this app's socket and prints each
        // request's paths.
        running.start(SHELL_REQUEST_SENDER, {app->shellSocketName(), "serve"});
        ASSERT_TRUE(running.waitForReadyRead(5000));
        ASSERT_EQ(running.readLine().trimmed(), "listening");

        desk::CommandLineInfo info;
        info.shellCommand = desk::CommandLineInfo::ShellCommand::ShellOpen;
        info.files = {makeFile("handed over.alpha")};
        // In this order this program tries to serve first; the helper's socket is live, so it must
        // not take it.
        if (order == Order::ListenFirst)
            app->enableShellOpen();
        // false means the files went to the program already serving.
        EXPECT_FALSE(app->processShellCommand(info)); // this start ends: the files went over
        if (order == Order::CommandLineFirst)
            app->enableShellOpen();
        ASSERT_TRUE(running.waitForReadyRead(5000));
        EXPECT_EQ(QString::fromUtf8(running.readLine().trimmed()), info.files.first());

        // The socket still leads to the running program.
        desk::ShellRequest later;
        later.paths = {makeFile("later.alpha")};
        EXPECT_TRUE(desk::ShellRequestServer::send(app->shellSocketName(), later));
        ASSERT_TRUE(running.waitForReadyRead(5000));
        EXPECT_EQ(QString::fromUtf8(running.readLine().trimmed()), later.paths.first());
        // This program opened nothing itself.
        EXPECT_TRUE(shownFrames().isEmpty());
        running.kill();
        running.waitForFinished();
    }
}

TEST_F(ShellTest, ASecondServerDoesNotTakeALiveSocketButReplacesAStaleOne)
{
    desk::ShellRequestServer first("Framework.Test.Live");
    ASSERT_TRUE(first.listen());
    desk::ShellRequestServer second("Framework.Test.Live");
    // The second listen fails while the first server still holds the name.
    EXPECT_FALSE(second.listen());

    // A socket file left behind by a program that died.
    const QString stale = desk::ShellRequestServer::socketPath("Framework.Test.Stale");
    QFile(stale).open(QIODevice::WriteOnly);
    desk::ShellRequestServer third("Framework.Test.Stale");
    // A file at the path with nothing listening is replaced by the third server's socket.
    EXPECT_TRUE(third.listen());
}

TEST_F(ShellTest, ARequestIsAnsweredAtOnceWhileTheUserInterfaceIsBusy)
{
    app->setAppId("Framework.Test.Busy");
    app->enableShellOpen();
    const QString path = makeFile("while busy.alpha");
    QProcess sender;
    sender.start(SHELL_REQUEST_SENDER, {app->shellSocketName(), "open", path});
    ASSERT_TRUE(sender.waitForStarted());
    // Busier than a sender waits for its answer: not one event is handled meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ASSERT_TRUE(sender.waitForFinished(5000));
    // The sender waits at most 3 seconds for its answer, less than the 4 seconds slept, so its ok
    // came from something that answers while this thread sleeps.
    EXPECT_EQ(sender.readAllStandardOutput().trimmed(), "ok");
    EXPECT_EQ(sender.exitCode(), 0);
    // Carried out once the user interface is free.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shownFrames().isEmpty(); }, 2000));
    EXPECT_EQ(frame->activeDocument()->pathName(), path);
}

TEST_F(ShellTest, RequestsAreNeverServedFromAFolderOtherUsersCanUse)
{
    // The runtime folder open to all, and so is the private folder the toolkit would make
    // instead in the temporary folder (itself open to all, as /tmp is).
    const struct Restore {
        QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        QByteArray temporary = qgetenv("TMPDIR");
        // The values read at construction are put back on any exit from the test.
        ~Restore()
        {
            qputenv("XDG_RUNTIME_DIR", runtime);
            qputenv("TMPDIR", temporary);
        }
    } restore;
    const QString open = folder.filePath("open");
    const QString temporary = folder.filePath("tmp");
    // The toolkit's fallback runtime folder: runtime- followed by the user's name, under TMPDIR.
    const QString fallback = temporary + "/runtime-" + QString::fromLocal8Bit(getpwuid(getuid())->pw_name);
    for (const QString& path : {open, temporary, fallback}) {
        ASSERT_TRUE(QDir().mkpath(path));
        // 01777 lets everyone write, with the sticky bit set, as /tmp has.
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 01777), 0);
    }
    qputenv("XDG_RUNTIME_DIR", open.toLocal8Bit());
    qputenv("TMPDIR", temporary.toLocal8Bit());

    desk::ShellRequestServer server("Framework.Test.Shared");
    // With no acceptable folder, socketPath is empty and there is nothing to listen on or send to.
    EXPECT_EQ(desk::ShellRequestServer::socketPath("Framework.Test.Shared"), QString());
    EXPECT_FALSE(server.listen());
    desk::ShellRequest request;
    request.paths = {makeFile("never sent.alpha")};
    // Gives up after 500 ms.
    EXPECT_FALSE(desk::ShellRequestServer::send("Framework.Test.Shared", request, 500));
    for (const QString& path : {open, temporary, fallback})
        EXPECT_TRUE(QDir(path).isEmpty(QDir::System | QDir::Files | QDir::Hidden)) << path.toStdString();

    // Without a runtime folder, the toolkit's private one: this user's, for this user alone.
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(server.listen());
    const QFileInfo socket(desk::ShellRequestServer::socketPath("Framework.Test.Shared"));
    EXPECT_EQ(socket.absolutePath(), fallback);
    EXPECT_TRUE(socket.exists());
    // Masking out the owner's and user's bits must leave nothing, so no group or other permission
    // is set.
    EXPECT_EQ(QFileInfo(fallback).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::Permissions());
    server.close();
    // Closing must also remove the socket file.
    EXPECT_FALSE(QFile::exists(socket.filePath())) << "closing leaves the socket file";
}

TEST_F(ShellTest, AnotherUsersSocketGetsNoRequest)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to serve the socket as another user";
    const QString socketPath = desk::ShellRequestServer::socketPath("Framework.Test.Impostor");
    const QByteArray socketName = QFile::encodeName(socketPath);
    // The impostor needs the runtime folder, and the one it lies in, open to place its socket
    // there; they are closed again after.
    const QByteArray runtime = QFile::encodeName(QFileInfo(socketPath).absolutePath());
    const QByteArray above = QFile::encodeName(QFileInfo(QFileInfo(socketPath).absolutePath()).absolutePath());
    // Sets both folders to 0777, or back to 0700; true only if both calls succeed.
    const auto openFolders = [&](bool open) {
        return chmod(runtime.constData(), open ? 0777 : 0700) == 0 && chmod(above.constData(), open ? 0777 : 0700) == 0;
    };
    ASSERT_TRUE(openFolders(true));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The child plays a program run by another user that serves this program's socket path.
    const pid_t impostor = fork();
    if (impostor == 0) {
        // Takes one request, answers as the program would, and tells what it got.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying one byte less than the field keeps the zero byte from the value-initialised
        // address at its end.
        std::strncpy(address.sun_path, socketName.constData(), sizeof address.sun_path - 1);
        const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
        // The child changes to another user id before binding, so that user owns the socket file.
        if (setgid(65534) != 0 || setuid(65534) != 0
            || bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(listening, 1) != 0)
            _exit(1);
        // L tells the parent the socket listens; the parent blocks on the pipe until then.
        [[maybe_unused]] ssize_t written = write(report[1], "L", 1);
        const int connection = accept(listening, nullptr, nullptr);
        pollfd readable{connection, POLLIN, 0};
        char byte = 0;
        // A request counts as taken only if a byte arrives within 3 seconds.
        const bool took = poll(&readable, 1, 3000) > 0 && read(connection, &byte, 1) == 1;
        if (took)
            written = write(connection, "ok\n", 3);
        written = write(report[1], took ? "T" : "N", 1);
        // _exit leaves the parent's copied state alone: no atexit handlers or destructors run in
        // the child.
        _exit(0);
    }
    // With its own write end closed, the parent's read returns 0 if the child exits without
    // writing, so the assertion fails instead of hanging.
    close(report[1]);
    char state = 0;
    ASSERT_EQ(read(report[0], &state, 1), 1);
    ASSERT_TRUE(openFolders(false));
    ASSERT_EQ(state, 'L') << "the impostor did not listen";

    desk::ShellRequest request;
    request.paths = {makeFile("secret.alpha")};
    // send must not hand the request to a socket owned by another user.
    EXPECT_FALSE(desk::ShellRequestServer::send("Framework.Test.Impostor", request));
    ASSERT_EQ(read(report[0], &state, 1), 1);
    // N means the impostor got no byte within its 3 seconds.
    EXPECT_EQ(state, 'N') << "another user's program got the request";
    close(report[0]);
    waitpid(impostor, nullptr, 0);
    // The impostor's socket file stays after it exits and is removed here.
    QFile::remove(socketPath);
}

} // namespace
