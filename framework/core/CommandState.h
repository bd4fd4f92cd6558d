#pragma once

#include <QString>

namespace desk {

// What an update handler says about one command: enabled, checked, radio-marked, its text.
// A command that no update handler touches is enabled exactly when some target handles it.
class CommandState {
public:
    enum Check { Unchecked = 0, Checked = 1, Indeterminate = 2 };

    explicit CommandState(int id);

    int id() const { return m_id; }

    void enable(bool on = true);
    void setCheck(Check check);
    void setCheck(bool on) { setCheck(on ? Checked : Unchecked); }
    // A radio mark is a check drawn as a dot; clearing it clears the check.
    void setRadio(bool on = true);
    void setText(const QString& text);

    bool isEnabled() const { return m_enabled; }
    Check check() const { return m_check; }
    bool isRadio() const { return m_radio; }
    bool hasText() const { return m_hasText; }
    const QString& text() const { return m_text; }

    // True once an update handler has said anything about the command.
    bool isUpdated() const { return m_updated; }

private:
    int m_id;
    bool m_enabled = true;
    Check m_check = Unchecked;
    bool m_radio = false;
    bool m_hasText = false;
    bool m_updated = false;
    QString m_text;
};

} // namespace desk
