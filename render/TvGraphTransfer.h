#pragma once

#include <osg/Node>
#include <osg/ref_ptr>

#include <string>

// How a graph read in a reader process crosses to the program: in OSG's own binary formats,
// images included. The ive format is written and read four times as fast as osgb, whose
// serializers are generic (60 against 200 ms for 4000 drawables), but knows less of OSG 3.6;
// a graph it cannot carry whole goes as osgb.
class TvGraphTransfer {
public:
    struct Encoded {
        std::string format; // a registry extension; empty when no format could carry the graph
        std::string bytes;
    };

    static Encoded encode(const osg::Node& node);
    static osg::ref_ptr<osg::Node> decode(const std::string& format, const std::string& bytes);
};
