#pragma once

#include <osg/Image>
#include <osg/StateSet>
#include <osg/Texture2D>
#include <osg/ref_ptr>
#include <osgDB/Options>

#include <map>
#include <string>
#include <utility>

struct aiMaterial;
struct aiScene;
struct aiTexture;

// Turns the materials of an imported scene into OSG state: lighting colours, transparency,
// two-sided lighting and the diffuse texture, which comes from the file itself when embedded
// or from an image file found next to the model. Each state set is made once and shared.
class OsgMaterialBuilder
{
public:
    OsgMaterialBuilder(const aiScene& scene, const osgDB::Options* options);

    // A mesh with vertex colours lets them stand for the material's ambient and diffuse colours.
    osg::ref_ptr<osg::StateSet> stateSetFor(unsigned materialIndex, bool vertexColours);

private:
    osg::ref_ptr<osg::StateSet> convert(const aiMaterial& material, bool vertexColours);
    osg::ref_ptr<osg::Texture2D> diffuseTexture(const aiMaterial& material);
    osg::ref_ptr<osg::Image> embeddedImage(const aiTexture& texture) const;
    osg::ref_ptr<osg::Image> imageFile(const std::string& name) const;

    const aiScene& scene_;
    osg::ref_ptr<const osgDB::Options> options_;
    std::map<std::pair<unsigned, bool>, osg::ref_ptr<osg::StateSet>> stateSets_;
    std::map<std::string, osg::ref_ptr<osg::Texture2D>> textures_;
};
