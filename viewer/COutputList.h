#pragma once

#include "framework/core/CommandTarget.h"
#include "framework/widgets/ListBox.h"

// A list of the output pane. Its context menu offers Copy and Clear, which only say so, and
// Hide, which hides the pane around it.
class COutputList : public desk::ListBox, public desk::CommandTarget {
    Q_OBJECT
public:
    explicit COutputList(QWidget* parent = nullptr);
    ~COutputList() override;

    void OnContextMenu(const QPoint& screenPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnEditCopy();
    void OnEditClear();
    void OnViewOutput();
};
