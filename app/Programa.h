#pragma once

class QApplication;

// Program entry: the fixed regional formats, hints, the interface hooks of
// the core, the data module's start-up and the main window. Returns the
// process exit code.
int ExecutarPrograma(QApplication &app);
