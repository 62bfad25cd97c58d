#include "main/sharedglcontext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QOpenGLContext>
#include <QThread>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qopenglcontext_p.h>
#include <qpa/qplatformintegration.h>

#include <thread>

namespace Quor::Ferlo::SharedGlContext {

namespace {

struct State
{
    std::thread maker;
    // Written by the maker, read once it has been joined.
    QOpenGLContext *made = nullptr;
    QOpenGLContext *installed = nullptr;
};

State &state()
{
    static State instance;
    return instance;
}

// As Qt makes its own: the default format, no surface.
QOpenGLContext *makeContext()
{
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qInfo(" no OpenGL context could be made for the windows to share");
    return context;
}

} // namespace

void start()
{
    State &s = state();
    if (s.maker.joinable() || s.installed)
        return;
    QThread *gui = QCoreApplication::instance()->thread();
    s.maker = std::thread([&s, gui] {
        // The platform answers this with a context of its own, which is
        // what loads the driver: here, not on the GUI thread.
        if (!QGuiApplicationPrivate::platformIntegration()->hasCapability(QPlatformIntegration::ThreadedOpenGL))
            return; // made on the GUI thread by install()
        QOpenGLContext *context = makeContext();
        if (QOpenGLContextGroup *group = context->shareGroup())
            group->moveToThread(gui);
        context->moveToThread(gui);
        s.made = context;
    });
}

void install()
{
    State &s = state();
    if (!s.maker.joinable())
        return;
    s.maker.join();
    s.installed = s.made ? s.made : makeContext();
    s.made = nullptr;
    qt_gl_set_global_share_context(s.installed);
}

void release()
{
    State &s = state();
    if (s.maker.joinable()) {
        s.maker.join();
        delete s.made;
        s.made = nullptr;
    }
    if (s.installed) {
        qt_gl_set_global_share_context(nullptr);
        delete s.installed;
        s.installed = nullptr;
    }
}

} // namespace Quor::Ferlo::SharedGlContext
