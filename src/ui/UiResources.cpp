/*
 * Registers the "ui" resources on the first call only; a function-local static makes later calls
 * do nothing.
 */
#include "ui/UiResources.h"

#include <QtGlobal>

static void registerUiResources()
{
    Q_INIT_RESOURCE(ui);
}

void initUiResources()
{
    static const bool registered = (registerUiResources(), true);
    Q_UNUSED(registered);
}
