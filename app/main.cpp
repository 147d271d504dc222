#include "application.h"
#include "collectionfile.h"
#include "commandline.h"
#include "startup.h"
#include "tform1.h"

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

// The window, on the embedded collection or on file's. A refused file is said in the box, and
// the program ends without a window, having written nothing.
int runWindow(int argc, char *argv[], const QString &file)
{
    Application app(argc, argv);
    prepareApplication();
    std::optional<ConvertedCollection> collection;
    if (!file.isEmpty()) {
        collection = openCollectionFile(QCoreApplication::applicationFilePath(), file);
        if (!collection)
            return 1;
    }
    TForm1 form(collection ? collection->databaseFile : QString());
    collection.reset(); // the working copy is made: the converted file has done its part
    form.show();
    return Application::exec();
}

} // namespace

int main(int argc, char *argv[])
{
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
    case CommandLine::Action::ReadForParent: {
        QCoreApplication app(argc, argv);
        return readCollectionForParent(line.file, line.output);
    }
    case CommandLine::Action::Window: break;
    }
    return runWindow(argc, argv, line.file);
}
