/*
 * Covers CommandLineInfo parsing and the application's handling of each shell command. The table
 * test presets shellCommand, parses the arguments and compares the command, files and printer
 * name. ShellCommandTest fills a CommandLineInfo directly and hands it to processShellCommand;
 * Register, Unregister and Print return false even when their work is done, as the tests show.
 */
#include "FrameworkTestSupport.h"

#include "framework/app/CommandLineInfo.h"
#include "framework/shell/ShellRegistration.h"

#include <QFile>
#include <QPrinter>
#include <QTest>

using namespace fwtest;
using Command = desk::CommandLineInfo::ShellCommand;

namespace {

TEST(CommandLineInfoTest, OnlySwitchesChangeThePresetNothing)
{
    struct Case {
        QStringList arguments;
        Command preset;
        Command expected;
        QStringList files;
        QString printer;
    };
    // A bare file turns a preset New into Open but leaves Nothing unchanged; --print-to takes the
    // next argument as the printer; --style=fusion is skipped and the file after it is still
    // collected.
    const Case cases[] = {
        {{}, Command::Nothing, Command::Nothing, {}, {}},
        {{"model.step"}, Command::Nothing, Command::Nothing, {"model.step"}, {}},
        {{}, Command::New, Command::New, {}, {}},
        {{"model.step"}, Command::New, Command::Open, {"model.step"}, {}},
        {{"--print", "a b.step"}, Command::Nothing, Command::Print, {"a b.step"}, {}},
        {{"--print-to", "Office", "a.step"}, Command::Nothing, Command::PrintTo, {"a.step"}, "Office"},
        {{"--shell-open", "a.step", "b.igs"}, Command::Nothing, Command::ShellOpen, {"a.step", "b.igs"}, {}},
        {{"--register"}, Command::Nothing, Command::Register, {}, {}},
        {{"--unregister"}, Command::Nothing, Command::Unregister, {}, {}},
        {{"--restart"}, Command::Nothing, Command::Restart, {}, {}},
        {{"--style=fusion", "x.step"}, Command::Nothing, Command::Nothing, {"x.step"}, {}},
    };
    for (const Case& c : cases) {
        // A new info for each case, so nothing carries over from the previous row.
        desk::CommandLineInfo info;
        info.shellCommand = c.preset;
        info.parse(c.arguments);
        const QString label = c.arguments.join(' ');
        // The joined arguments label any failure with its case.
        EXPECT_EQ(info.shellCommand, c.expected) << label.toStdString();
        EXPECT_EQ(info.files, c.files) << label.toStdString();
        EXPECT_EQ(info.printerName, c.printer) << label.toStdString();
    }
}

class ShellCommandTest : public FrameworkTest {
protected:
    bool process(Command command, QStringList files = {})
    {
        desk::CommandLineInfo info;
        info.shellCommand = command;
        info.files = std::move(files);
        // The fixture's application handles the command as it would at start-up.
        return app->processShellCommand(info);
    }
};

TEST_F(ShellCommandTest, NothingAndRestartOpenNothingAndSucceed)
{
    EXPECT_TRUE(process(Command::Nothing));
    EXPECT_TRUE(process(Command::Restart));
    EXPECT_TRUE(shownFrames().isEmpty());
}

TEST_F(ShellCommandTest, OpenSucceedsOnlyWhenEveryFileOpens)
{
    EXPECT_TRUE(process(Command::Open, {makeFile("a.alpha")}));
    // One missing file makes Open fail; only the frame from the first call is shown.
    EXPECT_FALSE(process(Command::Open, {folder.filePath("missing.alpha")}));
    EXPECT_EQ(shownFrames().size(), 1);
}

TEST_F(ShellCommandTest, RegisterAndUnregisterEndTheStart)
{
    app->setAppId("Framework.Test.Register");
    // The desktop entry is named after the app id, under the applications folder of dataHome.
    const QString entry = desk::ShellRegistration::dataHome()
        + "/applications/Framework.Test.Register.desktop";
    EXPECT_FALSE(process(Command::Register));
    EXPECT_TRUE(QFile::exists(entry));
    // Unregister also returns false, and the entry is gone.
    EXPECT_FALSE(process(Command::Unregister));
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(ShellCommandTest, PrintPrintsEachFileThenEndsTheStart)
{
    const QString pdf = folder.filePath("printed.pdf");
    app->printer().setOutputFormat(QPrinter::PdfFormat);
    app->printer().setOutputFileName(pdf);
    EXPECT_FALSE(process(Command::Print, {makeFile("printed.alpha")}));
    EXPECT_TRUE(logged("end printing"));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(alphaTemplate()->documents().empty()); // opened for the print only
}

TEST_F(ShellCommandTest, ShellOpenInTheServingProgramOpensTheFilesOnceStarted)
{
    app->setAppId("Framework.Test.ShellOpen");
    app->enableShellOpen();
    const QString path = makeFile("late.beta");
    EXPECT_TRUE(process(Command::ShellOpen, {path}));
    EXPECT_TRUE(shownFrames().isEmpty()); // not during start-up ...
    // With shell open enabled the file is opened after start-up, so within 2000 ms a frame shows
    // its document.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !shownFrames().isEmpty(); }, 2000)); // ... after
    EXPECT_EQ(frame->activeDocument()->pathName(), path);
}

} // namespace
