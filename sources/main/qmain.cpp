#include "main/qmain.h"

#include "app/filelog.h"
#include "app/logcontainer.h"
#include "app/processsetup.h"
#include "main/ferloapp.h"
#include "app/urlschemeregistrar.h"

#include <QDebug>
#include <QDesktopServices>
#include <QSslSocket>
#include <QUrl>

using namespace Quor::Ferlo;

int qMain(int argc, char **argv)
{
    setUpProcess(); // before any thread
    // The process's locale codec stays the system's on Linux: file names must
    // survive. The log streams write Windows-1251 themselves.
    QCoreApplication::setApplicationName(QStringLiteral("PAVIK"));
    // Early, so the log's banner carries it.
    QCoreApplication::setApplicationVersion(FerloApp::versionString());
    startFileLog();
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    // The dashboards' web view shares the window's GL context: the
    // application object makes the shared context itself (SharedGlContext),
    // not Qt with Qt::AA_ShareOpenGLContexts, whose context would hold the
    // constructor until the OpenGL driver has loaded.

    auto *app = new FerloApp(argc, argv, LogContainer::instance(), logMutex());

    const QString scheme = QCoreApplication::applicationName().toLower();
    QDesktopServices::setUrlHandler(scheme, app, "openFromBrowser");
    UrlSchemeRegistrar(scheme, QCoreApplication::applicationFilePath()).registerIfMissing();

    qInfo() << " support ssl:" << QSslSocket::supportsSsl() << QSslSocket::sslLibraryBuildVersionString()
            << QSslSocket::sslLibraryVersionString();

    if (argc > 1) {
        // Only the program's own project links are taken. Anything else (a web
        // address, a file) is never handed to the desktop, which would start
        // whatever program it opens such things with.
        const QUrl link(QString::fromUtf8(argv[1]), QUrl::TolerantMode);
        if (FerloApp::cloudCodeOf(link).isEmpty())
            qInfo(" start-up argument ignored: only pavik://loadproject?cloudCode=... links are taken");
        else
            app->openFromBrowser(link);
    }

    const int result = app->exec();
    QDesktopServices::unsetUrlHandler(scheme);
    delete app;
    stopFileLog();
    return result;
}
