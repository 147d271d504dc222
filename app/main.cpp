/*
 * Parses the command line before any application object exists. Help, version and wrong use are
 * answered with plain output. Conversion runs under a core application that needs no display.
 * Otherwise the window starts, and the reading of a given file begins before the window is made.
 */
#include "application.h"
#include "collectionfile.h"
#include "commandline.h"
#include "terminationsignals.h"
#include "window.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <optional>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(qUtf8Printable(text), stream);
}

} // namespace

int main(int argc, char *argv[])
{
    catchTerminationSignals(); // before any child or folder is made
    const CommandLine line = parseCommandLine(argumentsOf(argc, argv));
    switch (line.action) {
    case CommandLine::Action::Help: print(stdout, helpText()); return 0;
    case CommandLine::Action::Version:
        print(stdout, QStringLiteral("fangxia " FANGXIA_VERSION "\n"));
        return 0;
    case CommandLine::Action::WrongUse:
        print(stderr, QStringLiteral("fangxia: %1\n\n%2").arg(line.error, helpText()));
        return 2;
    case CommandLine::Action::Convert: {
        QCoreApplication app(argc, argv);
        return convertCollection(line.file, line.output, line.form);
    }
    case CommandLine::Action::Window: break;
    }
    Application app(argc, argv);
    // The reading starts before runWindow prepares the application and builds the form, and it
    // lives in main's frame until the event loop returns.
    std::optional<IsolatedReading> reading;
    if (!line.file.isEmpty())
        reading.emplace(readerProgram(), line.file, terminationNotice());
    return runWindow(reading ? &*reading : nullptr);
}
