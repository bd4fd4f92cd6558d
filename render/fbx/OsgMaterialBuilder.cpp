/*
 * Turns Assimp materials into OSG state sets for fixed-function drawing. stateSetFor caches one
 * state set per material index and vertex-colour flag; convert fills it with an osg::Material from
 * lightingMaterial, blending for partial opacity, two-sided lighting and a diffuse texture on unit
 * 0. diffuseTexture caches textures by path and takes the image from the scene's embedded
 * textures, decoded by the registry's readers, or from a file found through the options' search
 * paths.
 */
#include "render/fbx/OsgMaterialBuilder.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <osg/BlendFunc>
#include <osg/LightModel>
#include <osg/Material>
#include <osg/Notify>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace {

// OSG's fixed-function lighting takes exponents up to 128.
constexpr float MaxShininess = 128.0f;

// The file's alpha is ignored: transparency comes from the separate opacity key, applied in
// lightingMaterial.
osg::Vec4 colour(const aiMaterial& material, const char* key, unsigned type, unsigned index,
                 const osg::Vec4& fallback)
{
    aiColor4D c;
    if (material.Get(key, type, index, c) != aiReturn_SUCCESS)
        return fallback;
    return osg::Vec4(c.r, c.g, c.b, 1.0f);
}

// A NaN or infinite value also falls back, so it never reaches the clamps that use it.
float number(const aiMaterial& material, const char* key, unsigned type, unsigned index, float fallback)
{
    float value = fallback;
    material.Get(key, type, index, value);
    return std::isfinite(value) ? value : fallback;
}

osg::ref_ptr<osg::Material> lightingMaterial(const aiMaterial& material, bool vertexColours)
{
    osg::ref_ptr<osg::Material> m = new osg::Material();
    // Clamped, so an opacity of 1.5 draws opaque and -0.2 fully transparent.
    const float opacity = std::clamp(number(material, AI_MATKEY_OPACITY, 1.0f), 0.0f, 1.0f);
    auto withOpacity = [opacity](osg::Vec4 c) {
        c.a() = opacity;
        return c;
    };
    const float specularStrength = number(material, AI_MATKEY_SHININESS_STRENGTH, 1.0f);
    osg::Vec4 specular = colour(material, AI_MATKEY_COLOR_SPECULAR, osg::Vec4(0, 0, 0, 1));
    // Example: specular (0.5,0.5,0.5) with strength 2 gives (1,1,1); the alpha scaled along with
    // it is replaced by the opacity.
    specular *= specularStrength;
    m->setDiffuse(osg::Material::FRONT_AND_BACK,
                  withOpacity(colour(material, AI_MATKEY_COLOR_DIFFUSE, osg::Vec4(0.8f, 0.8f, 0.8f, 1))));
    m->setAmbient(osg::Material::FRONT_AND_BACK,
                  withOpacity(colour(material, AI_MATKEY_COLOR_AMBIENT, osg::Vec4(0.2f, 0.2f, 0.2f, 1))));
    m->setSpecular(osg::Material::FRONT_AND_BACK, withOpacity(specular));
    m->setEmission(osg::Material::FRONT_AND_BACK,
                   withOpacity(colour(material, AI_MATKEY_COLOR_EMISSIVE, osg::Vec4(0, 0, 0, 1))));
    // An exponent of 200 becomes 128; a negative one becomes 0.
    m->setShininess(osg::Material::FRONT_AND_BACK,
                    std::clamp(number(material, AI_MATKEY_SHININESS, 0.0f), 0.0f, MaxShininess));
    // Vertex colours then take the place of the material's ambient and diffuse colours.
    if (vertexColours)
        m->setColorMode(osg::Material::AMBIENT_AND_DIFFUSE);
    return m;
}

} // namespace

OsgMaterialBuilder::OsgMaterialBuilder(const aiScene& scene, const osgDB::Options* options)
    : scene_(scene)
    , options_(options)
{
}

osg::ref_ptr<osg::StateSet> OsgMaterialBuilder::stateSetFor(unsigned materialIndex, bool vertexColours)
{
    if (materialIndex >= scene_.mNumMaterials || !scene_.mMaterials[materialIndex])
        return nullptr;
    // The flag is part of the key because it changes the colour mode, so one material can yield
    // two state sets. Taking the reference inserts an empty slot, filled by convert on first use.
    osg::ref_ptr<osg::StateSet>& stateSet = stateSets_[{materialIndex, vertexColours}];
    if (!stateSet)
        stateSet = convert(*scene_.mMaterials[materialIndex], vertexColours);
    return stateSet;
}

