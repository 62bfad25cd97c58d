#pragma once

#include <QColor>
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QVector2D>
#include <QVector3D>
#include <QVector>

// The shader programs of the building scene. Each is built from a vertex and
// a fragment source under ":/Classic/Shaders/" and used only on the render
// thread with its GL context current. A source that does not compile or a
// program that does not link makes the load report false (Qt logs the shader
// log); the program keeps its -1 locations and its draws produce nothing.
namespace Quor::Ferlo::Engine {

// Draws every mesh, graph and marker of the scene.
class MnemoProgram : public QOpenGLShaderProgram
{
public:
    enum RenderPass { COLOR = 0, DEPTH = 1, SPRITE = 2 };

    // Attribute locations fixed by the source.
    enum Attribute { VertexAttribute = 0, NormalAttribute = 1, InstanceMatrixAttribute = 3, InstanceColourAttribute = 7 };

    MnemoProgram();

    // Compiles and links; on success the program is left bound.
    bool load();

    void setAmbient(const QColor &colour) { setUniformValue(m_l0Ambient, colour); }
    void setLightDir(const QVector3D &direction) { setUniformValue(m_l0Dir, direction); }
    void setDiffuse(const QColor &colour) { setUniformValue(m_l0Diff, colour); }
    void setColor(const QColor &colour) { setUniformValue(m_color, colour); }
    void setSceneOpacity(float opacity) { setUniformValue(m_globalOpacity, opacity); }
    void setModel(const QMatrix4x4 &matrix) { setUniformValue(m_model, matrix); }
    void setView(const QMatrix4x4 &matrix) { setUniformValue(m_view, matrix); }
    void setProjection(const QMatrix4x4 &matrix) { setUniformValue(m_proj, matrix); }
    void setUseLight(bool on) { setUniformValue(m_useLight, on ? 1.0f : 0.0f); }
    void setDrawBillboards(bool on) { setUniformValue(m_drawBillboards, on ? 1 : 0); }
    void setRenderPass(int pass) { setUniformValue(m_renderPass, pass); }
    void setPointSize(float size) { setUniformValue(m_pointSize, size); }

    void colorPass() { setRenderPass(COLOR); }
    void depthPass() { setRenderPass(DEPTH); }
    void spritePass(float pointSize)
    {
        setRenderPass(SPRITE);
        setPointSize(pointSize);
    }

    // Locations of the names the program looks up; "NormMatrix", "l0Ambient"
    // and "offset" are no uniforms of the source and stay -1.
    int normMatrixLocation() const { return m_normMatrix; }
    int ambientLocation() const { return m_l0Ambient; }
    int offsetLocation() const { return m_offset; }

private:
    int m_normMatrix = -1;
    int m_l0Ambient = -1;
    int m_l0Dir = -1;
    int m_l0Diff = -1;
    int m_color = -1;
    int m_offset = -1;
    int m_useLight = -1;
    int m_drawBillboards = -1;
    int m_renderPass = -1;
    int m_pointSize = -1;
    int m_globalOpacity = -1;
    int m_model = -1;
    int m_view = -1;
    int m_proj = -1;
};

// Draws the vignette over the scene: transparent near the centre, growing to
// the given colour towards the corners.
class InterfaceProgram : public QOpenGLShaderProgram
{
public:
    // Loads and links at once; isLinked() tells whether it worked.
    InterfaceProgram();

    // Blends a full-viewport quad: alpha r^1.5 with r = clamp((distance from
    // the centre in normalised coordinates - range.x) / range.y, 0, 1).
    void drawVignette(const QColor &colour, const QVector3D &range);

private:
    int m_vertex = -1;
    int m_vColor = -1;
    int m_ecl = -1;
    int m_vigettingRange = -1;
    static const float s_quad[16];
};

// Draws the developer overlay: plain lines in window coordinates.
class DevNetProgram : public QOpenGLShaderProgram
{
public:
    explicit DevNetProgram(QObject *parent = nullptr);

    bool load();

    // Binds, sets a 1-pixel line width, the viewport (0, 0, width, height),
    // no depth test, blending, and matrix as "mvp".
    void begin(const QMatrix4x4 &matrix, int width, int height);
    // Lines between consecutive pairs of points; nothing for an empty list.
    void drawLines(const QColor &colour, const QVector<QVector2D> &points);
    // Restores the depth test, stops blending, releases.
    void end();

private:
    int m_vertex = -1;
    int m_color = -1;
    int m_mvp = -1;
};

} // namespace Quor::Ferlo::Engine
