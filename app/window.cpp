#include "window.h"

#include "application.h"
#include "collectionfile.h"
#include "startup.h"
#include "terminationsignals.h"
#include "tform1.h"

#include <optional>

int runWindow(IsolatedReading *reading, const std::function<void(TForm1 &)> &shown)
{
    prepareApplication();
    std::optional<ConvertedCollection> collection;
    TForm1::CollectionFile collectionFile;
    if (reading) {
        collectionFile = [&]() -> std::optional<QString> {
            collection = openCollectionFile(*reading);
            if (!collection)
                return std::nullopt;
            return collection->databaseFile;
        };
    }
    TForm1 form(collectionFile);
    if (form.collectionRefused())
        return 1;
    // A termination request closed the start's box: the program ends.
    if (terminationRequested())
        return 0;
    collection.reset(); // the working copy is made: the converted file has done its part
    if (reading)
        form.showCollectionFile(reading->file());
    form.setCollectionReader(&readCollectionForWindow);
    form.show();
    if (shown)
        shown(form);
    return Application::exec();
}
