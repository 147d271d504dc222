#pragma once

// SIGTERM, SIGINT and SIGHUP, caught from the first line of main on, so that a request to end
// the program at any moment of its start still removes what it made: the reading child and its
// folder, the working copy.
void catchTerminationSignals();

// Whether one of them has arrived.
bool terminationRequested();

// Ends the program by the signal that arrived, with its default meaning, so that whoever started
// it sees it ended so; for a command line run, once what it made is gone.
[[noreturn]] void endAsRequested();

// A descriptor that becomes readable once one has arrived and stays so, for a wait that must
// end at once then; -1 before catchTerminationSignals or where it could not be set up.
int terminationNotice();

// Turns them into closing every window, so that a logout or a Ctrl+C still runs the window's
// close handler and the working copy is deleted. Catches them first if that is not yet done.
void closeWindowsOnTerminationSignals();
