/*
 * Keeps the main window's title and side margins current and turns a few keys into session
 * changes, option changes or signals. Margins are first read when the scene graph starts, then
 * again whenever the screen's orientation changes. Key presses go on to QQuickWindow, and so to
 * the focused item, unless they are Escape; releases end here.
 */
#include "engine/ferlowindow.h"

#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include <QKeyEvent>
#include <QScreen>
#include <qpa/qplatformwindow.h>

namespace Quor::Ferlo::Engine {

FerloWindow::FerloWindow(QWindow *parent)
    : QQuickWindow(parent)
{
    updateTitle(QString());
    setColor(Qt::black);
    m_initConnection = connect(this, &QQuickWindow::sceneGraphInitialized, this, &FerloWindow::initUpdateMargins);
}

FerloWindow::~FerloWindow() = default;

QString FerloWindow::applicationTitle()
{
    return QStringLiteral("PAVIK connect");
}

void FerloWindow::initUpdateMargins()
{
    // Once: the scene graph may start again after the window was hidden.
    disconnect(m_initConnection);
    // Only the screen the window is on at this moment is followed.
    if (QScreen *display = screen())
        connect(display, &QScreen::orientationChanged, this, &FerloWindow::updateMargins);
    updateMargins();
}

void FerloWindow::updateMargins()
{
    // Without a platform window nothing reports margins: they stay.
    if (const QPlatformWindow *platform = handle()) {
        const QMargins margins = platform->safeAreaMargins();
        m_leftMargin = margins.left();
        m_rightMargin = margins.right();
    }
    emit leftMarginChanged();
    emit rightMarginChanged();
}

void FerloWindow::updateTitle(const QString &projectName)
{
    setTitle(projectName.isEmpty() ? applicationTitle() : projectName + QStringLiteral(" - ") + applicationTitle());
}

// Leaving the switch with break hands the key to the items as well, so Space still reaches a text
// field; Escape returns before that.
void FerloWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        if (System::SessionSettings *session = System::SessionSettings::instance())
            session->setSpacePressed(true);
        break;
    case Qt::Key_F11:
        if (System::CoreOptions *options = System::CoreOptions::instance())
            options->setFullScreen(!options->fullScreen());
        break;
    case Qt::Key_Escape:
        emit backPressed();
        event->accept();
        return;
    default:
        break;
    }
    QQuickWindow::keyPressEvent(event);
}

void FerloWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        if (System::SessionSettings *session = System::SessionSettings::instance())
            session->setSpacePressed(false);
    }
    // The modifiers are compared at the time of release: with Ctrl+C, C has to come up while Ctrl
    // is still down, or nothing is saved.
    if (event->matches(QKeySequence::Copy))
        emit saveArrangement();
    // Releases stay with the window.
    event->accept();
}

} // namespace Quor::Ferlo::Engine
