#include "ui/TitleBarBridge.h"

#include "ui/CMyMainTop.h"

TitleBarBridge::TitleBarBridge(CMyMainTop *titleBar)
    : QObject(titleBar)
    , pTitleBar(titleBar)
{
}

void TitleBarBridge::onClose()
{
    pTitleBar->onClose();
}

void TitleBarBridge::onMaxNormal()
{
    pTitleBar->onMaxNormal();
}

void TitleBarBridge::onMinimal()
{
    pTitleBar->onMinimal();
}

void TitleBarBridge::onButtonPress()
{
    pTitleBar->onButtonPress();
}
