#pragma once

#include "logic/entities/history/chartdsrcwriter.h"
#include "synchronizer/pendingsession.h"
#include "system/chartproxies.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVector>
#include <QString>
#include <QUuid>

namespace Quor::Ferlo::Logic::Entities {

class IChartView;

// How one kind of value reaches a chart: from the unit on the wire to the
// display unit, and the reference curve derived from a value (absent for
// kinds without one).
struct ChartKind
{
    double (*convert)(double raw);
    double (*baseline)(double value, double base, int baselineType);
};

// The chart source of one chart assistant: converts what arrives once into
// display units, keeps the entity's current value and one writer per chart
// view. Abstract: the value kinds below supply the kind table and react to
// changed data.
class ChartDSrcReader : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ChartDSrcReader")
    Q_CLASSINFO("QML.UncreatableReason", "ChartDSrcReader uncreatable")
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::ChartDSrcReader::Type dataType READ dataType CONSTANT)
    Q_PROPERTY(int dataPrec READ dataPrec CONSTANT)
    Q_PROPERTY(QString dataUnits READ dataUnits CONSTANT)
    Q_PROPERTY(bool hasBaseline READ hasBaseline CONSTANT)

public:
    enum Type { NULLT = 0, BOOL = 1, DOUBLE = 2, PERCENT = 3 };
    Q_ENUM(Type)

    struct Description
    {
        Type type = NULLT;
        int precision = 0;
        QString units;
    };

    // base: the reference of the kind's baseline, owned by the entity; may be null.
    ChartDSrcReader(QObject *parent, const Description &description, const ChartKind *kind, const double *base);
    ~ChartDSrcReader() override;

    Type dataType() const { return m_description.type; }
    int dataPrec() const { return m_description.precision; }
    QString dataUnits() const { return m_description.units; }

    // A new writer for view, or null when the view is already shown (or is no IChartView).
    ChartDSrcWriter *addView(QObject *view);
    // Deletes the view's writer later; false for a view not shown.
    bool removeView(QObject *view);
    ChartDSrcWriter *writerOf(IChartView *view) const;
    int viewCount() const { return m_views.size(); }

    double convert(double raw) const { return m_kind->convert(raw); }
    bool hasBaseline() const { return m_kind->baseline != nullptr; }
    // Reads the reference each time, so a changed reference shows at the next recomputation.
    double baseline(double value, int baselineType) const;
    const ChartValue &current() const { return m_current; }
    int sessionState() const { return m_sessionState; }
    System::JsonChartProxy *proxy() { return &m_proxy; }

    Q_INVOKABLE int getBaselineType(QObject *view) const;
    Q_INVOKABLE void setBaselineType(QObject *view, int type);

    // Called by a writer after the data of its view changed.
    virtual void dataUpdated(IChartView *view) = 0;
    // Called after a view's baseline type was set.
    virtual void baselineChanged(IChartView *view) = 0;

signals:
    void setPause(bool pause);

public slots:
    void onSessionStateChanged(Quor::Ferlo::Synchronizer::PendingSession::State state);
    void updateHistory(const QJsonObject &data, const QDateTime &time, const QUuid &key);
    void updateCurrent(const QPair<qreal, bool> &value, const QDateTime &time, bool reset);

private:
    ChartDSrcWriter *writerFor(QObject *object) const;
    QVector<QPointer<ChartDSrcWriter>> guardedWriters() const;

    QMap<IChartView *, QUuid> m_views;
    QMap<QUuid, ChartDSrcWriter *> m_writers;
    Description m_description;
    const ChartKind *m_kind;
    const double *m_base;
    System::JsonChartProxy m_proxy;
    ChartValue m_current;
    int m_sessionState = 0;
};

// Kinds without a reference curve: their data needs no follow-up.
template<const ChartKind &Kind>
class PlainChartDS : public ChartDSrcReader
{
public:
    PlainChartDS(QObject *parent, const Description &description)
        : ChartDSrcReader(parent, description, &Kind, nullptr)
    {
    }
    void dataUpdated(IChartView *) override {}
    void baselineChanged(IChartView *) override {}
};

namespace ChartKinds {
// 0 below 50, else 100 (NaN too).
extern const ChartKind boolean;
extern const ChartKind identity;
// Hundredths of a percent.
extern const ChartKind level;
// Hundredths of a kelvin to degrees Celsius.
extern const ChartKind temperature;
// The reference while the value is not 0 or the baseline type is not 0, else 0.
extern const ChartKind power;
} // namespace ChartKinds

class BoolDS : public PlainChartDS<ChartKinds::boolean>
{
    Q_OBJECT
public:
    using PlainChartDS::PlainChartDS;
};

class DoubleDS : public PlainChartDS<ChartKinds::identity>
{
    Q_OBJECT
public:
    using PlainChartDS::PlainChartDS;
};

class LevelDS : public PlainChartDS<ChartKinds::level>
{
    Q_OBJECT
public:
    using PlainChartDS::PlainChartDS;
};

class TemprDS : public PlainChartDS<ChartKinds::temperature>
{
    Q_OBJECT
public:
    using PlainChartDS::PlainChartDS;
};

// Power: after the data of a view changed, the energy drawn over the view's
// window and the energy of the reference curve, through the assistant's economy().
class PowerDS : public ChartDSrcReader
{
    Q_OBJECT
public:
    // base: the installed power the reference curve follows.
    PowerDS(QObject *parent, const Description &description, const double *base);

    void dataUpdated(IChartView *view) override;
    void baselineChanged(IChartView *view) override;
};

// The sum of seconds × value of a step series over [from, to]: each value
// holds from its time to the next entry's; the last entry and entries
// without a value contribute nothing.
double stepIntegral(const QMap<QDateTime, Bam::OptionalField<qreal>> &series, const QDateTime &from,
                    const QDateTime &to);

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::ChartDSrcReader *)
