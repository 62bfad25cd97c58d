/*
 * Shows the progress, questions and messages of loads in modal bars, with one LoadingContext per
 * load id. LoadController finds or creates the context, composes the message and calls show(); the
 * bars' signals come back to the context's slots, which pass answers to the session or end a
 * waiting event loop. Causes and notices have to be described before the showLoadState() call that
 * prints them. A context stays in the map until purgeContexts() finds it without bars.
 */
#include "engine/loadcontroller.h"

#include "engine/langpack.h"
#include "engine/modalbar.h"
#include "engine/qmlglobal.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/lkiruisession.h"

#include <QEventLoop>
#include <QLocale>
#include <QQmlContext>
#include <QQuickItem>

namespace Quor::Ferlo::Engine {

namespace {

const char loadingBarName[] = "Classic/Common/Bars/ModalBars/Centered/LoadingModalBar";
const char confirmBarName[] = "Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar";

ModalBar *createBar(const QString &name, const QVariantMap &options)
{
    RootUIControl *root = RootUIControl::instance();
    return root ? root->createBar(name, options) : nullptr;
}

Logic::LKiroUISession *viewSession()
{
    const QuorView *view = QuorView::instance();
    return view ? view->session() : nullptr;
}

} // namespace

LoadingContext::LoadingContext(QObject *parent)
    : QObject(parent)
{
}

LoadingContext::~LoadingContext() = default;

void LoadingContext::show(int stage, const QString &message, QEventLoop *loop)
{
    // Stage 0 opens the loading bar, reusing one that is still there. Other stages close it, and
    // stage 2 also hides it at once.
    if (stage == 0) {
        if (!loadingBar) {
            loadingBar = createBar(QLatin1String(loadingBarName), QVariantMap());
            if (!loadingBar)
                return;
            // An open loading bar does not hold off the inactivity timer.
            loadingBar->setLockAwayProcessor(false);
            // Connected by signature text, which also finds signals declared in QML. A wrong
            // signature is reported at run time, not by the compiler.
            connect(loadingBar, SIGNAL(closed()), this, SLOT(loadCtrlClosed()));
            connect(loadingBar, SIGNAL(passwordSelected(int,QString)), this, SLOT(passwordSelected(int,QString)));
            connect(loadingBar, SIGNAL(cancelPassword()), this, SLOT(cancelPassword()));
            connect(loadingBar, SIGNAL(cancelLoading()), this, SLOT(cancelLoading()));
        }
        loadingBar->open();
        return;
    }
    // With a loading bar and no message there is nothing to tell, and the bar is just closed
    // further down. Without a loading bar a message bar is created even for an empty text.
    if (!loadingBar || !message.isEmpty()) {
        messageBar = createBar(QLatin1String(confirmBarName), {{QStringLiteral("message"), message}});
        m_messageClosing = false;
        if (messageBar) {
            connect(messageBar, SIGNAL(closed()), this, SLOT(messageClosed()));
            connect(messageBar, SIGNAL(beforeClose()), this, SLOT(closeMsgDialog()));
            // The slot takes no argument, so the value sent with done is dropped and the wait ends
            // with code 1.
            connect(messageBar, SIGNAL(done(QVariant)), this, SLOT(closeMsgDialog2()));
            messageBar->open();
        }
        if (loadingBar) {
            if (stage == 2)
                loadingBar->setVisible(false);
            loadingBar->close();
        }
        // Without a bar to end it the session would wait for ever.
        if (loop && messageBar)
            waitLoop = loop;
        else if (loop)
            loop->exit(1);
        return;
    }
    // A loading bar exists here, since its absence leads into the branch above.
    if (stage == 2)
        loadingBar->setVisible(false);
    loadingBar->close();
}

void LoadingContext::disconnectMessageBar()
{
    if (!messageBar)
        return;
    // closed() stays connected, so that messageClosed() still clears the pointer when the bar is
    // gone.
    disconnect(messageBar, SIGNAL(beforeClose()), this, SLOT(closeMsgDialog()));
    disconnect(messageBar, SIGNAL(done(QVariant)), this, SLOT(closeMsgDialog2()));
}

void LoadingContext::hideMessage()
{
    if (!messageBar)
        return;
    // Disconnected before closing, so that a close made by the program does not count as the
    // user's answer and end the wait.
    disconnectMessageBar();
    messageBar->setVisible(false);
    // Keeps close() from being called again on a bar that is already closing.
    if (!m_messageClosing) {
        m_messageClosing = true;
        messageBar->close();
    }
}

void LoadingContext::messageClosed()
{
    if (messageBar)
        disconnect(messageBar, SIGNAL(closed()), this, SLOT(messageClosed()));
    // purgeContexts() keeps a context for as long as this pointer is set.
    messageBar = nullptr;
}

void LoadingContext::loadCtrlClosed()
{
    if (!loadingBar)
        return;
    disconnect(loadingBar, SIGNAL(closed()), this, SLOT(loadCtrlClosed()));
    disconnect(loadingBar, SIGNAL(passwordSelected(int,QString)), this, SLOT(passwordSelected(int,QString)));
    disconnect(loadingBar, SIGNAL(cancelPassword()), this, SLOT(cancelPassword()));
    disconnect(loadingBar, SIGNAL(cancelLoading()), this, SLOT(cancelLoading()));
    // The bar is the sender of the signal being handled, so it must outlive this call. The pointer
    // is cleared right away, and the next stage 0 creates a new bar.
    loadingBar->deleteLater();
    loadingBar = nullptr;
}

void LoadingContext::closeMsgDialog(int code)
{
    // Called as the bar begins to close, or just before it is closed.
    m_messageClosing = true;
    // beforeClose and done can both come from one dismissal; after this the second one no longer
    // arrives.
    disconnectMessageBar();
    if (waitLoop) {
        // waitLoop is cleared before the exit, so a later call finds no loop to end twice.
        QPointer<QEventLoop> loop = waitLoop;
        waitLoop = nullptr;
        loop->exit(code);
    }
}

void LoadingContext::closeMsgDialog()
{
    closeMsgDialog(1);
}

void LoadingContext::closeMsgDialog2(int code)
{
    // Read before closeMsgDialog() sets the flag to true. If done arrives while the bar is open,
    // closing is false and the bar is closed here; if the bar was already closing, it is left to
    // finish. The close() below does not lead back into closeMsgDialog(), as beforeClose is
    // disconnected by then.
    const bool closing = m_messageClosing;
    closeMsgDialog(code);
    if (messageBar && !closing)
        messageBar->close();
}

void LoadingContext::closeMsgDialog2()
{
    closeMsgDialog2(1);
}

void LoadingContext::passwordSelected(int index, const QString &password)
{
    // The session is looked up when the user answers, through the view and not by load id. Without
    // a view or session the answer is dropped.
    if (Logic::LKiroUISession *session = viewSession())
        session->checkPassword(index, password);
}

void LoadingContext::cancelPassword()
{
    if (Logic::LKiroUISession *session = viewSession())
        session->cancelPassword();
}

void LoadingContext::cancelLoading()
{
    if (Logic::LKiroUISession *session = viewSession())
        session->cancelLoading();
}

LoadController::LoadController(QuorView *view)
    : m_view(view)
{
}

LoadController::~LoadController() = default;

LoadingContext *LoadController::contextOf(const QUuid &loadId)
{
    // An unknown id gives null and gets a new context, with the view as its parent. This lets
    // describeFailure() and describeNotices() run before a bar has been shown for the load.
    LoadingContext *context = m_contexts.value(loadId);
    if (!context) {
        context = new LoadingContext(m_view);
        m_contexts.insert(loadId, context);
    }
    return context;
}

void LoadController::showLoadState(const QUuid &loadId, int stage, int kind, QEventLoop *wait)
{
    LoadingContext *context = contextOf(loadId);
    const char *key = Logic::LoadMessage::key(kind);
    // A kind without a key gives an empty message, for which show() merely closes an existing
    // loading bar.
    QString message = key ? Langpack::textOf(key) : QString();
    // A failure names its cause under the message, then the sections passed
    // over: the first with its reason, any others by name, so that the
    // message stays within its bar (the log has every reason).
    if (!message.isEmpty() && stage != 0) {
        const QVector<Synchronizer::LoadFailure> &notices = context->notices;
        // value(0) gives a default LoadFailure when there are no notices, where at(0) would be out
        // of range.
        for (const Synchronizer::LoadFailure &cause : {context->failure, notices.value(0)}) {
            if (const char *causeKey = cause.languageKey())
                message += QLatin1Char('\n') + cause.filled(Langpack::textOf(causeKey));
        }
        // With notices for A, B and C, the loop above has written A with its reason, and this line
        // names B and C.
        if (notices.size() > 1) {
            QStringList others;
            for (int i = 1; i < notices.size(); ++i)
                others << notices.at(i).subject;
            message += QLatin1Char('\n')
                + Langpack::textOf("loadFailureSectionsAlsoUnreadable").arg(QLocale().createSeparatedList(others));
        }
        // Cleared once printed, so the load's next message does not repeat them. At stage 0 or
        // with an empty message they are kept for a later call.
        context->failure = Synchronizer::LoadFailure();
        context->notices.clear();
    }
    context->show(stage, message, wait);
}

ModalBar *LoadController::loadingBar(const QUuid &loadId) const
{
    // A lookup that creates no context, unlike contextOf(). The callers do nothing when it returns
    // null.
    const LoadingContext *context = m_contexts.value(loadId);
    return context ? context->loadingBar.data() : nullptr;
}

void LoadController::showUserSelection(const QUuid &loadId, const QStringList &logins,
                                       const QList<bool> &needsPassword)
{
    QVariantList needs;
    // The flags are repacked one by one because the QML function receives its arguments as
    // QVariants.
    for (const bool needed : needsPassword)
        needs << needed;
    if (ModalBar *bar = loadingBar(loadId))
        QMetaObject::invokeMethod(bar, "showAuth", Q_ARG(QVariant, QVariant(logins)), Q_ARG(QVariant, QVariant(needs)));
}

void LoadController::describeFailure(const QUuid &loadId, const Synchronizer::LoadFailure &failure)
{
    contextOf(loadId)->failure = failure;
}

void LoadController::describeNotices(const QUuid &loadId, const QVector<Synchronizer::LoadFailure> &notices)
{
    contextOf(loadId)->notices = notices;
}

void LoadController::hideUserSelection(const QUuid &loadId)
{
    if (ModalBar *bar = loadingBar(loadId))
        QMetaObject::invokeMethod(bar, "hideAuth");
}

void LoadController::markWrongPassword(const QUuid &loadId)
{
    if (ModalBar *bar = loadingBar(loadId))
        bar->setProperty("wrongPass", true);
}

void LoadController::sourceApplied(bool applied)
{
    // A source that was not applied triggers no save.
    if (!applied)
        return;
    if (QmlGlobal *global = QmlGlobal::instance())
        global->saveSettings();
}

void LoadController::closeLoadMessage(const QUuid &loadId)
{
    if (LoadingContext *context = m_contexts.value(loadId))
        context->hideMessage();
}

void LoadController::setCanInterrupt(const QUuid &loadId, bool canInterrupt)
{
    if (ModalBar *bar = loadingBar(loadId))
        bar->setProperty("canInterrupt", canInterrupt);
}

void LoadController::setSourceKind(int kind)
{
    QuorView *view = m_view ? m_view : QuorView::instance();
    if (!view)
        return;
    QQmlContext *context = view->rootContext();
    // At most one of the three is true: kind 1 sets just isMQTTSrc, and a kind outside 0 to 2 sets
    // them all to false. They are written together so that the flag of the previous source does
    // not linger.
    context->setContextProperty(QStringLiteral("isDemoSrc"), kind == 0);
    context->setContextProperty(QStringLiteral("isMQTTSrc"), kind == 1);
    context->setContextProperty(QStringLiteral("isNeskSrc"), kind == 2);
}

void LoadController::purgeContexts()
{
    for (auto it = m_contexts.begin(); it != m_contexts.end();) {
        LoadingContext *context = it.value();
        // A failure or notice described but not yet shown is lost with its context, so this must
        // not run between the describe calls and showLoadState().
        if (!context->messageBar && !context->loadingBar) {
            // Later: a bar's signal may still be on its way to it.
            context->deleteLater();
            // erase() returns the next element, so the iterator is advanced by hand only in the
            // other branch.
            it = m_contexts.erase(it);
        } else {
            ++it;
        }
    }
}

void LoadController::showServerPasswordError()
{
    RootUIControl *root = RootUIControl::instance();
    ModalBar *preferences = root ? root->createPreferencesBar(QStringLiteral("projectSettings")) : nullptr;
    if (!preferences)
        return;
    // The server page, whatever kind the project page opened on.
    if (auto *sources = preferences->findChild<QQuickItem *>(QStringLiteral("ProjectSettingsPage")))
        QMetaObject::invokeMethod(sources, "showPage", Q_ARG(QVariant, QStringLiteral("server")));
    // Both pages are found by object name among the bar's descendants, and a missing one is
    // skipped. They are prepared before open(), so the bar opens with the server page and the
    // password error already requested.
    if (auto *page = preferences->findChild<QQuickItem *>(QStringLiteral("NeskServerPage")))
        QMetaObject::invokeMethod(page, "passError");
    preferences->open();
}

} // namespace Quor::Ferlo::Engine
