#pragma once

#include <TopoDS_Shape.hxx>

class XSControl_Reader;

namespace Vessik {

// Reads a STEP or IGES file into one shape holding every transferred root.
// A null shape means the file is missing, unreadable or transfers nothing.
// Open CASCADE exceptions pass through; the caller decides what a failure means.
class ShapeFileReader
{
public:
    static TopoDS_Shape ReadStep(const char* fileName);
    static TopoDS_Shape ReadIges(const char* fileName);

private:
    static TopoDS_Shape TransferAllRoots(XSControl_Reader& reader, const char* fileName);
};

} // namespace Vessik
