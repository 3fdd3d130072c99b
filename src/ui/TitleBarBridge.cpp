/*
 * Each slot forwards unchanged to the same-named title bar method; the title bar also parents the
 * bridge, so the bridge is deleted with it.
 */
#include "ui/TitleBarBridge.h"

#include "ui/CMyMainTop.h"

TitleBarBridge::TitleBarBridge(CMyMainTop *titleBar)
    : QObject(titleBar), m_titleBar(titleBar)
{
}

void TitleBarBridge::onClose()
{
    m_titleBar->onClose();
}

void TitleBarBridge::onMaxNormal()
{
    m_titleBar->onMaxNormal();
}

void TitleBarBridge::onMinimal()
{
    m_titleBar->onMinimal();
}

void TitleBarBridge::onButtonPress()
{
    m_titleBar->onButtonPress();
}
