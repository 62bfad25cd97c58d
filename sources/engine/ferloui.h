#pragma once

#include <QDateTime>
#include <QMatrix4x4>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVector3D>

class QDir;

namespace Quor::Ferlo::Logic::Entities {
class ILocation;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine {

// The window's layout grid, published to QML as "ui". The shorter side of the
// window holds uiHeight cells (a setting); a cell is 0.9 of the grid's pitch
// and the gap between two cells 0.1. The longer side holds as many whole
// cells as fit, and the margins centre the grid.
//
// Invariant: the values always describe some window (100 x 100 until the
// first real size); `changed` follows every recomputation and is the one
// notification of every property.
class FerloUI : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float c READ c NOTIFY changed)
    Q_PROPERTY(float i READ i NOTIFY changed)
    Q_PROPERTY(float fsb READ fsb NOTIFY changed)
    Q_PROPERTY(float fsm READ fsm NOTIFY changed)
    Q_PROPERTY(float fsn READ fsn NOTIFY changed)
    Q_PROPERTY(float fss READ fss NOTIFY changed)
    Q_PROPERTY(float fst READ fst NOTIFY changed)
    Q_PROPERTY(float xStart READ xStart NOTIFY changed)
    Q_PROPERTY(float yStart READ yStart NOTIFY changed)
    Q_PROPERTY(uint xCells READ xCells NOTIFY changed)
    Q_PROPERTY(uint yCells READ yCells NOTIFY changed)

public:
    // Lays out a 100 x 100 window and follows the uiHeight setting. The first
    // FerloUI becomes the instance.
    explicit FerloUI(QObject *parent = nullptr);
    ~FerloUI() override;

    // The process-wide layout object; null before the view creates it.
    static FerloUI *instance();

    float c() const { return m_c; }
    float i() const { return m_i; }
    float fsb() const { return m_c; }
    float fsm() const { return 0.75f * m_c; }
    float fsn() const { return 0.5f * m_c; }
    float fss() const { return m_c / 3.0f; }
    float fst() const { return 0.25f * m_c; }
    float xStart() const { return m_xStart; }
    float yStart() const { return m_yStart; }

    // Length of nCells cells with the gaps between them; a fraction of one
    // cell is that fraction of c.
    Q_INVOKABLE float size(float nCells) const;
    // Whole pixels, each side truncated toward zero.
    Q_INVOKABLE QSizeF size(int wCells, int hCells) const;
    Q_INVOKABLE QSizeF size(const QSize &cells) const;
    Q_INVOKABLE float offset(int nCells) const;
    Q_INVOKABLE float xOffset(int nCells) const;
    Q_INVOKABLE float yOffset(int nCells) const;
    Q_INVOKABLE uint dpr() const { return 1; }
    Q_INVOKABLE void calculate(int w, int h);

signals:
    void changed();

public slots:
    // Recomputes for the main window's size (100 x 100 without one).
    void settingsChanged();
    uint xCells() const { return m_xCells; }
    uint yCells() const { return m_yCells; }

private:
    float m_c = 0;
    float m_i = 0;
    quint32 m_xCells = 0;
    quint32 m_yCells = 0;
    float m_xStart = 0;
    float m_yStart = 0;
};

// The segment from origin to origin + direction, for the scene's picking.
class Ray
{
public:
    Ray() = default;
    // From p0 to p1.
    Ray(const QVector3D &p0, const QVector3D &p1) : m_origin(p0), m_direction(p1 - p0) {}

    QVector3D origin() const { return m_origin; }
    QVector3D direction() const { return m_direction; }

    struct Hit
    {
        bool found = false;
        float t = 0; // only meaningful when found
    };
    // Whether the segment from the origin to p1 meets the triangle abc (its
    // edges included), and where along it. Parallel segments never do.
    Hit segmentHit(const QVector3D &p1, const QVector3D &a, const QVector3D &b, const QVector3D &c) const;
    // Whether this ray's segment meets the triangle abc.
    bool hits(const QVector3D &a, const QVector3D &b, const QVector3D &c) const;

private:
    QVector3D m_origin;
    QVector3D m_direction;
};

// The location the root UI control shows, or null (no view, no project, or
// an id the project does not have).
Logic::Entities::ILocation *currentLocationObject();

// The point under window point (x, y) at depth (0 near, 1 far) through the
// inverse of m; y is not flipped.
QVector3D unproject(float x, float y, float depth, const QMatrix4x4 &m, const QRectF &viewport);

// a + (b - a) * t; t is not clamped.
float lerp(float a, float b, float t);
// The decade of x for chart axes: 250 -> 100, 0.5 -> 0.1; 0 -> 1, negative -> 0.
float magnitude(float x);
// Decimals to show for values of the size of x: 3 up to 1, none from 1000.
int decimals(float x);
// A value in hundredths, as the nearest whole number (halves round up:
// -2150 -> -21). A value that does not convert to the 16-bit type counts as 0.
int roundHundredthsU16(const QVariant &v);
int roundHundredthsS16(const QVariant &v);

// The time as ISO 8601 text fit for a file name (":" becomes "_").
QString fileStamp(const QDateTime &dt);

// Asks where to save a chart history (a text file in the download folder) and
// writes data there as UTF-8, up to its first zero character. first and last
// describe the history and are not written. False when the user cancels or
// the file cannot be written (reported).
bool saveChartHistory(const QString &data, const QDateTime &first, const QDateTime &last);

// The save dialog saveChartHistory asks (System::ViewOptions::chooseFile's
// signature); tests put their own in. Null restores the dialog.
using SaveFileChooser = QString (*)(QDir *startDir, const QString &nameFilter, const QString &saveName);
void setSaveFileChooser(SaveFileChooser chooser);

} // namespace Quor::Ferlo::Engine
