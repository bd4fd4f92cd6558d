#pragma once

#include "kernel/TvTopoShapeVisitor.h"

#include <osgDB/ReaderWriter>

#include <string>

// Bodies shared by the STEP, IGES and volume readers.
namespace ReaderWriterCommon {

using KernelRead = bool (Vessik::TvTopoShapeVisitor::*)(const char*);

// Reads the file through the geometry kernel; the result holds the filled geode, or no
// object at all when the kernel fails.
osgDB::ReaderWriter::ReadResult ReadWithKernel(const std::string& path, KernelRead read);

// These formats are never written.
osgDB::ReaderWriter::WriteResult RefuseWrite(const std::string& fileName);

} // namespace ReaderWriterCommon
