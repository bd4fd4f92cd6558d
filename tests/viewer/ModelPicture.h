#pragma once

#include "X11Desktop.h"

// What a grab of a model view shows: the render view's dark background, light grey faces,
// dark grey edge lines, and anything else the model put there.
class ModelPicture {
public:
    explicit ModelPicture(WindowPicture picture);

    bool empty() const { return m_picture.empty(); }
    int pixelCount() const { return m_picture.width * m_picture.height; }
    int backgroundPixels() const { return m_background; }
    int facePixels() const { return m_faces; }
    int edgePixels() const { return m_edges; }
    // Pixels that are not background: whatever the model put there.
    int modelPixels() const { return pixelCount() - m_background; }
    // The share of background among the pixels round the picture's edge: a view drawn whole at
    // its present size shows its background all round the model.
    double edgeBackgroundShare() const;
    // Pixels that differ between two pictures of the same view.
    int differingPixels(const ModelPicture& other) const;
    // The block of background (and what lies on it): where a view's picture lies inside a
    // larger one, a printed page. Empty when there is no background.
    ModelPicture backgroundPart() const;
    int width() const { return m_picture.width; }
    int height() const { return m_picture.height; }

private:
    WindowPicture m_picture;
    int m_background = 0;
    int m_faces = 0;
    int m_edges = 0;
};
