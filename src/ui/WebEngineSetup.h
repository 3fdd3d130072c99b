#pragma once
// The web engine behind the main window's HTML title bar: a lean configuration set before the
// application object exists, the check whether the engine can start at all, and the library of
// the web title bar. The engine ends the whole program when it cannot start (for example run as
// root with its sandbox on), so the check comes before the first web view; when it fails the
// window keeps its plain title bar.

// Before QApplication: unless the environment already says otherwise, the engine renders the one
// local page in the program's own process (no helper processes), without a GPU, with software
// drawing, and without OpenGL for the windows. The variables the user set are kept as they are.
void prepareWebEngine();

// Why the web engine cannot start here, as one line for standard error; empty when it can
// (prepareWebEngine() came before the application object, the engine may run as this user,
// its helper program is there).
class QString;
QString webEngineUnavailableReason();

// The web title bar's library, loaded on first use and kept for the life of the program. It is
// looked for on Qt's library path (QCoreApplication::libraryPaths(): the program's folder and its
// plugins/ folder among them). Null when it cannot be loaded; then *why says why.
class WebTitleBarFactory;
constexpr char kWebTitleBarLibrary[] = "quillmark_webtitlebar";
WebTitleBarFactory *webTitleBarFactory(QString *why);
