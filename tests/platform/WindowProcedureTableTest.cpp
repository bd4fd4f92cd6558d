/*
 * Tests WindowProcedureTable's chains of MessageProcedure objects, one chain per window. install
 * puts a procedure in front and returns the one it now covers; dispatch sends a message to the
 * front procedure; passOn hands it to the next one down. RecordingProcedure logs its name when
 * called and either passes the message on or answers with its name's length, so the log shows the
 * order of calls and the returned value shows which procedure ended the chain. The table is
 * reached through static calls, so each test uses its own window id and removes what it installed.
 */
#include "platform/MessageProcedure.h"
#include "platform/WindowProcedureTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace hosted;

namespace {

// Records each message it sees under its name, then lets a hook act and passes the message on.
class RecordingProcedure : public MessageProcedure {
public:
    // passes defaults to true; a procedure built with false ends the chain, and dispatch returns
    // its answer.
    RecordingProcedure(std::string name, std::vector<std::string>& log, bool passes = true)
        : m_name(std::move(name)), m_log(log), m_passes(passes) {}

    // Runs after logging and before passing on, so a test can change the table in the middle of a
    // dispatch.
    std::function<void()> onMessage;

    long handleMessage(WindowId window, const WindowMessage& message) override
    {
        m_log.push_back(m_name);
        if (onMessage)
            onMessage();
        // A procedure that ends the chain returns its name's length, for example 4 for "view", as
        // checked below.
        return m_passes ? passOn(window, message) : m_name.size();
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_passes;
};

// Only the path a message takes is checked, so a default-built message is enough.
WindowMessage paint() { return WindowMessage{}; }

} // namespace

TEST(WindowProcedureTable, FrontProcedureSeesMessagesFirstAndPassesThemOn)
{
    std::vector<std::string> log;
    RecordingProcedure view("view", log, false);
    RecordingProcedure hook("hook", log);
    const WindowId window = 101;

    EXPECT_EQ(WindowProcedureTable::install(window, &view), nullptr);
    EXPECT_EQ(WindowProcedureTable::install(window, &hook), &view);
    EXPECT_EQ(WindowProcedureTable::dispatch(window, paint()), 4); // the view's answer comes back
    EXPECT_EQ(log, (std::vector<std::string>{"hook", "view"}));

    EXPECT_TRUE(WindowProcedureTable::remove(window, &hook));
    EXPECT_EQ(WindowProcedureTable::front(window), &view);
    EXPECT_TRUE(WindowProcedureTable::remove(window, &view));
    EXPECT_EQ(WindowProcedureTable::front(window), nullptr);
}

TEST(WindowProcedureTable, MessagesToUnknownWindowsAreAnsweredWithZero)
{
    // Nothing was ever installed for 999, so dispatch answers 0 and remove reports false.
    EXPECT_EQ(WindowProcedureTable::dispatch(999, paint()), 0);
    std::vector<std::string> log;
    RecordingProcedure stray("stray", log);
    EXPECT_FALSE(WindowProcedureTable::remove(999, &stray));
}

TEST(WindowProcedureTable, RemovingAMiddleProcedureJoinsItsNeighbours)
{
    std::vector<std::string> log;
    RecordingProcedure view("view", log, false), middle("middle", log), top("top", log);
    const WindowId window = 102;
    WindowProcedureTable::install(window, &view);
    WindowProcedureTable::install(window, &middle);
    WindowProcedureTable::install(window, &top);

    EXPECT_TRUE(WindowProcedureTable::remove(window, &middle));
    EXPECT_FALSE(WindowProcedureTable::contains(window, &middle));
    WindowProcedureTable::dispatch(window, paint());
    EXPECT_EQ(log, (std::vector<std::string>{"top", "view"}));

    WindowProcedureTable::remove(window, &top);
    WindowProcedureTable::remove(window, &view);
}

TEST(WindowProcedureTable, ProcedureRemovedWhileHandlingStillPassesTheMessageOn)
{
    std::vector<std::string> log;
    RecordingProcedure view("view", log, false), hook("hook", log), late("late", log);
    const WindowId window = 103;
    WindowProcedureTable::install(window, &view);
    WindowProcedureTable::install(window, &hook);
    // While handling, hook removes itself and installs late in front; the message already under
    // way must still reach view, and late only sees the next message.
    hook.onMessage = [&] {
        WindowProcedureTable::remove(window, &hook);
        WindowProcedureTable::install(window, &late);
    };

    WindowProcedureTable::dispatch(window, paint());
    EXPECT_EQ(log, (std::vector<std::string>{"hook", "view"}));

    log.clear();
    hook.onMessage = nullptr;
    WindowProcedureTable::dispatch(window, paint());
    EXPECT_EQ(log, (std::vector<std::string>{"late", "view"}));

    WindowProcedureTable::remove(window, &late);
    WindowProcedureTable::remove(window, &view);
}

TEST(WindowProcedureTable, ChainsOfDifferentWindowsAreApart)
{
    std::vector<std::string> log;
    RecordingProcedure first("first", log, false), second("second", log, false);
    WindowProcedureTable::install(104, &first);
    WindowProcedureTable::install(105, &second);
    // Each window has a single procedure that ends the chain, so a message to 105 must log second
    // alone.
    WindowProcedureTable::dispatch(105, paint());
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
    WindowProcedureTable::remove(104, &first);
    WindowProcedureTable::remove(105, &second);
}
