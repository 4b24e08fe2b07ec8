#pragma once

namespace landforge {

class MainWindow;

// The editor program: application identity, translators, the image
// library, the main window, the command line and the event loop. Returns
// the event loop's exit code.
int runEditor(int argc, char* argv[]);

// SIGTERM and SIGINT end the program as the Exit entry does, without a
// question: the open project is closed without saving and the event loop
// ends with status 0.
void installTerminationHandler(MainWindow* window);

} // namespace landforge
