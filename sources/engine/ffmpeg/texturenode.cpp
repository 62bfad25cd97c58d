/*
 * Creates a nearest-filtered GL texture without pixels and wraps it in a scene-graph node that
 * owns it, ready for the video player to upload pictures into.
 */
#include "engine/ffmpeg/texturenode.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace Quor::Ferlo::Engine::FFmpeg {

TextureFrame::TextureFrame()
{
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    gl->glGenTextures(1, &m_textureId);
    gl->glBindTexture(GL_TEXTURE_2D, m_textureId);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL's default minifying filter expects mipmaps, and this texture has none; with it the
    // texture would count as incomplete.
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    setFiltering(QSGTexture::Nearest);
}

TextureFrame::~TextureFrame()
{
    // Without a current context (the window already gone) the name went
    // with the context.
    if (QOpenGLContext *context = QOpenGLContext::currentContext())
        context->functions()->glDeleteTextures(1, &m_textureId);
}

void TextureFrame::bind()
{
    QOpenGLContext::currentContext()->functions()->glBindTexture(GL_TEXTURE_2D, m_textureId);
}

TextureNode::TextureNode()
    : m_frame(new TextureFrame)
{
    setTexture(m_frame);
    // The node now deletes the texture in its own destructor, so m_frame is a plain pointer that
    // must not be deleted here.
    setOwnsTexture(true);
    setRect(0, 0, 1, 1);
}

TextureNode::~TextureNode() = default;

} // namespace Quor::Ferlo::Engine::FFmpeg
