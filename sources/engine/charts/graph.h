#pragma once

#include "logic/entities/history/chartdsrcreader.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {
class ChartAssistant;
class ChartDSrcWriter;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine::Charts {

class ChartView;
class GraphSGNode;

// The two series of an assistant: the reference curve and the values.
class Channel
{
    Q_GADGET
    QML_NAMED_ELEMENT(Channel)
    QML_UNCREATABLE("It's enum")

public:
    enum Enum { UPPER = 0, AVERAGE = 1 };
    Q_ENUM(Enum)
};

QDebug operator<<(QDebug debug, Channel::Enum channel);

struct GraphPoint
{
    QDateTime dt;
    // For a gap: the value carried from the nearest earlier valid point.
    double value = 0;
    bool valid = false;
    // dt in milliseconds since the epoch, taken once per data change: a
    // local-time conversion per point and frame would dominate drawing.
    qint64 ms = 0;
};

// A probed value, as the view and each graph publish it to QML.
struct Selection
{
    Q_GADGET
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double val MEMBER val)
    Q_PROPERTY(QDateTime dt MEMBER dt)
    Q_PROPERTY(bool valid MEMBER valid)
    Q_PROPERTY(bool active MEMBER active)

public:
    double x = 1.0;
    double y = 0;
    double val = 0;
    QDateTime dt;
    bool valid = false;
    // Computed at least once.
    bool active = false;
};

// One channel of one assistant drawn in a chart view: the points built from
// the writer's blocks, the visible part of them, its value range and the
// probe. The data type, name and type are read once at construction, so the
// paint step never reaches the assistant.
class Graph : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(QuorGraph)
    QML_UNCREATABLE("Quor graph uncreatable")
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::Charts::Selection selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::ChartDSrcReader::Type dataType READ dataType CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)

public:
    using Type = Logic::Entities::ChartDSrcReader::Type;

    Graph(ChartView *view, Logic::Entities::ChartAssistant *assistant, int channel, const QColor &colour);
    ~Graph() override;

    Logic::Entities::ChartAssistant *assistant() const { return m_assistant; }
    int channel() const { return m_channel; }
    QColor borderColor() const { return m_borderColor; }
    QColor fillColor() const { return m_fillColor; }
    void setBorderColor(const QColor &colour);
    void setFillColor(const QColor &colour);
    Selection selection() const { return m_selection; }
    Type dataType() const { return m_dataType; }
    QString name() const { return m_name; }
    QString type() const { return m_type; }

    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartDSrcReader *dataSource() const;

    const std::vector<GraphPoint> &points() const { return m_points; }
    unsigned first() const { return m_first; }
    unsigned last() const { return m_last; }
    double min() const { return m_min; }
    double max() const { return m_max; }

    void setData(const Logic::Entities::ChartDSrcWriter *writer, int channel);
    // The points of blocks whose "len" unit is blockMs long.
    void setBlocks(const Bam::TimeBlocks *blocks, qint64 blockMs, int channel);
    void updateVisibleRange(const QDateTime &fvd, const QDateTime &lvd);
    bool hasVisibleSegment() const { return m_first < m_last; }
    void selectAt(const QDateTime &t);
    // Render thread, GUI thread blocked. Marks the node dirty and returns
    // true only when what it draws changed.
    bool updateNode(GraphSGNode *node) const;

    // Equal times give p's value.
    static double interpolate(const GraphPoint &p, const GraphPoint &q, const QDateTime &t);

signals:
    void borderColorChanged();
    void fillColorChanged();
    void selectionChanged();

private:
    void fillGaps();
    void computeMinMax(const QDateTime &fvd, const QDateTime &lvd);

    ChartView *m_view;
    Logic::Entities::ChartAssistant *m_assistant;
    int m_channel;
    std::vector<GraphPoint> m_points;
    double m_min = 0;
    double m_max = 0;
    unsigned m_first = 0;
    unsigned m_last = 0;
    Selection m_selection;
    QColor m_borderColor;
    QColor m_fillColor;
    Type m_dataType = Type::NULLT;
    QString m_name;
    QString m_type;
};

} // namespace Quor::Ferlo::Engine::Charts

Q_DECLARE_METATYPE(Quor::Ferlo::Engine::Charts::Selection)
