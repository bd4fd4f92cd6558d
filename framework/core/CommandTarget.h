#pragma once

#include <functional>
#include <vector>

namespace desk {

class CommandState;

// An object that can handle numbered commands. Handlers are bound by id or id range,
// usually in the constructor; a handler bound later (by a derived class) hides one bound
// earlier for the same id, so derived classes override their base's handlers.
class CommandTarget {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CommandState&)>;

    CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;
    virtual ~CommandTarget();

    // Runs this target's handler for the id; false when it has none.
    virtual bool runCommand(int id);
    virtual bool handlesCommand(int id) const;
    // Runs this target's update handler for the state's id; false when it has none.
    virtual bool updateCommand(CommandState& state);

protected:
    void onCommand(int id, Handler handler);
    void onCommandRange(int first, int last, RangeHandler handler);
    void onUpdate(int id, UpdateHandler handler);
    void onUpdateRange(int first, int last, UpdateHandler handler);

private:
    struct CommandEntry {
        int first;
        int last;
        RangeHandler run;
    };
    struct UpdateEntry {
        int first;
        int last;
        UpdateHandler update;
    };
    const CommandEntry* findCommand(int id) const;

    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

} // namespace desk
