/*
 * Computes the window's layout grid and offers small helpers for picking, chart numbers and saving
 * chart histories. All grid values are set in calculate(), reached from the constructor, from
 * settingsChanged() when uiHeight changes, and from outside callers; its signal then makes QML
 * read the getters again. size() and the offset functions only turn cell counts into lengths using
 * those values. The free functions keep no state of their own, except for the replaceable file
 * chooser that saveChartHistory() asks.
 */
#include "engine/ferloui.h"

#include "engine/mnemo/geometry.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/project.h"
#include "system/coreoptions.h"
#include "system/viewoptions.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QStandardPaths>

#include <cmath>

namespace Quor::Ferlo::Engine {

namespace {

// Set by the first FerloUI and cleared only by that same object, so a second one can come and go
// without changing it.
FerloUI *s_instance = nullptr;
SaveFileChooser s_chooser = nullptr;

// The 18 applies only while no CoreOptions exists. calculate() divides by the result, so it must
// not be 0.
quint32 cellsOnShorterSide()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    // Zero cells has no layout; one is the least that does.
    return options ? std::max(options->uiHeight(), 1u) : 18u;
}

} // namespace

FerloUI::FerloUI(QObject *parent)
    : QObject(parent)
{
    if (!s_instance)
        s_instance = this;
    calculate(100, 100);
    if (System::CoreOptions *options = System::CoreOptions::instance())
        connect(options, &System::CoreOptions::uiHeightChanged, this, &FerloUI::settingsChanged);
}

FerloUI::~FerloUI()
{
    if (s_instance == this)
        s_instance = nullptr;
}

FerloUI *FerloUI::instance()
{
    return s_instance;
}

// n cells have n - 1 gaps between them, hence one gap is taken off: with c = 54 and i = 6, three
// cells measure 3 * 60 - 6 = 174. Below one cell there is no gap to count, so 0.5 gives 27.
float FerloUI::size(float nCells) const
{
    return nCells >= 1.0f ? nCells * (m_c + m_i) - m_i : nCells * m_c;
}

QSizeF FerloUI::size(int wCells, int hCells) const
{
    return QSizeF(std::trunc(size(float(wCells))), std::trunc(size(float(hCells))));
}

QSizeF FerloUI::size(const QSize &cells) const
{
    return QSizeF(size(float(cells.width())), size(float(cells.height())));
}

float FerloUI::offset(int nCells) const
{
    return (m_c + m_i) * float(nCells);
}

float FerloUI::xOffset(int nCells) const
{
    return offset(nCells) + m_xStart;
}

float FerloUI::yOffset(int nCells) const
{
    return offset(nCells) + m_yStart;
}

// For 1920 x 1080 and 18 cells the pitch is 1080 / 18 = 60, so c = 54 and i = 6, and floor(1926 /
// 60) = 32 cells fit across. They take 31 * 6 + 32 * 54 = 1914 pixels, which leaves xStart = 3. A
// square window takes the second branch.
void FerloUI::calculate(int w, int h)
{
    const quint32 n = cellsOnShorterSide();
    const float width = float(w);
    const float height = float(h);
    const float cells = float(n);
    if (h < w) {
        const float pitch = height / cells;
        m_c = 0.9f * pitch;
        m_i = 0.1f * pitch;
        m_yCells = n;
        // One gap is added to the width because the last cell needs none after it; otherwise a row
        // that fits exactly would lose a cell.
        m_xCells = quint32(std::max(0.0f, std::floor((width + m_i) / (m_c + m_i))));
    } else {
        const float pitch = width / cells;
        m_c = 0.9f * pitch;
        m_i = 0.1f * pitch;
        m_xCells = n;
        m_yCells = quint32(std::max(0.0f, std::floor((height + m_i) / (m_c + m_i))));
    }
    m_xStart = (width - ((float(m_xCells) - 1.0f) * m_i + float(m_xCells) * m_c)) * 0.5f;
    m_yStart = (height - ((float(m_yCells) - 1.0f) * m_i + float(m_yCells) * m_c)) * 0.5f;
    emit changed();
}

