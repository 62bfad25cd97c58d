#pragma once

#include "engine/controls/hardware/entitybases.h"

#include <QDateTime>
#include <QPointer>
#include <QVector>

#include <array>
#include <functional>

namespace QtCharts {
class QDateTimeAxis;
class QValueAxis;
class QXYSeries;
} // namespace QtCharts

namespace Quor::Ferlo::Zenkot {
class JIFRLLightingArea;
class JIFRLOn;
class SynItem;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Logic::Entities {
class Project;
}

namespace Quor::Ferlo::Logic::HardwareControls {

// The page of a lighting area: the controller's regulation parameters, its
// five stored profiles (one made current at once), the presets of its push
// buttons, its discovery mode and a live chart of the measured luminosity
// and of presence. Saving sends what the editors changed in one bundle.
//
// The chart samples the luminosity every 500 ms (the line) and on every
// reported change (valid and invalid points apart); its time axis shows 180
// seconds that follow the newest sample until the user drags or scrolls
// away, and its value axis only grows. Each series keeps at most twelve
// hours of points, the oldest going first.
class LightAreaEqCtrl : public EquipmentControl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "LightAreaEqCtrl")
    Q_PROPERTY(bool followChart READ followChart NOTIFY followChartChanged)

public:
    // The editors, in the order cancel refreshes them; their page property
    // names are names().
    enum View {
        OnOff,
        TuningType,
        OccupancyAction,
        VacancyAction,
        OccupancyLevel,
        VacancyLevel,
        TargetLuminosity,
        Hysteresis,
        TuningSpeed,
        OccupancyScene,
        VacancyScene,
        Presence,
        Profiles,
        Buttons,
        ViewCount
    };

    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;

    static constexpr qint64 chartSpanMs = 180 * 1000;
    static constexpr int sampleIntervalMs = 500;
    // Twelve hours of samples every 500 ms.
    static constexpr int maxChartPoints = 12 * 3600 * 1000 / sampleIntervalMs;

    explicit LightAreaEqCtrl(QQuickItem *parent = nullptr);
    ~LightAreaEqCtrl() override;

    static const std::array<const char *, ViewCount> &names();

    bool followChart() const { return m_followChart; }
    Engine::StoredChannelView *boundView(View view) const { return m_views[view]; }
    // The chart's time source; the system clock unless set.
    void setClock(Clock clock);

    Q_INVOKABLE void saveCurrentProfile(const QString &profile);

signals:
    void followChartChanged();

public slots:
    void setDiscovery(bool on);
    void chartPressed();
    // distance: the drag as a fraction of the chart's width, positive when
    // the pointer moves to the left (towards later samples).
    void chartMoved(double distance);
    void chartToRight();
    void chartToLeft();
    void updateCurLuminocity(bool settled);
    void updateDiscovery(bool settled);
    void updatePresence(bool settled);
    void updatePresets();

protected:
    void componentComplete() override;
    void timerEvent(QTimerEvent *event) override;
    void load(bool initial) override;
    void set() override;
    void doCancel() override;

    // Whose button presets the page offers: the project the main view shows.
    virtual Entities::Project *presetsProject() const;

private slots:
    void updateCurrentProfile(bool settled);

private:
    void setFollowChart(bool follow);
    void updateButtonsNames();
    void initChart();
    void followLatest();
    void growValueAxis(double value);
    void setTimeWindow(qint64 startMs);
    qint64 now() const;
    // The times of the first and the last line sample; false without one.
    bool sampleSpan(qint64 &first, qint64 &last) const;
    void appendPoint(QtCharts::QXYSeries *series, double value);

    void appendScene(QVector<Zenkot::SynItem *> &bundle, View view, int classId, quint8 current) const;
    void appendButtons(QVector<Zenkot::SynItem *> &bundle) const;

    Zenkot::JIFRLOn *m_onOff = nullptr;
    Zenkot::JIFRLLightingArea *m_lightingArea = nullptr;
    std::array<Engine::StoredChannelView *, ViewCount> m_views{};
    QPointer<QtCharts::QValueAxis> m_yAxis;
    QPointer<QtCharts::QDateTimeAxis> m_xAxis;
    QPointer<QtCharts::QXYSeries> m_lineSeries;
    QPointer<QtCharts::QXYSeries> m_validSeries;
    QPointer<QtCharts::QXYSeries> m_invalidSeries;
    QPointer<QtCharts::QXYSeries> m_presenceSeries;
    bool m_followChart = true;
    QDateTime m_pressedMin;
    Clock m_clock;
    int m_timerId = 0;
};

} // namespace Quor::Ferlo::Logic::HardwareControls
