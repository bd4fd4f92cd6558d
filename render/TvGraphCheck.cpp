/*
 * Walks every child of a node and makes each Geometry's primitive sets and arrays agree with the
 * length of its vertex array, counting every set or array it trims or drops. Each primitive set
 * gets a Verdict: Whole leaves it untouched, Cut means it was trimmed in place, and LeftOut
 * removes it. Plain runs, and element lists of points, lines, triangles or quads, can be cut.
 * Length lists, multi-runs and strip-like element sets are kept whole or dropped, and any other
 * set type is dropped.
 */
#include "render/TvGraphCheck.h"

#include <osg/Geometry>
#include <osg/PrimitiveSet>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// Sums are taken in 64 bits, so a large first plus count cannot wrap. For example, first 8 and
// count 4 end at 12, which does not fit 10 vertices.
bool runFits(std::int64_t first, std::int64_t count, unsigned vertexCount)
{
    return first >= 0 && count >= 0 && first + count <= std::int64_t(vertexCount);
}

// The lengths are drawn back to back from getFirst, so the set fits when their total ends within
// the vertices. For example, first 2 with lengths 3 and 4 ends at 9 and needs at least 9 vertices;
// a negative length fails at once.
bool lengthsFit(const osg::DrawArrayLengths& lengths, unsigned vertexCount)
{
    std::int64_t end = lengths.getFirst();
    for (GLsizei length : lengths) {
        if (length < 0)
            return false;
        end += length;
    }
    return runFits(lengths.getFirst(), end - lengths.getFirst(), vertexCount);
}

bool runsFit(const osg::MultiDrawArrays& runs, unsigned vertexCount)
{
    // Firsts and counts pair up by position; lists of different sizes cannot be paired, so the set
    // fails.
    const auto& firsts = runs.getFirsts();
    const auto& counts = runs.getCounts();
    if (firsts.size() != counts.size())
        return false;
    for (std::size_t i = 0; i < firsts.size(); ++i) {
        if (!runFits(firsts[i], counts[i], vertexCount))
            return false;
    }
    return true;
}

enum class Verdict { Whole, Cut, LeftOut };

Verdict whole(bool fits)
{
    // Maps an all-or-nothing check to a verdict; it never yields Cut.
    return fits ? Verdict::Whole : Verdict::LeftOut;
}

// A run of vertices that reaches past the last one keeps the part that exists.
Verdict trimRun(osg::DrawArrays& run, unsigned vertexCount)
{
    if (runFits(run.getFirst(), run.getCount(), vertexCount))
        return Verdict::Whole;
    // Past here the run overruns the vertices. If it starts inside them, it keeps the rest: first
    // 6, count 10 with 8 vertices becomes count 2.
    if (run.getFirst() < 0 || run.getCount() < 0 || unsigned(run.getFirst()) >= vertexCount)
        return Verdict::LeftOut;
    run.setCount(GLsizei(vertexCount - unsigned(run.getFirst())));
    return Verdict::Cut;
}

// Indices per primitive where primitives stand apart; zero where they share vertices
// (strips, fans, loops, polygons), so that one cannot go without the others.
unsigned separatePrimitiveSize(GLenum mode)
{
    switch (mode) {
    case GL_POINTS: return 1;
    case GL_LINES: return 2;
    case GL_TRIANGLES: return 3;
    case GL_QUADS: return 4;
    default: return 0;
    }
}

// Primitives that index past the last vertex go; the others stay, in their order.
template <typename Elements>
Verdict trimElements(Elements& elements, unsigned vertexCount)
{
    // The generic lambda compares indices of any width, whether ubyte, ushort or uint, with the
    // vertex count.
    const auto fits = [vertexCount](auto index) { return index < vertexCount; };
    if (std::all_of(elements.begin(), elements.end(), fits))
        return Verdict::Whole;
    const unsigned size = separatePrimitiveSize(elements.getMode());
    if (size == 0)
        return Verdict::LeftOut;
    auto kept = elements.begin();
    // Only whole primitives are visited, so a trailing partial group is dropped with the unfit
    // ones. For example, triangles 0 1 2, 3 9 4 and a lone 5 over 6 vertices keep only 0 1 2.
    for (auto primitive = elements.begin(); elements.end() - primitive >= std::ptrdiff_t(size); primitive += size) {
        if (std::all_of(primitive, primitive + size, fits))
            kept = std::copy(primitive, primitive + size, kept);
    }
    elements.erase(kept, elements.end());
    // Marks the indices modified, so that a buffer object built from them is updated.
    elements.dirty();
    return elements.empty() ? Verdict::LeftOut : Verdict::Cut;
}

