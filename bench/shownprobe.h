#pragma once

#include <functional>

class QWidget;

// Runs then() once the shown window has been exposed and painted, from the event loop.
void whenShown(QWidget &window, std::function<void()> then);

// Any modal box that comes up ends the process with its text on stderr: nobody is there to
// answer it, and a benchmark must never wait.
void failOnMessageBox();

// Prints the start-up report, "<CLOCK_MONOTONIC ns> <peak RSS kB>", and quits the application.
void reportStarted();
