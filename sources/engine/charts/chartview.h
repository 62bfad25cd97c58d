#pragma once

#include "engine/charts/axes.h"
#include "engine/charts/graph.h"
#include "engine/charts/interval.h"
#include "logic/entities/history/ichartview.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QQuickItem>
#include <QtQml/qqml.h>

#include <functional>
#include <vector>

namespace Quor::Ferlo::Logic::Entities {
class ChartAssistant;
class ChartDSrcWriter;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine::Charts {

class ChartView;

// Slides the window start linearly from one time to another in 500 ms.
class XAxisAnimation : public QAbstractAnimation
{
    Q_OBJECT

public:
    static constexpr int DurationMs = 500;

    explicit XAxisAnimation(ChartView *view);
    void setRange(const QDateTime &from, const QDateTime &to);
    int duration() const override { return DurationMs; }

protected:
    void updateCurrentTime(int ms) override;

private:
    ChartView *m_view;
    QDateTime m_from;
    QDateTime m_to;
};

// Layout, window start and gesture state of a view.
struct ChartViewState
{
    double yMin = 0;
    double yMax = 0;
    // Fraction of the height left free below yMin.
    double bottomMargin = 0;
    // Fraction of the height that yMin..yMax spans.
    double rangeFraction = 1.0;
    // Pixels per value unit; 0 for a flat range.
    double yScale = 0;
    QDateTime fvd;
    // Nothing is painted before the first Update().
    bool hasContent = false;
    int pressX = 0;
    int pressY = 0;
    QElapsedTimer revealTimer;
    bool revealing = false;
    bool alignEnd = true;
    bool pressed = false;
};

// A value-over-time chart of equipment channels: a window of an interval
// that the user slides, zooms and probes, one graph per shown channel, grid
// lines from the axes and a selection marker. Data comes from one writer per
// assistant with shown graphs; the view owns the assistants it is given.
class ChartView : public QQuickItem, public Logic::Entities::IChartView
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IChartView)
    QML_NAMED_ELEMENT(ChartView)
    Q_PROPERTY(Quor::Ferlo::Engine::Charts::Interval::Enum interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::Charts::Axis *topAxis READ topAxis WRITE setTopAxis NOTIFY topAxisChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::Charts::Axis *bottomAxis READ bottomAxis WRITE setBottomAxis NOTIFY bottomAxisChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::Charts::Axis *leftAxis READ leftAxis WRITE setLeftAxis NOTIFY leftAxisChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::Charts::Axis *rightAxis READ rightAxis WRITE setRightAxis NOTIFY rightAxisChanged)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::ChartAssistant *> assistants READ assistants WRITE setAssistants
                   NOTIFY assistantsChanged)
    Q_PROPERTY(std::vector<Quor::Ferlo::Engine::Charts::Graph *> graphs READ graphs NOTIFY graphsChanged)
    Q_PROPERTY(bool bottomFixed READ bottomFixed WRITE setBottomFixed NOTIFY bottomFixedChanged)
    Q_PROPERTY(bool yFullSize READ yFullSize WRITE setYFullSize NOTIFY yFullSizeChanged)
    Q_PROPERTY(int graphType READ graphType WRITE setGraphType NOTIFY graphTypeChanged)
    Q_PROPERTY(bool alignEnd READ alignEnd WRITE setAlignEnd NOTIFY alignEndChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::Charts::Selection selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)
    Q_PROPERTY(QDateTime fvd READ fvd NOTIFY fvdChanged)
    Q_PROPERTY(QDateTime lvd READ lvd NOTIFY fvdChanged)

