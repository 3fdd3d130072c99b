/*
 * Registers the built-in widget pictures once, on the first call only.
 */
#include "widgets/WidgetResources.h"

#include <QtGlobal>

static void registerWidgetResources()
{
    Q_INIT_RESOURCE(widgets);
}

void initWidgetResources()
{
    static const bool registered = (registerWidgetResources(), true);
    Q_UNUSED(registered);
}
