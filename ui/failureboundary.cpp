/*
 * Shows the exception being handled in the error box; it must be called inside a catch block.
 */
#include "failureboundary.h"

#include "messagebox.h"

#include <QString>

#include <exception>

void showCurrentFailure()
{
    try {
        throw;
    } catch (const std::exception &e) {
        showErrorWithFullStop(QString::fromUtf8(e.what()));
    } catch (...) {
        showErrorWithFullStop(QStringLiteral("Unknown error"));
    }
}
