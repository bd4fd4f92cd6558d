#include "viewer/CMirocleApp.h"
#include "viewer/MirocleDeployment.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

bool asksForVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (asksForVersion(argc, argv)) {
        std::printf("%s (%s) %s\n%s\n", mirocle::kProductName, mirocle::kInternalName, mirocle::kFileVersion,
                    mirocle::kCopyrightLine);
        return 0;
    }
    // The start page's browser shares its GL contexts with the toolkit's; set before it starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return theApp.run(argc, argv);
}
