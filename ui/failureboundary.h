#pragma once

// Inside a catch block: the failure being handled, shown in the error box.
void showCurrentFailure();

// Runs action and shows its failure, if any, in the error box. Every way in from Qt to the
// program's code goes through here: Qt is built without exception support, so a failure
// unwinding through its frames would skip their clean-up (a leak or a stale index each time).
template<typename Action>
void guarded(Action &&action)
{
    try {
        action();
    } catch (...) {
        showCurrentFailure();
    }
}
