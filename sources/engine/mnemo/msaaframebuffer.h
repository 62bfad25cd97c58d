#pragma once

#include <QRect>
#include <QSize>
#include <QtGui/qopengl.h>

class QOpenGLExtraFunctions;

namespace Quor::Ferlo::Engine {

// The scene frame's render target: a colour texture (what the scene-graph
// node shows) with a resolve framebuffer, and, with multisampling, a
// multisampled colour and depth framebuffer blitted into it once per frame.
// Sizes are in pixels: the item size times the root UI item's scale.
//
// The framebuffer is rebuilt only when the flag, the sample count or a
// pixel size really changes; the sample count is clamped to the context's
// GL_MAX_SAMPLES (asking for more would leave the image blank). An
// incomplete framebuffer is reported ("Fbo_MSAA FramebufferStatus: <n>",
// debug level) and drawn into regardless: nothing shows. Needs the GL
// context current in every call; destroys its objects in the destructor.
class MsaaFramebuffer
{
public:
    MsaaFramebuffer() = default;
    MsaaFramebuffer(const MsaaFramebuffer &) = delete;
    MsaaFramebuffer &operator=(const MsaaFramebuffer &) = delete;
    ~MsaaFramebuffer();

    // Generates the texture with the settings' antialiasing and builds at 0 x 0.
    void create();
    // Item size in pixels before the root scale.
    void resize(bool multisample, int samples, uint width, uint height);
    // The pixel size of the target of an item that size (the root scale applied).
    static QSize pixelSize(uint width, uint height);
    // The framebuffer to draw into.
    void bind();
    // Blits the samples into the texture (with multisampling), then binds
    // the context's default framebuffer; with an area (pixels, y down), only
    // there: the rest of the texture keeps its picture.
    void resolve(const QRect &area = QRect());
    void rebuild();
    // Deletes the framebuffers and renderbuffers; the texture stays.
    void destroyObjects();

    int width() const { return m_width; }
    int height() const { return m_height; }
    GLuint texture() const { return m_colourTexture; }
    // The framebuffer whose colour attachment is the texture (to read it back).
    GLuint resolveFramebuffer() const { return m_resolveFramebuffer; }
    bool multisample() const { return m_multisample; }
    // The count asked for; the framebuffer has at most the context's maximum.
    int samples() const { return m_samples; }
    int effectiveSamples() const;
    // How many times the objects were built.
    int rebuildCount() const { return m_rebuilds; }

private:
    void bindFramebuffer(GLenum target, GLuint name);
    void checkStatus();

    QOpenGLExtraFunctions *m_gl = nullptr;
    int m_width = 0;
    int m_height = 0;
    GLuint m_colourTexture = 0;
    GLuint m_resolveFramebuffer = 0;
    GLuint m_multisampleFramebuffer = 0;
    GLuint m_multisampleColour = 0;
    GLuint m_depthBuffer = 0;
    bool m_multisample = false;
    int m_samples = 0;
    int m_rebuilds = 0;
};

} // namespace Quor::Ferlo::Engine
