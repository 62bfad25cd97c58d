/*
 * Loads the scene's shader programs from resources, keeps the locations of their inputs and issues
 * the draws of the vignette and the developer lines. The three programs share one loading helper,
 * which registers the resources before it reads a source. Locations are looked up only after a
 * successful link. The line program is used in the order load, begin, drawLines as often as
 * needed, end.
 */
#include "engine/mnemo/sceneprograms.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

// Q_INIT_RESOURCE cannot be used inside a namespace.
static void initShaderResources()
{
    // A local static is initialised once, so the resources are registered by the first program
    // that loads and not again.
    static const bool done = [] {
        Q_INIT_RESOURCE(shaders);
        return true;
    }();
    Q_UNUSED(done);
}

namespace Quor::Ferlo::Engine {

namespace {

bool addSourcesAndLink(QOpenGLShaderProgram &program, const char *name)
{
    initShaderResources();
    const QString base = QStringLiteral(":/Classic/Shaders/") + QLatin1String(name);
    // The chain stops at the first failure, so a program is linked only when both of its shaders
    // compiled.
    return program.addShaderFromSourceFile(QOpenGLShader::Vertex, base + QLatin1String(".vp"))
           && program.addShaderFromSourceFile(QOpenGLShader::Fragment, base + QLatin1String(".fp")) && program.link();
}

QOpenGLFunctions *gl()
{
    return QOpenGLContext::currentContext()->functions();
}

} // namespace

MnemoProgram::MnemoProgram()
    : QOpenGLShaderProgram(nullptr)
{
}

bool MnemoProgram::load()
{
    if (!addSourcesAndLink(*this, "mnemo"))
        return false;
    bind();
    m_useLight = uniformLocation("useLight");
    m_drawBillboards = uniformLocation("drawBillboards");
    m_normMatrix = uniformLocation("NormMatrix");
    m_l0Ambient = uniformLocation("l0Ambient");
    m_l0Dir = uniformLocation("l0Dir");
    m_l0Diff = uniformLocation("l0Diff");
    m_color = uniformLocation("Color");
    m_offset = uniformLocation("offset");
    m_renderPass = uniformLocation("renderPass");
    m_pointSize = uniformLocation("pointSize");
    m_globalOpacity = uniformLocation("globalOpacity");
    m_model = uniformLocation("model");
    m_view = uniformLocation("view");
    m_proj = uniformLocation("proj");
    return true;
}

// Four vertices (x, y, z, w) covering the viewport, drawn as a fan.
const float InterfaceProgram::s_quad[16] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};

InterfaceProgram::InterfaceProgram()
    : QOpenGLShaderProgram(nullptr)
{
    if (!addSourcesAndLink(*this, "interface"))
        return;
    m_vertex = attributeLocation("Vertex");
    m_vColor = uniformLocation("vColor");
    m_ecl = uniformLocation("ecl");
    m_vigettingRange = uniformLocation("vigettingRange");
}

void InterfaceProgram::drawVignette(const QColor &colour, const QVector3D &range)
{
    QOpenGLFunctions *f = gl();
    // Blending is still on when this returns, and the blend function is the one the caller has
    // set.
    f->glEnable(GL_BLEND);
    bind();
    setUniformValue(m_ecl, QVector4D(0, 0, 1, 1));
    setUniformValue(m_vigettingRange, range);
    setUniformValue(m_vColor, colour);
    // The vertices come from client memory. A buffer bound to GL_ARRAY_BUFFER would turn the
    // address into an offset, so none may be bound here.
    setAttributeArray(m_vertex, s_quad, 4, 4 * sizeof(float));
    enableAttributeArray(m_vertex);
    f->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    disableAttributeArray(m_vertex);
    release();
}

DevNetProgram::DevNetProgram(QObject *parent)
    : QOpenGLShaderProgram(parent)
{
}

bool DevNetProgram::load()
{
    if (!addSourcesAndLink(*this, "devnet"))
        return false;
    m_vertex = attributeLocation("vertex");
    m_color = uniformLocation("color");
    m_mvp = uniformLocation("mvp");
    return true;
}

void DevNetProgram::begin(const QMatrix4x4 &matrix, int width, int height)
{
    QOpenGLFunctions *f = gl();
    bind();
    f->glLineWidth(1);
    f->glViewport(0, 0, width, height);
    f->glDisable(GL_DEPTH_TEST);
    f->glEnable(GL_BLEND);
    setUniformValue(m_mvp, matrix);
    // Sets two floats per point. The offset 0 is replaced by each drawLines call with the address
    // of its own points.
    setAttributeBuffer(m_vertex, GL_FLOAT, 0, 2);
    enableAttributeArray(m_vertex);
}

void DevNetProgram::drawLines(const QColor &colour, const QVector<QVector2D> &points)
{
    if (points.isEmpty())
        return;
    setAttributeArray(m_vertex, points.constData());
    setUniformValue(m_color, colour);
    // GL_LINES takes the points in pairs: 8 points give 4 lines, and an odd last point is ignored.
    // Works only between begin and end, which bind the program and enable the attribute.
    gl()->glDrawArrays(GL_LINES, 0, points.size());
}

void DevNetProgram::end()
{
    QOpenGLFunctions *f = gl();
    // These are fixed states, not the ones begin found: depth testing is on afterwards even if it
    // was off before.
    f->glEnable(GL_DEPTH_TEST);
    f->glDisable(GL_BLEND);
    disableAttributeArray(m_vertex);
    release();
}

} // namespace Quor::Ferlo::Engine
