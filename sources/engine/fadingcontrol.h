#pragma once

#include <QQuickItem>

#include <functional>

namespace Quor::Ferlo::Engine {

// The base of round buttons and levers: `decay` fades between 0.5 and 0
// over half a second (QML binds a highlight's opacity and scale to it). A
// forward fade starts at 0.5 on its first tick and falls to 0; a reverse
// fade rises from 0 to 0.5. Either then rests until the timer stops, at the
// first tick after 999 ms. A press on the control stops any fade and, with
// showLP, starts a reverse one (the long-press indicator); the press still
// reaches the child it was meant for.
class FadingControl : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "FadingControl")
    Q_PROPERTY(float decay READ decay NOTIFY decayChanged)
    Q_PROPERTY(bool showLP READ showLP WRITE setShowLP NOTIFY showLPChanged)

public:
    static constexpr int Duration = 500;
    static constexpr int TickMs = 10;

    explicit FadingControl(QQuickItem *parent = nullptr);
    ~FadingControl() override;

    float decay() const { return m_decay; }
    bool showLP() const { return m_showLP; }
    void setShowLP(bool show);
    bool isFading() const { return m_fadeTimer != 0; }

    // Milliseconds of a monotonic clock; tests drive the fade with their own.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

signals:
    void decayChanged();
    void showLPChanged();

public:
    Q_INVOKABLE void startFading(bool bRevert = false);

protected:
    void timerEvent(QTimerEvent *event) override;
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;

    void stopFading();

private:
    void setDecay(float value);

    float m_decay = 0.0f;
    int m_fadeTimer = 0;
    qint64 m_fadeStart = 0;
    bool m_reverse = false;
    bool m_showLP = false;
    Clock m_clock;
};

} // namespace Quor::Ferlo::Engine
