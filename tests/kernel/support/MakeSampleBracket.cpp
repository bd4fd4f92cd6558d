// Writes the sample part shipped in samples/: make-sample-bracket samples/bracket.step
#include "tests/kernel/support/ShapeFixtures.h"

#include <Interface_Static.hxx>
#include <STEPControl_Controller.hxx>

#include <cstdio>

int main(int argc, char** argv)
{
    // Exactly one argument, the output path, is accepted; any other count prints usage and exits
    // with 2, which keeps it apart from a failed write's 1.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT.step\n", argv[0]);
        return 2;
    }
    // Init runs first so the STEP write parameters exist before the product name below is set on
    // them.
    STEPControl_Controller::Init();
    Interface_Static::SetCVal("write.step.product.name", "Angle bracket");
    if (!ShapeFixtures::WriteStep(ShapeFixtures::Bracket(), argv[1]))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
