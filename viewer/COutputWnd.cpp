#include "viewer/COutputWnd.h"

#include "framework/core/Resources.h"
#include "framework/look/RegularFont.h"
#include "framework/tabs/TabControl.h"
#include "framework/widgets/WindowOwner.h"
#include "viewer/COutputList.h"
#include "viewer/MirocleDeployment.h"
#include "viewer/MirocleIds.h"

COutputWnd::COutputWnd(const desk::DockPane::Options& options, QWidget* parent) : desk::DockPane(options, parent) {}

COutputWnd::~COutputWnd() = default;

bool COutputWnd::OnCreate()
{
    m_tabCtrl = new desk::TabControl(desk::TabStyle::Flat, desk::TabControl::Location::Bottom, this);
    // The lists report to this pane, not to the tab control that holds them.
    desk::setOwnerWindow(m_tabCtrl, this);
    m_listLog = new COutputList(m_tabCtrl);
    m_listDebug = new COutputList(m_tabCtrl);
    m_listFind = new COutputList(m_tabCtrl);
    // Made like the log list, but never given a tab: they keep a zero size.
    for (COutputList* hidden : {m_listDebug, m_listFind}) {
        desk::setOwnerWindow(hidden, this);
        hidden->setGeometry(0, 0, 0, 0);
    }
    UpdateFonts();

    m_tabCtrl->addTab(m_listLog, desk::Resources::instance().string(mirocle::ids::LogTabString), 0, true);
    m_listLog->addString(QStringLiteral(">: Welcome to use Tolvane Viewer."));
    m_listLog->addString(QStringLiteral(">: ") + QString::fromUtf8(mirocle::kStartPageAddressWithoutScheme));
    setContent(m_tabCtrl);
    return true;
}

void COutputWnd::UpdateFonts()
{
    for (COutputList* list : {m_listLog, m_listDebug, m_listFind})
        if (list)
            list->setFont(desk::RegularFont::font());
}
