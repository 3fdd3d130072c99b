#pragma once
// The web engine behind the main window's HTML title bar: a lean configuration set before the
// application object exists, and the check whether the engine can start at all. The engine
// ends the whole program when it cannot start (for example run as root with its sandbox on), so
// the check comes before the first web view; when it fails the window keeps its plain title bar.

// Before QApplication: unless the environment already says otherwise, the engine renders the one
// local page in the program's own process (no helper processes), without a GPU, with software
// drawing, and without OpenGL for the windows. The variables the user set are kept as they are.
void prepareWebEngine();

// Why the web engine cannot start here, as one line for standard error; empty when it can.
class QString;
QString webEngineUnavailableReason();
