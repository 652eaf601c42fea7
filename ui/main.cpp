#include "application.h"
#include "triangle.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(FormTriangle);
    return Application->Run();
}
