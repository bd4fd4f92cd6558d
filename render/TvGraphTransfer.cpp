#include "render/TvGraphTransfer.h"

#include <osg/Drawable>
#include <osg/NodeVisitor>
#include <osg/StateSet>
#include <osgDB/Registry>

#include <sstream>

namespace {

// Each format with its options: images are written into the graph itself (ive's default).
struct Format {
    const char* extension;
    const char* options;
};

const Format Ive{"ive", ""};
const Format Osgb{"osgb", "WriteImageHint=IncludeData"};

// ive keeps a state set's render bin but not the rendering hint that chose it, nor the
// shader defines that OSG 3.6 added: a graph holding either goes as osgb.
class IveCarriesAll : public osg::NodeVisitor {
public:
    IveCarriesAll()
        : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN)
    {
    }
    bool carries() const { return m_carries; }

    void apply(osg::Node& node) override
    {
        check(node.getStateSet());
        traverse(node);
    }
    void apply(osg::Drawable& drawable) override { check(drawable.getStateSet()); }

private:
    void check(const osg::StateSet* state)
    {
        if (state && (state->getRenderingHint() != osg::StateSet::DEFAULT_BIN || !state->getDefineList().empty()))
            m_carries = false;
    }

    bool m_carries = true;
};

bool write(const Format& format, const osg::Node& node, std::string& bytes)
{
    osgDB::ReaderWriter* writer = osgDB::Registry::instance()->getReaderWriterForExtension(format.extension);
    if (!writer)
        return false;
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options(format.options);
    std::ostringstream out;
    if (!writer->writeNode(node, out, options.get()).success())
        return false;
    bytes = out.str();
    return true;
}

} // namespace

TvGraphTransfer::Encoded TvGraphTransfer::encode(const osg::Node& node)
{
    IveCarriesAll check;
    const_cast<osg::Node&>(node).accept(check); // visitors take nodes as modifiable; this one only looks
    Encoded encoded;
    for (const Format* format : {&Ive, &Osgb}) {
        if (format == &Ive && !check.carries())
            continue;
        if (write(*format, node, encoded.bytes)) {
            encoded.format = format->extension;
            break;
        }
    }
    return encoded;
}

osg::ref_ptr<osg::Node> TvGraphTransfer::decode(const std::string& format, const std::string& bytes)
{
    osgDB::ReaderWriter* reader = format.empty() ? nullptr : osgDB::Registry::instance()->getReaderWriterForExtension(format);
    if (!reader)
        return nullptr;
    std::istringstream in(bytes);
    return reader->readNode(in).getNode();
}
