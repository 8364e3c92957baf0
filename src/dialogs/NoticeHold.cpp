// Notice windows kept back while a modal run goes on.
#include "dialogs/NoticeHold.h"

#include "platform/ui/ModalRun.h"
#include "platform/ui/Window.h"

using namespace Platform;

CNoticeHold::CNoticeHold(const HWND& window)
    : m_hWnd(window), m_nListener(CModalRun::AddListener([this](bool running) { OnModalRun(running); })) {}

CNoticeHold::~CNoticeHold() { CModalRun::RemoveListener(m_nListener); }

void CNoticeHold::Show() {
    m_bWanted = true;
    if (!CModalRun::IsRunning() && IsWindow(m_hWnd)) ShowWindow(m_hWnd, SW_SHOWNA);
}

void CNoticeHold::Hide() {
    m_bWanted = false;
    if (IsWindow(m_hWnd)) ShowWindow(m_hWnd, SW_HIDE);
}

void CNoticeHold::OnModalRun(bool running) {
    if (!m_bWanted || !IsWindow(m_hWnd)) return;
    ShowWindow(m_hWnd, running ? SW_HIDE : SW_SHOWNA);
}
