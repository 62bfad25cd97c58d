#pragma once

#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QSize>

namespace Quor::Ferlo::Engine::FFmpeg {

// A GL texture of the scene graph that the video player fills itself through
// a pixel-unpack buffer. Created and deleted on the scene-graph thread, with
// the window's GL context current.
class TextureFrame : public QSGTexture
{
    Q_OBJECT

public:
    TextureFrame();
    ~TextureFrame() override;

    int textureId() const override { return int(m_textureId); }
    QSize textureSize() const override { return m_size; }
    bool hasAlphaChannel() const override { return false; }
    bool hasMipmaps() const override { return false; }
    void bind() override;

    void setSize(const QSize &size) { m_size = size; }

    // Whether a picture has been uploaded; until then the texture has no
    // image and must not be drawn.
    bool hasImage() const { return m_hasImage; }
    void setHasImage() { m_hasImage = true; }

private:
    unsigned int m_textureId = 0;
    bool m_hasImage = false;
    QSize m_size{1, 1};
};

// The node that draws one TextureFrame; it owns the texture.
class TextureNode : public QSGSimpleTextureNode
{
public:
    TextureNode();
    ~TextureNode() override;

    TextureFrame *frame() const { return m_frame; }

private:
    TextureFrame *m_frame;
};

} // namespace Quor::Ferlo::Engine::FFmpeg