void FerloUI::settingsChanged()
{
    const QuorView *view = QuorView::instance();
    if (view && view->window) {
        const QRect geometry = view->window->geometry();
        calculate(geometry.width(), geometry.height());
    } else {
        calculate(100, 100);
    }
}

Ray::Hit Ray::segmentHit(const QVector3D &p1, const QVector3D &a, const QVector3D &b, const QVector3D &c) const
{
    Hit hit;
    hit.found = intersectSegmentTriangle(m_origin, p1, a, b, c, &hit.t);
    return hit;
}

bool Ray::hits(const QVector3D &a, const QVector3D &b, const QVector3D &c) const
{
    return segmentHitsTriangle(m_origin, m_direction, a, b, c);
}

QVector3D unproject(float x, float y, float depth, const QMatrix4x4 &m, const QRectF &viewport)
{
    return unprojectWindowPoint(x, y, depth, m, viewport);
}

Logic::Entities::ILocation *currentLocationObject()
{
    const RootUIControl *root = QuorView::instance() ? RootUIControl::instance() : nullptr;
    const Logic::Entities::Project *project = root ? root->project() : nullptr;
    return project ? project->location(root->currentLocId()) : nullptr;
}

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

float magnitude(float x)
{
    if (x == 0.0f)
        return 1.0f;
    if (x < 0.0f)
        return 0.0f;
    const float l = std::log10(x);
    // trunc rounds toward zero, so a negative logarithm is lowered by one first: 0.05 gives -1.3,
    // then -2.3, then -2, hence 0.01.
    const float e = x >= 1.0f ? std::trunc(l) : std::trunc(l - 1.0f);
    return std::pow(10.0f, e);
}

int decimals(float x)
{
    const float a = std::fabs(x);
    if (a <= 1.0f)
        return 3;
    // For 50 the logarithm is about 1.7, which leaves 1.3 and rounds up to 2 decimals.
    const float d = 3.0f - std::log10(a);
    return d > 0.0f ? int(std::ceil(d)) : 0;
}

namespace {

template<typename T>
int roundHundredths(const QVariant &v, int typeId)
{
    T value = 0;
    if (v.userType() == typeId) {
        value = v.value<T>();
    } else {
        // convert() changes the variant in place and v is const, so a copy is converted.
        QVariant converted = v;
        if (converted.convert(typeId))
            value = converted.value<T>();
    }
    return int(std::floor(double(value) / 100.0 + 0.5));
}

} // namespace

int roundHundredthsU16(const QVariant &v)
{
    return roundHundredths<quint16>(v, QMetaType::UShort);
}

int roundHundredthsS16(const QVariant &v)
{
    return roundHundredths<qint16>(v, QMetaType::Short);
}

QString fileStamp(const QDateTime &dt)
{
    return dt.toString(Qt::ISODate).replace(QLatin1Char(':'), QLatin1Char('_'));
}

void setSaveFileChooser(SaveFileChooser chooser)
{
    s_chooser = chooser;
}

bool saveChartHistory(const QString &data, const QDateTime &first, const QDateTime &last)
{
    Q_UNUSED(first)
    Q_UNUSED(last)
    QDir folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    const QString proposed = QStringLiteral("ChartHistory(%1).txt").arg(fileStamp(QDateTime::currentDateTime()));
    const SaveFileChooser choose = s_chooser ? s_chooser : &System::ViewOptions::chooseFile;
    const QString path = choose(&folder, QStringLiteral("Text cvs file (*.txt)"), proposed);
    if (path.isEmpty())
        return false;

    QByteArray bytes = data.toUtf8();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    // QFile buffers what it is given, so a full disk may show only at the flush; without it, true
    // could be returned for a file cut short.
    written = written && file.flush();
    if (!written) {
        qWarning().noquote() << "Chart history not saved to" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace Quor::Ferlo::Engine
