#pragma once

#include <QQuickItem>

namespace Quor::Ferlo::Engine {

// The base of every modal bar. Its QML file declares the animations
// "openAnimation" and "closeAnimation" (either may be missing: the bar then
// opens or closes without it) and emits opened() and closed() when they end.
// While shown the bar holds the application's away timer, unless told not
// to. The hold is taken once per shown period: a second open() before
// close(), or a second close() (a double click, Escape during the fade),
// changes nothing, so one bar can never release another bar's hold.
class ModalBar : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ModalBar")

public:
    explicit ModalBar(QQuickItem *parent = nullptr);
    ~ModalBar() override;

    bool lockAwayProcessor() const { return m_lockAwayProcessor; }

signals:
    void beforeClose();
    void opened();
    void closed();
    // The bar's own: emitted by destroyBar() while the bar still exists.
    void destroyed();

public slots:
    void open();
    void close();
    // Deletes the bar on the next event-loop turn, then emits destroyed().
    void destroyBar();

public:
    Q_INVOKABLE void setLockAwayProcessor(bool lock);

private:
    void runAnimation(const char *name);
    static void holdAwayTimer(bool hold);

    bool m_lockAwayProcessor = true;
    // This bar holds the away timer now.
    bool m_holdingAway = false;
};

} // namespace Quor::Ferlo::Engine
