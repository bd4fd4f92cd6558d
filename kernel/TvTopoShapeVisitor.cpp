#include "kernel/TvTopoShapeVisitor.h"

#include "kernel/CrashSignalGuard.h"
#include "kernel/MessageSinkPrinter.h"
#include "kernel/ShapeFileReader.h"
#include "kernel/ShapeTessellator.h"
#include "kernel/TessellationReporter.h"

#include <Standard_ErrorHandler.hxx>

#include <mutex>

namespace Vessik {

namespace {

// Open CASCADE's exchange readers keep their settings in globals, and the crash handlers
// are the whole process's: reads from several threads take turns.
std::recursive_mutex g_readMutex;

bool ReadAndReport(TvTopoShapeVisitor& visitor, TopoDS_Shape (*read)(const char*),
                   const char* fileName)
{
    // A damaged or hostile file makes Open CASCADE throw, or even fault, from deep inside
    // its readers and algorithms; the caller only learns that the read failed.
    const std::lock_guard<std::recursive_mutex> oneReadAtATime(g_readMutex);
    MessageSinkPrinter::RouteOpenCascadeMessages();
    const CrashSignalGuard crashGuard;
    try
    {
        OCC_CATCH_SIGNALS
        const TopoDS_Shape shape = read(fileName);
        if (shape.IsNull())
            return false;
        switch (ShapeTessellator().Tessellate(shape))
        {
        case ShapeTessellator::Outcome::Unbounded:
            return false;
        case ShapeTessellator::Outcome::NothingToMesh:
            return true;
        case ShapeTessellator::Outcome::Meshed:
            break;
        }
        TessellationReporter(visitor).Report(shape);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace

TvTopoShapeVisitor::TvTopoShapeVisitor() = default;

TvTopoShapeVisitor::~TvTopoShapeVisitor() = default;

void TvTopoShapeVisitor::VisitFace(const std::vector<float>&, const std::vector<std::uint32_t>&,
                                   const std::vector<float>&, const std::vector<float>&)
{
}

void TvTopoShapeVisitor::VisitEdge(const std::vector<float>&) {}

bool TvTopoShapeVisitor::ReadStep(const char* fileName)
{
    return ReadAndReport(*this, &ShapeFileReader::ReadStep, fileName);
}

bool TvTopoShapeVisitor::ReadIges(const char* fileName)
{
    return ReadAndReport(*this, &ShapeFileReader::ReadIges, fileName);
}

} // namespace Vessik
