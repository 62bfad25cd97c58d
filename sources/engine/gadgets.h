#pragma once

#include "engine/widgetsarea.h"

#include <QPointer>
#include <QString>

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
// fails is tried again by the stream itself (FFmpeg::Stream::reopenDelay);
// until its picture is live again the item's cause says why it is not.
class CameraWidget : public Engine::Widget
{
    Q_OBJECT
    // The camera's stream address (may carry credentials: never log it).
    Q_PROPERTY(QString url READ streamUrl CONSTANT)

public:
    explicit CameraWidget(const Bam::Widget &record, QObject *parent = nullptr);
    ~CameraWidget() override;

    QQuickItem *createItem(QQuickItem *parent) override;
    // Stops the video before letting go of the item.
    void release() override;
    QString streamUrl() const;

public slots:
    void clicked() override;

private slots:
    void followPlayer();

private:
    void play();

    QPointer<Engine::FFmpeg::VideoPlayer> m_player;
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
