#include "viewer/CMirocleApp.h"
#include "viewer/MirocleDeployment.h"
#include "viewer/MirocleResources.h"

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
    MirocleResources::install();
    return theApp.run(argc, argv);
}
