#pragma once

#include <QQuickWindow>

namespace Quor::Ferlo::Engine {

// The top-level window of the interface (the root of the main QML file):
// its title ("PAVIK connect", or "<project> - PAVIK connect"), the
// safe-area margins the pages keep clear of, and the keys the whole
// application reacts to: Escape goes back (and reaches no item), Space is
// held (the session's spacePressed), F11 toggles full screen, releasing the
// copy sequence saves the camera arrangement.
// Threads: GUI thread.
class FerloWindow : public QQuickWindow
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "FerloWindow")
    Q_PROPERTY(int leftMargin READ leftMargin NOTIFY leftMarginChanged)
    Q_PROPERTY(int rightMargin READ rightMargin NOTIFY rightMarginChanged)

public:
    explicit FerloWindow(QWindow *parent = nullptr);
    ~FerloWindow() override;

    int leftMargin() const { return m_leftMargin; }
    int rightMargin() const { return m_rightMargin; }

    static QString applicationTitle();

signals:
    void backPressed();
    void leftMarginChanged();
    void rightMarginChanged();
    void saveArrangement();

public slots:
    void initUpdateMargins();
    // Re-reads the platform window's safe-area margins; both signals every time.
    void updateMargins();
    void updateTitle(const QString &projectName);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    QMetaObject::Connection m_initConnection;
};

} // namespace Quor::Ferlo::Engine