osg::ref_ptr<osg::StateSet> OsgMaterialBuilder::convert(const aiMaterial& material, bool vertexColours)
{
    osg::ref_ptr<osg::StateSet> stateSet = new osg::StateSet();
    aiString name;
    if (material.Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS)
        stateSet->setName(name.C_Str());

    osg::ref_ptr<osg::Material> lighting = lightingMaterial(material, vertexColours);
    stateSet->setAttributeAndModes(lighting);
    // This alpha is the clamped opacity; below 1 the state set blends and goes to the transparent
    // bin, drawn after opaque geometry.
    if (lighting->getDiffuse(osg::Material::FRONT).a() < 1.0f) {
        stateSet->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        stateSet->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    }
    int twoSided = 0;
    // Two-sided lighting only when the key is present and non-zero.
    if (material.Get(AI_MATKEY_TWOSIDED, twoSided) == aiReturn_SUCCESS && twoSided) {
        osg::ref_ptr<osg::LightModel> lightModel = new osg::LightModel();
        lightModel->setTwoSided(true);
        stateSet->setAttributeAndModes(lightModel);
    }
    if (osg::ref_ptr<osg::Texture2D> texture = diffuseTexture(material))
        stateSet->setTextureAttributeAndModes(0, texture);
    return stateSet;
}

osg::ref_ptr<osg::Texture2D> OsgMaterialBuilder::diffuseTexture(const aiMaterial& material)
{
    aiString path;
    if (material.GetTexture(aiTextureType_DIFFUSE, 0, &path) != aiReturn_SUCCESS || path.length == 0)
        return nullptr;
    const std::string key = path.C_Str();
    auto known = textures_.find(key);
    if (known != textures_.end())
        return known->second;

    const aiTexture* embedded = scene_.GetEmbeddedTexture(key.c_str());
    osg::ref_ptr<osg::Image> image = embedded ? embeddedImage(*embedded) : imageFile(key);
    osg::ref_ptr<osg::Texture2D> texture;
    if (image) {
        texture = new osg::Texture2D(image);
        // REPEAT lets texture coordinates outside 0..1 tile the image.
        texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
        texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    } else {
        OSG_WARN << "ReaderWriterFBX: texture \"" << key << "\" could not be read" << std::endl;
    }
    // A failed texture is cached as null too, so each path is searched for and warned about once.
    textures_[key] = texture;
    return texture;
}

osg::ref_ptr<osg::Image> OsgMaterialBuilder::embeddedImage(const aiTexture& texture) const
{
    // FBX embeds image files (PNG, JPEG, ...): Assimp hands them over undecoded, with the size
    // in mWidth and a height of zero, and the registry's image readers decode them.
    if (texture.mHeight != 0 || !texture.pcData || texture.mWidth == 0)
        return nullptr;
    // The hint names the registry's reader, which may load a plug-in of that name: a hint
    // that is no plain extension is not followed.
    const std::string extension = osgDB::convertToLowerCase(texture.achFormatHint);
    // all_of holds for an empty string, hence the separate empty check; "png" passes, "../png"
    // does not.
    const bool plain = std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c); });
    if (extension.empty() || !plain)
        return nullptr;
    osgDB::ReaderWriter* reader = osgDB::Registry::instance()->getReaderWriterForExtension(extension);
    if (!reader)
        return nullptr;
    // Copies the mWidth bytes of the still-encoded image file into a stream for the reader.
    std::istringstream in(std::string(reinterpret_cast<const char*>(texture.pcData), texture.mWidth));
    osgDB::ReaderWriter::ReadResult result = reader->readImage(in, options_.get());
    return result.getImage();
}

osg::ref_ptr<osg::Image> OsgMaterialBuilder::imageFile(const std::string& name) const
{
    // Files often keep the absolute path of the machine they were made on; the image is then
    // looked for by its bare name next to the model.
    const std::string portable = osgDB::convertFileNameToUnixStyle(name);
    // Example: "C:\models\wood.png" is looked for as "C:/models/wood.png", then as "wood.png".
    std::string found = osgDB::findDataFile(portable, options_.get());
    if (found.empty())
        found = osgDB::findDataFile(osgDB::getSimpleFileName(portable), options_.get());
    if (found.empty())
        return nullptr;
    return osgDB::readRefImageFile(found, options_.get());
}
