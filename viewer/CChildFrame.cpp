/*
 * Hands window creation straight to the framework's child frame, changing nothing.
 */
#include "viewer/CChildFrame.h"

CChildFrame::CChildFrame() = default;

CChildFrame::~CChildFrame() = default;

bool CChildFrame::preCreateWindow()
{
    return desk::ChildFrame::preCreateWindow();
}
