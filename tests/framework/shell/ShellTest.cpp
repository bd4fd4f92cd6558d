#include "FrameworkTestSupport.h"

#include "framework/app/CommandLineInfo.h"
#include "framework/core/Resources.h"
#include "framework/shell/ShellRegistration.h"
#include "framework/shell/ShellRequest.h"
#include "framework/shell/ShellRequestServer.h"

#include <QFile>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <malloc.h>
#include <map>
#include <unistd.h>

using namespace fwtest;

namespace {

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
            quoted = inArgument = true;
        } else if (c == ' ') {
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
    file.open(QIODevice::ReadOnly);
    std::map<QString, QString> entries;
    QString current;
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
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value("type").toString();
        else if (xml.name() == QLatin1String("glob"))
            globs[type].append(xml.attributes().value("pattern").toString());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return globs;
}

class ShellTest : public FrameworkTest {
protected:
    desk::ShellRegistration registration(const QString& program)
    {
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
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(3);
            });
        sender.start(SHELL_REQUEST_SENDER, QStringList{app->shellSocketName()} + arguments);
        EXPECT_TRUE(sender.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return sender.state() == QProcess::NotRunning; }, 10000));
        if (answer)
            *answer = QString::fromUtf8(sender.readAllStandardOutput()).trimmed();
        return sender.exitCode();
    }
};

TEST_F(ShellTest, RegistrationWritesADesktopEntryMimeTypesAndIconsThatReadBack)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    desk::Resources::instance().addIconImage(AlphaResource, image);
    desk::Resources::instance().addIconImage(AlphaResource, image.scaled(32, 32));
    desk::Resources::instance().addIconImage(FrameResource, image);

    const QString program = "/opt/My \"Viewer\" $HOME 100% Ünïcode\\bin/view`er";
    const desk::ShellRegistration shell = registration(program);
    ASSERT_TRUE(shell.registerTypes());

    const auto entry = desktopGroup(shell.desktopEntryPath(), "Desktop Entry");
    EXPECT_EQ(entry.at("Type"), "Application");
    EXPECT_EQ(entry.at("Name"), "Framework Test");
    EXPECT_EQ(execArguments(entry.at("Exec")),
              (QStringList{QString(program).replace("%", "%%"), "--shell-open", "%F"}));
    EXPECT_EQ(entry.at("MimeType"), "application/x-alpha-document;application/x-beta-document;");
    const auto print = desktopGroup(shell.desktopEntryPath(), "Desktop Action Print");
    EXPECT_EQ(execArguments(print.at("Exec")).value(1), "--print");

    const auto globs = mimeGlobs(shell.mimePackagePath());
    EXPECT_EQ(globs.at("application/x-alpha-document"), (QStringList{"*.alpha", "*.alp"}));
    EXPECT_EQ(globs.at("application/x-beta-document"), QStringList{"*.beta"});

    const QString icons = desk::ShellRegistration::dataHome() + "/icons/hicolor/";
    EXPECT_TRUE(QFile::exists(icons + "16x16/mimetypes/application-x-alpha-document.png"));
    EXPECT_TRUE(QFile::exists(icons + "32x32/mimetypes/application-x-alpha-document.png"));
    EXPECT_TRUE(QFile::exists(icons + "16x16/apps/Framework.Test.Shell.png"));

    shell.unregisterTypes();
    EXPECT_FALSE(QFile::exists(shell.desktopEntryPath()));
    EXPECT_FALSE(QFile::exists(shell.mimePackagePath()));
    EXPECT_FALSE(QFile::exists(icons + "16x16/mimetypes/application-x-alpha-document.png"));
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
    const auto decoded = desk::ShellRequest::decode(request.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->paths, request.paths);
    EXPECT_EQ(decoded->printerName, "Office");
}

