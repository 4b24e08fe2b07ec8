/*
 * Passes the command line on to runEditor, whose result becomes the exit code.
 */
#include "mainwindow/Application.h"

int main(int argc, char* argv[]) { return landforge::runEditor(argc, argv); }
