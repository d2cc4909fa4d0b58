#pragma once

// Loads the driver, builds the application and the main window, runs the
// event loop; returns the process exit code.
int runVexilator(int argc, char** argv);
