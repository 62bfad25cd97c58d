#pragma once

#include "engine/widgetsarea.h"

#include <QPointer>
#include <QString>
#include <QTimer>

namespace Quor::Ferlo::Engine::Charts {
class Chart;
}

namespace Quor::Ferlo::Engine::FFmpeg {
class VideoPlayer;
}

namespace Quor::Ferlo::Logic::Entities {
class ChartAssistant;
class IChartAssistantMgr;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Logic::Gadjets {

// The shown text of a video player's cause (an FFmpeg::StreamState::Cause)
// with its detail; empty for NoCause.
QString videoCauseText(int cause, const QString &detail);

// A camera's picture over the scene. The item plays the camera's stream
// while it exists; a tap opens the camera viewer on this camera. Without a
// camera the item shows nothing and a tap opens nothing. A stream that
// cannot be opened is tried again while the item is shown, after
// firstRetryMs, then twice as long each time up to maxRetryMs, until it
// plays; meanwhile the item's cause says why it does not.
class CameraWidget : public Engine::Widget
{
    Q_OBJECT
    // The camera's stream address (may carry credentials: never log it).
    Q_PROPERTY(QString url READ streamUrl CONSTANT)

public:
    static constexpr int firstRetryMs = 2000;
    static constexpr int maxRetryMs = 15000;

    explicit CameraWidget(const Bam::Widget &record, QObject *parent = nullptr);
    ~CameraWidget() override;

    QQuickItem *createItem(QQuickItem *parent) override;
    // Stops the video before letting go of the item.
    void release() override;
    QString streamUrl() const;
    // The wait before the next try, while one is pending.
    int retryDelayMs() const { return m_retryMs; }
    bool retryPending() const { return m_retry.isActive(); }

public slots:
    void clicked() override;

private slots:
    void followPlayer();
    void shownChanged();
    void retry();

private:
    void play();

    QPointer<Engine::FFmpeg::VideoPlayer> m_player;
    QTimer m_retry;
    int m_retryMs = firstRetryMs;
};

// A temperature sensor's chart over the scene. A tap opens the temperature
// chart bar, whose chart gets the sensor's history once the bar has opened;
// with the setting useInternalChartKey off the gadget's own chart is
// released first. Without a sensor the chart stays empty.
class ChartWidget : public Engine::Widget
{
    Q_OBJECT

public:
    explicit ChartWidget(const Bam::Widget &record, QObject *parent = nullptr);
    ~ChartWidget() override;

    QQuickItem *createItem(QQuickItem *parent) override;
    // Releases the chart before letting go of the item.
    void release() override;

    // The first chart among item's descendants; null without one.
    static Engine::Charts::Chart *findChart(QQuickItem *item);

public slots:
    void clicked() override;

private:
    Logic::Entities::IChartAssistantMgr *sensor() const;
    // Hands the sensor's assistant to the chart in item and shows its two
    // channels; nothing without a sensor or a chart.
    Engine::Charts::Chart *setUpChart(QQuickItem *item);
    void releaseChart(QQuickItem *item);
    void barChartSetUp(QQuickItem *bar);
};

// Makes the widgets area show these gadgets for camera and temperature
// sensor records.
void registerGadgetKinds();

} // namespace Quor::Ferlo::Logic::Gadjets