TEST_F(ShellTest, ASecondProgramsOpenRequestOpensTheFileHere)
{
    app->setAppId("Framework.Test.Socket");
    app->enableShellOpen();
    const QString path = makeFile("shell 'quoted' \"name\" ünï.alpha");
    QString answer;
    EXPECT_EQ(sendFromSecondProgram({"open", path}, &answer), 0);
    EXPECT_EQ(answer, "ok");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shownFrames().isEmpty(); }, 2000));
    EXPECT_EQ(frame->activeDocument()->pathName(), path);
    EXPECT_EQ(frame->activeDocument()->title(), "shell 'quoted' \"name\" ünï.alpha");

    // Only the owner may use the socket.
    const QFileInfo socket(desk::ShellRequestServer::socketPath(app->shellSocketName()));
    EXPECT_EQ(socket.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
}

TEST_F(ShellTest, ARequestForAMissingFileShowsAMessageAndTheSocketServesOn)
{
    // The message box runs a nested loop; the request's socket ends meanwhile. Freed memory
    // is overwritten, so that a socket used after its deletion fails here at once.
    const struct PerturbFreedMemory {
        PerturbFreedMemory() { mallopt(M_PERTURB, 0xa5); }
        ~PerturbFreedMemory() { mallopt(M_PERTURB, 0); }
    } perturb;
    app->setAppId("Framework.Test.Missing");
    app->useRealMessageBoxes = true;
    app->enableShellOpen();
    int boxesDismissed = 0;
    QTimer dismisser;
    QObject::connect(&dismisser, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            QTest::qWait(200); // the sender has its answer and closes its end
            box->accept();
            ++boxesDismissed;
        }
    });
    dismisser.start(20);

    QString answer;
    EXPECT_EQ(sendFromSecondProgram({"open", folder.filePath("missing.alpha")}, &answer), 0);
    EXPECT_EQ(answer, "ok");
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxesDismissed == 1; }, 5000));
    EXPECT_TRUE(shownFrames().isEmpty());

    const QString path = makeFile("present.alpha");
    EXPECT_EQ(sendFromSecondProgram({"open", path}, &answer), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shownFrames().isEmpty(); }, 2000));
    EXPECT_EQ(frame->activeDocument()->pathName(), path);
}

TEST_F(ShellTest, AMalformedRequestIsRefusedAndNothingOpens)
{
    app->setAppId("Framework.Test.Malformed");
    app->enableShellOpen();
    const QString path = makeFile("never.alpha");
    for (const QString& raw : {QString("open " + path), QString(R"({"command":"open","paths":["never.alpha"]})")}) {
        QString answer;
        EXPECT_NE(sendFromSecondProgram({"raw", raw}, &answer), 0);
        EXPECT_EQ(answer, "refused");
    }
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
    for (const QString& open : {runtime, QFileInfo(runtime).absolutePath(), folder.path()})
        QFile::setPermissions(open, QFile::Permissions(0x7777));
    const QString path = makeFile("foreign.alpha");
    QFile::setPermissions(path, QFile::Permissions(0x7777));
    QString answer;
    EXPECT_NE(sendFromSecondProgram({"open", path}, &answer, true), 0);
    QTest::qWait(50);
    EXPECT_TRUE(shownFrames().isEmpty());
}

TEST_F(ShellTest, AStartWhileAnotherProgramServesHandsItsFilesOverInEitherOrder)
{
    enum class Order { ListenFirst, CommandLineFirst };
    for (const Order order : {Order::ListenFirst, Order::CommandLineFirst}) {
        SCOPED_TRACE(order == Order::ListenFirst ? "listen first" : "command line first");
        TearDown();
        startApplication();
        app->setAppId("Framework.Test.Running");
        QProcess running;
        running.start(SHELL_REQUEST_SENDER, {app->shellSocketName(), "serve"});
        ASSERT_TRUE(running.waitForReadyRead(5000));
        ASSERT_EQ(running.readLine().trimmed(), "listening");

        desk::CommandLineInfo info;
        info.shellCommand = desk::CommandLineInfo::ShellCommand::ShellOpen;
        info.files = {makeFile("handed over.alpha")};
        if (order == Order::ListenFirst)
            app->enableShellOpen();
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
    EXPECT_FALSE(second.listen());

    // A socket file left behind by a program that died.
    const QString stale = desk::ShellRequestServer::socketPath("Framework.Test.Stale");
    QFile(stale).open(QIODevice::WriteOnly);
    desk::ShellRequestServer third("Framework.Test.Stale");
    EXPECT_TRUE(third.listen());
}

} // namespace
