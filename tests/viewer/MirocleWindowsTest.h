#pragma once

// The program's own classes in the test process (one program per test process), on a private
// X server: each test starts the program for a private user and ends it afterwards.

#include <gtest/gtest.h>

#include "PrivateXServer.h"

#include <QApplication>
#include <QString>
#include <QVariant>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CMainFrame;
class QListWidget;
namespace desk {
class DockableMenuBar;
}

// Lets the program work for a while.
void pump(int milliseconds);
// Lets the program work until the condition holds; false when it did not within the time.
bool pumpUntil(const std::function<bool()>& condition, int milliseconds = 10000);
// Texts as text in failure messages.
void PrintTo(const QString& text, std::ostream* out);
// Where the pointer clicks a widget: its centre on the screen; a null point when there is none.
QPoint centreOf(const QWidget* widget);
// Where the pointer clicks a window's button with that text, or a list's item with that text.
QPoint buttonIn(const QWidget* window, const QString& text);
QPoint itemIn(const QListWidget* list, const QString& text);

// Counts the windows of a class (by class name, derived classes too) that show while it lives.
class ShownWindows : public QObject {
public:
    explicit ShownWindows(const char* className);
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const char* m_className;
    int m_count = 0;
};

class MirocleWindowsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the user's profile or working folder holds before the program starts (the program
    // runs in the user's home folder).
    virtual void beforeStart() {}

    void writeProfileValue(const QString& key, const QVariant& value) const;
    desk::DockableMenuBar* dockableMenuBar() const;
    std::filesystem::path writeModel(const std::string& name, const std::string& content) const;

    PrivateXServer m_server;
    std::filesystem::path m_home;
    std::filesystem::path m_workingFolder;
    int m_argc = 1;
    char m_programName[8] = "Mirocle";
    char* m_argv[2] = {m_programName, nullptr};
    std::unique_ptr<QApplication> m_toolkit;
    CMainFrame* m_frame = nullptr;
};
