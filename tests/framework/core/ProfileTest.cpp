/*
 * Checks the application profile: its location, built from the registry key and application name
 * as an ini file under the XDG configuration folder; round trips of number, text and byte values;
 * the defaults returned for missing or unreadable keys; and reporting of a failed write. It also
 * checks the recent file list: how it orders and numbers entries, how they show in the File menu,
 * and how they survive a restart through the profile. recentMenuTexts() opens the File menu
 * through its aboutToShow signal and collects the text of the items whose ids fall in the
 * recent-file range, marking disabled ones.
 */
#include "FrameworkTestSupport.h"

#include "framework/core/CommandIds.h"
#include "framework/core/Profile.h"
#include "framework/core/RecentFileList.h"
#include "framework/core/Resources.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

using namespace fwtest;

namespace {

class ProfileTest : public FrameworkTest {
protected:
    QStringList recentMenuTexts() const
    {
        QMenu* fileMenu = frame->menuBar()->actions().value(0)->menu();
        emit fileMenu->aboutToShow();
        QStringList texts;
        for (QAction* action : fileMenu->actions()) {
            const int id = desk::Resources::commandIdOf(action);
            // Both ends of the recent range are included; other File menu items are skipped.
            if (id >= desk::ids::FileRecentFirst && id <= desk::ids::FileRecentLast)
                texts.append(action->text() + (action->isEnabled() ? "" : " (disabled)"));
        }
        return texts;
    }
};

TEST_F(ProfileTest, TheProfileIsAnIniFileUnderTheRegistryKeyAndApplicationName)
{
    EXPECT_EQ(app->profile().filePath().toStdString(),
              (qEnvironmentVariable("XDG_CONFIG_HOME") + "/Framework Tests/Framework Test.conf")
                  .toStdString());
    // The application's write calls store values under the Workspace group, read back here
    // straight from the ini file.
    EXPECT_TRUE(app->writeInt("ApplicationLook", 216));
    QSettings raw(app->profile().filePath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Workspace/ApplicationLook")).toInt(), 216);

    // What a whole run leaves in the configuration folder: that one file, with that suffix.
    app->openDocumentFile(makeFile("remembered.alpha"));
    // Ending the run early lets whatever the exit writes reach disk; the walk then counts hidden
    // files and subfolders too, and exactly one file may remain.
    TearDown();
    const QDir config(qEnvironmentVariable("XDG_CONFIG_HOME"));
    QStringList written;
    QDirIterator files(config.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        written.append(config.relativeFilePath(files.next()));
    EXPECT_EQ(written, QStringList{"Framework Tests/Framework Test.conf"});
}

TEST_F(ProfileTest, ValuesRoundTripAndUnreadableValuesGiveTheDefault)
{
    EXPECT_EQ(app->getInt("Missing", 216), 216);
    EXPECT_EQ(app->getString("Missing", "fallback"), "fallback");
    // Missing keys give the supplied default, or an empty byte array for binary values.
    EXPECT_TRUE(app->getBinary("Missing").isEmpty());

    app->writeString("NotANumber", "twelve");
    // "twelve" does not parse as a number, so the default comes back.
    EXPECT_EQ(app->getInt("NotANumber", 5), 5);

    // The length is given so the leading zero byte is kept; the bytes and the text include values
    // and characters that ini syntax treats specially.
    const QByteArray bytes("\0\xff\x80text", 7);
    const QString text = QStringLiteral("Ünïcode & \"quotes\" ; = [x]");
    EXPECT_TRUE(app->writeInt("Number", -42));
    EXPECT_TRUE(app->writeString("Text", text));
    EXPECT_TRUE(app->writeBinary("Bytes", bytes));
    // A fresh Profile with the same key and name reads only what reached the file.
    desk::Profile reread("Framework Tests", "Framework Test");
    EXPECT_EQ(reread.getInt("Workspace", "Number", 0), -42);
    EXPECT_EQ(reread.getString("Workspace", "Text"), text);
    EXPECT_EQ(reread.getBinary("Workspace", "Bytes"), bytes);
}

TEST_F(ProfileTest, AFailedWriteIsReportedAndChangesNothingOnDisk)
{
    // A folder where the file should be: nothing can be written there.
    desk::Profile blocked("Blocked Profile", "Blocked");
    // A folder at the file's path means the write must fail: it returns false, and the folder is
    // left as it was.
    QDir().mkpath(blocked.filePath());
    EXPECT_FALSE(blocked.writeInt("Workspace", "Value", 3));
    EXPECT_TRUE(QFileInfo(blocked.filePath()).isDir());
}

TEST_F(ProfileTest, TheRecentFileListKeepsTheMostRecentFirstWithinItsSize)
{
    // Size 3: a; b a; c b a; b again moves to the front, giving b c a; d pushes out a, giving d b
    // c.
    desk::RecentFileList list(3);
    for (const char* path : {"/a", "/b", "/c", "/b", "/d"})
        list.add(path);
    EXPECT_EQ(list.files(), (QStringList{"/d", "/b", "/c"}));
    list.add("/m/Tom & Jerry.alpha");
    // Entries are numbered from 1 with a mnemonic, and an ampersand in the path is doubled so it
    // shows literally.
    EXPECT_EQ(list.menuText(0), "&1 /m/Tom && Jerry.alpha");
    EXPECT_EQ(list.menuText(1), "&2 /d");
}

TEST_F(ProfileTest, TheRecentFilesShowInTheFileMenuAndSurviveARestart)
{
    // With no recent files there is one disabled placeholder item.
    EXPECT_EQ(recentMenuTexts(), QStringList{"Recent File (disabled)"});
    const QString first = makeFile("first ünï.alpha");
    const QString second = makeFile("second.beta");
    app->openDocumentFile(first);
    app->openDocumentFile(second);
    frame->closeAllDocuments();
    // Most recent first: second was opened last.
    EXPECT_EQ(recentMenuTexts(), (QStringList{"&1 " + second, "&2 " + first}));

    TearDown(); // the exit saves the list
    startApplication();
    // After the restart the list is read back from the profile.
    EXPECT_EQ(app->recentFiles()->files(), (QStringList{second, first}));
    EXPECT_EQ(recentMenuTexts(), (QStringList{"&1 " + second, "&2 " + first}));

    // Choosing an entry opens it; choosing a file that has gone removes it, with a message.
    ASSERT_TRUE(frame->routeCommand(desk::ids::FileRecentFirst + 1));
    EXPECT_EQ(frame->activeDocument()->pathName(), first);
    QFile::remove(second);
    EXPECT_TRUE(frame->routeCommand(desk::ids::FileRecentFirst + 1));
    EXPECT_EQ(app->messages.size(), 1);
    EXPECT_EQ(app->recentFiles()->files(), QStringList{first});
    // Only one entry remains, so the second slot is disabled.
    EXPECT_FALSE(frame->queryCommand(desk::ids::FileRecentFirst + 1).isEnabled());
}

} // namespace