public:
    using Assistants = std::vector<Logic::Entities::ChartAssistant *>;
    using Graphs = std::vector<Graph *>;

    explicit ChartView(QQuickItem *parent = nullptr);
    ~ChartView() override;

    Interval::Enum interval() const { return m_interval; }
    Axis *topAxis() const { return m_topAxis; }
    Axis *bottomAxis() const { return m_bottomAxis; }
    Axis *leftAxis() const { return m_leftAxis; }
    Axis *rightAxis() const { return m_rightAxis; }
    void setTopAxis(Axis *axis);
    void setBottomAxis(Axis *axis);
    void setLeftAxis(Axis *axis);
    void setRightAxis(Axis *axis);
    const Assistants &assistants() const { return m_assistants; }
    void setAssistants(const Assistants &list);
    const Graphs &graphs() const { return m_graphs; }
    bool bottomFixed() const { return m_bottomFixed; }
    void setBottomFixed(bool value);
    bool yFullSize() const { return m_yFullSize; }
    void setYFullSize(bool value);
    int graphType() const { return m_graphType; }
    void setGraphType(int value);
    bool alignEnd() const { return m_state->alignEnd; }
    void setAlignEnd(bool value);
    Selection selection() const { return m_selection; }
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &colour);
    int customDays() const { return m_customDays; }

    // The window, as the writers read it.
    QDateTime fvd() const override { return m_state->fvd; }
    QDateTime lvd() const override;
    double spanSecs() const override;
    double viewWidth() const override { return width(); }
    void showCurrentPeriod() override;

    // The y layout and the mappings (the paint step and the axes read them).
    double yMin() const { return m_state->yMin; }
    double yMax() const { return m_state->yMax; }
    bool isFlat() const;
    double yForValue(double value, Graph::Type type) const;
    double xForTime(const QDateTime &t) const;
    // The start of the window of the current interval holding t (now when t is invalid).
    QDateTime alignToInterval(const QDateTime &t) const;
    // Earliest first and latest last point time over the graphs with points.
    QPair<QDateTime, QDateTime> dataSpan() const;
    bool isAnimating() const;
    // Milliseconds since the reveal started; tests pin the reveal with their own.
    using RevealClock = std::function<qint64()>;
    void setRevealClock(RevealClock clock) { m_revealClock = std::move(clock); }
    // Graphs draw each pixel column's telling points; every visible point
    // is the slower reference the tests compare them with.
    bool drawsEveryPoint() const { return m_everyPoint; }
    void setDrawsEveryPoint(bool value);

    // Gestures (the mouse and touch handlers call them with item coordinates).
    void pressAt(const QPoint &p);
    void moveTo(const QPoint &p);
    void releasePress();
    void zoomIn(int centerX);
    void zoomOut(int centerX);
    void zoomTo(Interval::Enum interval, int centerX);
    // Each animation step.
    void setFirstVisible(const QDateTime &t);
    // Moves to the window holding target, animated.
    void animateTo(const QDateTime &target);

public slots:
    void updateGeometry();
    void achtung() {}
    void startExpand();
    void setInterval(int value);
    void setInterval(QDate startDt, QDate endDt);
    void slideGraph(bool bForward);
    void selectX(double x);
    void Update();
    void release();
    void dataChanged();
    void show(int idx, int ch, QColor colour);
    void hide(int idx, int ch);

signals:
    void intervalChanged(bool live);
    void graphsChanged();
    void graphMoved(bool, bool alignEnd);
    void alignEndChanged();
    void lineColorChanged();
    void graphTypeChanged();
    void bottomFixedChanged();
    void selectionChanged();
    void topAxisChanged();
    void bottomAxisChanged();
    void leftAxisChanged();
    void fvdChanged();
    void yFullSizeChanged();
    void rightAxisChanged();
    void assistantsChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;

private:
    bool validIndex(int idx, const char *operation) const;
    void updateSelection();
    void updateGraphSelections();
    void dropWriter(Logic::Entities::ChartAssistant *assistant);
    void forgetAssistant(QObject *assistant);
    void startWaitingWriters();
    QDateTime slideTarget(const QDateTime &from, int direction) const;

    XAxisAnimation m_animation;
    ChartViewState *m_state;
    Selection m_selection;
    Axis *m_topAxis = nullptr;
    Axis *m_bottomAxis = nullptr;
    Axis *m_leftAxis = nullptr;
    Axis *m_rightAxis = nullptr;
    QMap<Logic::Entities::ChartAssistant *, Logic::Entities::ChartDSrcWriter *> m_writers;
    // Shown before the view had a width: their writers asked for no history
    // and start again once it has one.
    QList<Logic::Entities::ChartAssistant *> m_waiting;
    bool m_yFullSize = false;
    bool m_bottomFixed = false;
    int m_graphType = -1;
    QColor m_lineColor;
    int m_customDays = -1;
    Graphs m_graphs;
    Interval::Enum m_interval = Interval::Undefined;
    Assistants m_assistants;
    QList<QMetaObject::Connection> m_assistantGuards;
    RevealClock m_revealClock;
    bool m_everyPoint = false;
};

// The view with touch gestures: one-finger slides and a pinch that zooms
// one step per touch sequence.
class Chart : public ChartView
{
    Q_OBJECT
    QML_NAMED_ELEMENT(QuorChartV)
    Q_PROPERTY(bool useGestures READ useGestures WRITE setUseGestures NOTIFY useGesturesChanged)

public:
    explicit Chart(QQuickItem *parent = nullptr);

    bool useGestures() const { return m_useGestures; }
    void setUseGestures(bool value);

signals:
    void useGesturesChanged();

protected:
    void touchEvent(QTouchEvent *event) override;

private:
    bool m_useGestures = false;
    bool m_touchStarted = false;
};

// Lets QML hand a list of assistants to `assistants` and read it back.
void registerChartViewTypes();

} // namespace Quor::Ferlo::Engine::Charts

