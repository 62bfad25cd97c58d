/*
 * Builds the off-screen image that a scene frame is drawn into and turns its samples into the
 * texture that is shown. A frame goes bind, draw, resolve, and create must come first because it
 * fetches the GL functions that building and binding use through m_gl. The texture name lasts from
 * create to the destructor, while the framebuffers and renderbuffers around it are replaced by
 * each rebuild. Without multisampling the resolve framebuffer is itself the drawing target, so
 * resolve then only switches framebuffers.
 */
#include "engine/mnemo/msaaframebuffer.h"

#include "engine/rootuicontrol.h"
#include "system/coreoptions.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace Quor::Ferlo::Engine {

namespace {

// Read once per context kind: the most samples a renderbuffer may have.
int maxSamples(QOpenGLExtraFunctions *gl)
{
    GLint max = 0;
    gl->glGetIntegerv(GL_MAX_SAMPLES, &max);
    return max;
}

} // namespace

MsaaFramebuffer::~MsaaFramebuffer()
{
    // m_gl stays null until create, so an object that was never created has nothing to delete and
    // needs no context here.
    if (!m_gl)
        return;
    destroyObjects();
    if (m_colourTexture)
        m_gl->glDeleteTextures(1, &m_colourTexture);
}

void MsaaFramebuffer::create()
{
    m_gl = QOpenGLContext::currentContext()->extraFunctions();
    m_width = m_height = 0;
    // The names must be zero before rebuild below, because destroyObjects deletes each name that
    // is not.
    m_colourTexture = m_resolveFramebuffer = m_multisampleFramebuffer = m_multisampleColour = m_depthBuffer = 0;
    const System::CoreOptions *options = System::CoreOptions::instance();
    m_multisample = options && options->useAntialiasing();
    m_samples = options ? int(options->antialiasingSamples()) : 0;
    m_gl->glGenTextures(1, &m_colourTexture);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_colourTexture);
    m_gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Only level 0 of the texture is ever filled. GL's default minifying filter expects mipmaps
    // and would leave the texture incomplete.
    m_gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    rebuild();
}

void MsaaFramebuffer::destroyObjects()
{
    if (m_resolveFramebuffer)
        m_gl->glDeleteFramebuffers(1, &m_resolveFramebuffer);
    if (m_multisampleColour)
        m_gl->glDeleteRenderbuffers(1, &m_multisampleColour);
    if (m_depthBuffer)
        m_gl->glDeleteRenderbuffers(1, &m_depthBuffer);
    if (m_multisampleFramebuffer)
        m_gl->glDeleteFramebuffers(1, &m_multisampleFramebuffer);
    // Zeroed names make a second call harmless, such as the destructor after a rebuild.
    m_resolveFramebuffer = m_multisampleColour = m_depthBuffer = m_multisampleFramebuffer = 0;
}

int MsaaFramebuffer::effectiveSamples() const
{
    // A request for 16 samples on a context that allows 8 gives 8. Before create there is no
    // context to ask, so the request comes back unclamped.
    return m_gl ? qBound(0, m_samples, maxSamples(m_gl)) : m_samples;
}

void MsaaFramebuffer::bindFramebuffer(GLenum target, GLuint name)
{
    // Name 0 stands for the context's own default framebuffer, which under Qt need not be GL's
    // framebuffer 0.
    m_gl->glBindFramebuffer(target, name ? name : QOpenGLContext::currentContext()->defaultFramebufferObject());
}

void MsaaFramebuffer::checkStatus()
{
    // Looks at whatever is bound to GL_FRAMEBUFFER, so it has to follow the attachments directly,
    // before the next bind.
    const GLenum status = m_gl->glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        qDebug().nospace() << "Fbo_MSAA FramebufferStatus: " << uint(status);
}

