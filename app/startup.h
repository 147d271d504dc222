#pragma once

// Everything the program does between creating the application object and creating its
// window, in order: who it is, its icon, the form's font, the Sky look, and the signals that
// close it.
void prepareApplication();