Verdict check(osg::PrimitiveSet& set, unsigned vertexCount)
{
    switch (set.getType()) {
    case osg::PrimitiveSet::DrawArraysPrimitiveType:
        return trimRun(static_cast<osg::DrawArrays&>(set), vertexCount);
    case osg::PrimitiveSet::DrawArrayLengthsPrimitiveType:
        return whole(lengthsFit(static_cast<osg::DrawArrayLengths&>(set), vertexCount));
    case osg::PrimitiveSet::MultiDrawArraysPrimitiveType:
        return whole(runsFit(static_cast<osg::MultiDrawArrays&>(set), vertexCount));
    case osg::PrimitiveSet::DrawElementsUBytePrimitiveType:
        return trimElements(static_cast<osg::DrawElementsUByte&>(set), vertexCount);
    case osg::PrimitiveSet::DrawElementsUShortPrimitiveType:
        return trimElements(static_cast<osg::DrawElementsUShort&>(set), vertexCount);
    case osg::PrimitiveSet::DrawElementsUIntPrimitiveType:
        return trimElements(static_cast<osg::DrawElementsUInt&>(set), vertexCount);
    default:
        // Indirect drawing takes its counts from buffers that no file reader fills: there is
        // nothing to check them against.
        return Verdict::LeftOut;
    }
}

bool arrayFits(const osg::Array* array, unsigned vertexCount, unsigned primitiveSetCount)
{
    // An absent array is not drawn. An overall binding needs one entry, a per-set binding one
    // entry per set and a per-vertex binding one per vertex; other bindings are not read.
    if (!array)
        return true;
    switch (array->getBinding()) {
    case osg::Array::BIND_OVERALL: return array->getNumElements() >= 1;
    case osg::Array::BIND_PER_PRIMITIVE_SET: return array->getNumElements() >= primitiveSetCount;
    case osg::Array::BIND_PER_VERTEX: return array->getNumElements() >= vertexCount;
    default: return true; // not drawn
    }
}

} // namespace

TvGraphCheck::TvGraphCheck()
    : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN)
{
}

unsigned TvGraphCheck::makeDrawable(osg::Node& node)
{
    // A fresh visitor per call, so each count starts at zero.
    TvGraphCheck check;
    node.accept(check);
    return check.m_repairs;
}

void TvGraphCheck::apply(osg::Geometry& geometry)
{
    const osg::Array* vertices = geometry.getVertexArray();
    // With no vertex array, the count is 0, and every set that refers to a vertex is left out.
    const unsigned vertexCount = vertices ? vertices->getNumElements() : 0;
    // Arrays are checked after the sets, so a per-set binding is measured against the sets that
    // remain.
    checkPrimitiveSets(geometry, vertexCount);
    checkArrays(geometry, vertexCount);
}

void TvGraphCheck::checkPrimitiveSets(osg::Geometry& geometry, unsigned vertexCount)
{
    // Runs from last to first, so removing set i does not shift sets still unchecked; i-- > 0 also
    // handles zero sets.
    for (unsigned i = geometry.getNumPrimitiveSets(); i-- > 0;) {
        const Verdict verdict = check(*geometry.getPrimitiveSet(i), vertexCount);
        if (verdict == Verdict::Whole)
            continue;
        // A Cut set stays, trimmed in place, but it still counts as a repair.
        ++m_repairs;
        if (verdict == Verdict::LeftOut)
            geometry.removePrimitiveSet(i);
    }
}

void TvGraphCheck::checkArrays(osg::Geometry& geometry, unsigned vertexCount)
{
    const unsigned sets = geometry.getNumPrimitiveSets();
    // Each unfit array is detached through its own setter and counted once.
    const auto leaveOutUnfit = [&](const osg::Array* array, const std::function<void()>& leaveOut) {
        if (arrayFits(array, vertexCount, sets))
            return;
        leaveOut();
        ++m_repairs;
    };
    leaveOutUnfit(geometry.getNormalArray(), [&] { geometry.setNormalArray(nullptr); });
    leaveOutUnfit(geometry.getColorArray(), [&] { geometry.setColorArray(nullptr); });
    leaveOutUnfit(geometry.getSecondaryColorArray(), [&] { geometry.setSecondaryColorArray(nullptr); });
    leaveOutUnfit(geometry.getFogCoordArray(), [&] { geometry.setFogCoordArray(nullptr); });
    // Empty texture or attribute slots come back null, which arrayFits accepts.
    for (unsigned unit = 0; unit < geometry.getNumTexCoordArrays(); ++unit)
        leaveOutUnfit(geometry.getTexCoordArray(unit), [&] { geometry.setTexCoordArray(unit, nullptr); });
    for (unsigned index = 0; index < geometry.getNumVertexAttribArrays(); ++index)
        leaveOutUnfit(geometry.getVertexAttribArray(index), [&] { geometry.setVertexAttribArray(index, nullptr); });
}