void MsaaFramebuffer::rebuild()
{
    ++m_rebuilds;
    destroyObjects();
    m_gl->glBindTexture(GL_TEXTURE_2D, m_colourTexture);
    // New storage goes under the old texture name, so a name handed out by texture() stays valid
    // across rebuilds. The null data leaves the pixels undefined until the next draw.
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    m_gl->glGenFramebuffers(1, &m_resolveFramebuffer);
    m_gl->glGenRenderbuffers(1, &m_depthBuffer);

    if (m_multisample) {
        // Colour and depth must be given the same sample count, or the framebuffer is incomplete.
        const int samples = effectiveSamples();
        m_gl->glGenRenderbuffers(1, &m_multisampleColour);
        m_gl->glGenFramebuffers(1, &m_multisampleFramebuffer);
        m_gl->glBindRenderbuffer(GL_RENDERBUFFER, m_multisampleColour);
        m_gl->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, m_width, m_height);
        m_gl->glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
        m_gl->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, m_width, m_height);
        m_gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
        bindFramebuffer(GL_FRAMEBUFFER, m_resolveFramebuffer);
        // Colour is all that gets resolved, so here the resolve framebuffer has no depth
        // attachment. The depth buffer belongs to the multisampled one.
        m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colourTexture, 0);
        checkStatus();
        bindFramebuffer(GL_FRAMEBUFFER, m_multisampleFramebuffer);
        m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_multisampleColour);
        m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
        checkStatus();
    } else {
        m_gl->glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
        m_gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m_width, m_height);
        m_gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
        bindFramebuffer(GL_FRAMEBUFFER, m_resolveFramebuffer);
        m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colourTexture, 0);
        // The scene is drawn straight into the texture in this case, so the depth buffer is
        // attached beside it.
        m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
        checkStatus();
    }
    bindFramebuffer(GL_FRAMEBUFFER, 0);
}

QSize MsaaFramebuffer::pixelSize(uint width, uint height)
{
    const RootUIControl *root = RootUIControl::instance();
    const double scale = root ? root->scale() : 1.0;
    // Each side is rounded on its own: 101 at a scale of 1.5 is 151.5 and becomes 152. Without a
    // root item the scale is 1.
    return QSize(qRound(double(width) * scale), qRound(double(height) * scale));
}

void MsaaFramebuffer::resize(bool multisample, int samples, uint width, uint height)
{
    const QSize size = pixelSize(width, height);
    const int w = size.width();
    const int h = size.height();
    // Compares the requested sample count, not the clamped one, so asking for 16 again on a
    // context limited to 8 does not rebuild.
    if (multisample == m_multisample && samples == m_samples && w == m_width && h == m_height)
        return;
    m_multisample = multisample;
    m_samples = samples;
    m_width = w;
    m_height = h;
    rebuild();
}

void MsaaFramebuffer::bind()
{
    bindFramebuffer(GL_FRAMEBUFFER, m_multisample ? m_multisampleFramebuffer : m_resolveFramebuffer);
}

void MsaaFramebuffer::resolve(const QRect &area)
{
    if (m_multisample) {
        // A partial step blits its area alone: the rest of the texture holds
        // the same picture already.
        const QRect blit = area.isValid() ? area & QRect(0, 0, m_width, m_height) : QRect(0, 0, m_width, m_height);
        const int x0 = blit.x();
        // The area counts y downwards and GL counts it upwards. With a height of 600, an area at y
        // 100 that is 50 high covers rows 450 to 500.
        const int y0 = m_height - blit.y() - blit.height();
        const int x1 = x0 + blit.width();
        const int y1 = y0 + blit.height();
        bindFramebuffer(GL_READ_FRAMEBUFFER, m_multisampleFramebuffer);
        bindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFramebuffer);
        // Source and target rectangles are the same because a multisampled source cannot be scaled
        // or moved freely in a blit.
        m_gl->glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
    // Needed without multisampling too, where bind left the resolve framebuffer bound.
    bindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace Quor::Ferlo::Engine
