#pragma once

// The process entry: prepares the log and the application object, connects
// the application's URL scheme, runs the event loop.
int qMain(int argc, char **argv);
