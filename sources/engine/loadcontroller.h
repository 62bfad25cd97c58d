#pragma once

#include "logic/iloadcontroller.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVector>

class QEventLoop;

namespace Quor::Ferlo::Engine {

class ModalBar;
class QuorView;

// What one load shows: the loading bar (with the user list and password
// pad) and the confirmation bar of its outcome, and the session's wait loop
// that the confirmation ends. Routes the bars' buttons back to the session.
// A child of the main view.
class LoadingContext : public QObject
{
    Q_OBJECT

public:
    explicit LoadingContext(QObject *parent);
    ~LoadingContext() override;

    // stage 0: the loading bar opens (made when there is none). Any other
    // stage ends the load: with a message (or without a loading bar) a
    // confirmation bar opens and keeps the wait loop; the loading bar closes,
    // hidden first in stage 2.
    void show(int stage, const QString &message, QEventLoop *loop);
    // Disconnects, hides and closes the confirmation bar; the wait loop stays.
    void hideMessage();

    QPointer<QEventLoop> waitLoop;
    QPointer<ModalBar> messageBar;
    QPointer<ModalBar> loadingBar;
    // The cause the load's next message names, and what it names after it.
    Synchronizer::LoadFailure failure;
    QVector<Synchronizer::LoadFailure> notices;

public slots:
    void messageClosed();
    void loadCtrlClosed();
    void closeMsgDialog(int code);
    void closeMsgDialog();
    void closeMsgDialog2(int code);
    void closeMsgDialog2();
    void passwordSelected(int index, const QString &password);
    void cancelPassword();
    void cancelLoading();

private:
    void disconnectMessageBar();

    // The message bar began to close: closing it again would release the
    // away processor twice.
    bool m_messageClosing = false;
};

// The loading display of the UI session: one context per load id, the
// outcome as a translated message, the project-source flags "isDemoSrc",
// "isMQTTSrc" and "isNeskSrc" of the view's root context. Embedded in the
// main view. Passwords typed in the loading bar go to the session only.
// GUI thread only.
class LoadController : public Logic::ILoadController
{
public:
    explicit LoadController(QuorView *view);
    ~LoadController() override;
    LoadController(const LoadController &) = delete;
    LoadController &operator=(const LoadController &) = delete;

    // The context of a load id; null before the first state of that load
    // and after cleanup let it go.
    LoadingContext *context(const QUuid &loadId) const { return m_contexts.value(loadId); }
    int contextCount() const { return m_contexts.size(); }

    // Logic::ILoadController
    void showLoadState(const QUuid &loadId, int stage, int kind, QEventLoop *wait) override;
    void showUserSelection(const QUuid &loadId, const QStringList &logins, const QList<bool> &needsPassword) override;
    void hideUserSelection(const QUuid &loadId) override;
    void markWrongPassword(const QUuid &loadId) override;
    void sourceApplied(bool applied) override;
    void closeLoadMessage(const QUuid &loadId) override;
    void setCanInterrupt(const QUuid &loadId, bool canInterrupt) override;
    void setSourceKind(int kind) override;
    void purgeContexts() override;
    void showServerPasswordError() override;
    void describeFailure(const QUuid &loadId, const Synchronizer::LoadFailure &failure) override;
    void describeNotices(const QUuid &loadId, const QVector<Synchronizer::LoadFailure> &notices) override;

private:
    ModalBar *loadingBar(const QUuid &loadId) const;
    LoadingContext *contextOf(const QUuid &loadId);

    QuorView *m_view;
    QMap<QUuid, LoadingContext *> m_contexts;
};

} // namespace Quor::Ferlo::Engine
