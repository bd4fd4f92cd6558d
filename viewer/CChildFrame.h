#pragma once

#include "framework/document/ChildFrame.h"

// The document window around a model view or the start page; it adds nothing to the
// framework's.
class CChildFrame : public desk::ChildFrame {
    Q_OBJECT
public:
    CChildFrame();
    ~CChildFrame() override;

    bool preCreateWindow() override;
};
