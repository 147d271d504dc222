#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into closing every window, so that a logout or a Ctrl+C
// still runs the window's close handler and the working copy is deleted.
void closeWindowsOnTerminationSignals();
