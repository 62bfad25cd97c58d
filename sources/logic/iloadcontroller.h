#pragma once

#include "synchronizer/loadfailure.h"

#include <QList>
#include <QStringList>
#include <QUuid>
#include <QVector>

class QEventLoop;

namespace Quor::Ferlo::Logic {

// The message a load ends with; each kind names a language-pack key.
class LoadMessage
{
public:
    enum Kind : int {
        None = 0,
        CloudCode = 1,      // "applicationErrorCloudCode"
        Cancelled = 2,      // "applicationMessageLoadingCancelled"
        Loaded = 3,         // "applicationMessageProjectLoaded"
        FileVersion = 4,    // "applicationErrorProjectFileVersion"
        AccessDenied = 5,   // "applicationErrorClientAccessDenied"
        ServerPassword = 6, // "applicationErrorServerPassword"
        ProjectFailed = 7,  // "applicationErrorProjectFailed"
    };

    // The language-pack key of kind; null for None and unknown kinds.
    static const char *key(int kind);
};

// The loading display the UI session drives; the view implements it. Every
// load has an id, the key of the display's context for that load.
class ILoadController
{
public:
    virtual ~ILoadController() = default;

    // stage 0: the loading bar opens. stage 1: the load ends with the message
    // of kind (none: the bar closes); a given wait loop is quit when the user
    // closes the message. stage 2: the load ends and the bar goes at once.
    virtual void showLoadState(const QUuid &loadId, int stage, int kind, QEventLoop *wait) = 0;
    // The project users' logins, in project order, to pick one and type its
    // password; needsPassword tells, per login, whether one must be typed.
    virtual void showUserSelection(const QUuid &loadId, const QStringList &logins,
                                   const QList<bool> &needsPassword) = 0;
    virtual void hideUserSelection(const QUuid &loadId) = 0;
    // The typed password was wrong (or came too soon); the list stays.
    virtual void markWrongPassword(const QUuid &loadId) = 0;
    // true: the source loaded and its settings may be saved.
    virtual void sourceApplied(bool applied) = 0;
    virtual void closeLoadMessage(const QUuid &loadId) = 0;
    virtual void setCanInterrupt(const QUuid &loadId, bool canInterrupt) = 0;
    // Demo (0), MQTT (1) or local server (2).
    virtual void setSourceKind(int kind) = 0;
    // Forgets the contexts of loads that show nothing any more.
    virtual void purgeContexts() = 0;
    // Flags the password field of the local-server page.
    virtual void showServerPasswordError() = 0;
    // Why the load failed, for the message that ends it (None: no cause known).
    virtual void describeFailure(const QUuid &loadId, const Synchronizer::LoadFailure &failure) = 0;
    // What a load that went on without it could not read (one failure per
    // section), for the message that ends it, under any cause.
    virtual void describeNotices(const QUuid &loadId, const QVector<Synchronizer::LoadFailure> &notices) = 0;
};

} // namespace Quor::Ferlo::Logic
