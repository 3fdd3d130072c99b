#pragma once
// The pictures built into the program (widgets.qrc). The widgets that use them call this first,
// because a resource in a static library is only registered on request.
void initWidgetResources();
