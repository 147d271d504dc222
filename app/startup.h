#pragma once

// Who the program is: its title (every message box's caption), its icon, the form's font as the
// application's, so that every control has it, and Qt's own texts in its language. Before any
// window is made.
void setApplicationIdentity();

// How it looks: the Sky style sheet. After setApplicationIdentity(): the sheet takes the fonts
// of some controls (the tab strip's) from the application font as it is when it is applied.
void applyApplicationLook();

// Everything the program does between creating the application object and creating its
// window, in order: its identity, its look, and the signals that close it.
void prepareApplication();
