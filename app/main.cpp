#include "application.h"
#include "startup.h"
#include "tform1.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    prepareApplication();
    TForm1 form;
    form.show();
    return Application::exec();
}
