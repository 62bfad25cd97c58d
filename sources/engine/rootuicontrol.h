#pragma once

#include "engine/modalbar.h"
#include "engine/subginerystate.h"

#include <QColor>
#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace Quor::Ferlo::Logic::Entities {
class Project;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine {

// The single item at the root of the main page (its id there is
// `mainInterface`; QML reaches it as "rootUI"). It creates bars and other
// transient items from short names, holds the navigation state of the shown
// project (project, current location, current camera arrangement) and owns
// the sixteen subginery states, keeping them consistent when one becomes
// exclusive and announcing every change as a translated message.
//
// Names: "mnemo:<path>" is a QML file the project archive brought (under
// "resources" of the session folder), a name starting with "qrc" a whole
// URL, anything else a resource path without scheme and extension. Files of
// the archive load only from inside the session folder.
//
// Invariants: subgStates holds one state per kind (Lighting 0 to Gas 15),
// children of the control, for its whole life; currentArr is 0 after every
// change of location or project.
class RootUIControl : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "RootUIControl")
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::Project *project READ project NOTIFY projectChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::SubgStatesVec subgStates READ subgStates NOTIFY subgStatesChanged)
    Q_PROPERTY(int currentLocId READ currentLocId WRITE setCurrentLocId NOTIFY currentLocIdChanged)
    Q_PROPERTY(int currentArr READ currentArr NOTIFY currentArrChanged)
    // The shown location's name, and whether there is a location above it.
    Q_PROPERTY(QString currentLocName READ currentLocName NOTIFY currentLocIdChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY currentLocIdChanged)

public:
    explicit RootUIControl(QQuickItem *parent = nullptr);
    ~RootUIControl() override;

    // The control built last; null before the main page exists.
    static RootUIControl *instance();
    // The language key of the message told when a subginery kind's display
    // state changes; empty for a kind out of range.
    static QByteArray stateMessageKey(int kind, SubgineryState::Enum state);

    Logic::Entities::Project *project() const { return m_project; }
    SubgStatesVec subgStates() const { return m_subgStates; }
    int currentLocId() const { return m_currentLocId; }
    int currentArr() const { return m_currentArr; }
    QString currentLocName() const;
    bool canGoBack() const;

    // A new project (or none) with the location to start at (-1: the
    // project's home). Resets the subginery states.
    void setProject(Logic::Entities::Project *project, int startLocationId);
    // Ignored when the id is the current one or names no location.
    void setCurrentLocId(int id);

signals:
    void showMessage(const QString &text, const QColor &colour);
    void subgStatesChanged(const Quor::Ferlo::Engine::SubgStatesVec &states);
    void projectChanged();
    void currentLocIdChanged();
    void currentArrChanged();

public slots:
    // A state whose `state` the user or a control changed.
    void stateChanged(Quor::Ferlo::Engine::SubgineryState *stateObj);
    // Kept for QML; orientation follows the window.
    void changeOrientation();

public:
    Q_INVOKABLE void navigationBack();
    Q_INVOKABLE void nextArrangement();
    Q_INVOKABLE QString setScreenOrientation(int orientation);
    Q_INVOKABLE void sendMail(const QString &data, const QDateTime &_first, const QDateTime &_last);
    Q_INVOKABLE Quor::Ferlo::Engine::ModalBar *createBarFromProject(const QString &name,
                                                                    const QVariantMap &options = QVariantMap());
    Q_INVOKABLE Quor::Ferlo::Engine::ModalBar *createBar(const QString &name, const QVariantMap &options = QVariantMap());
    // The caller owns the item: give it back with releaseItem.
    Q_INVOKABLE QQuickItem *createItem(const QString &name, const QVariantMap &options = QVariantMap());
    Q_INVOKABLE void releaseItem(QQuickItem **ppItem);
    Q_INVOKABLE Quor::Ferlo::Engine::ModalBar *createPreferencesBar(const QString &pageName = QString());
    Q_INVOKABLE QString sessionDir();
    // A top-level window of the resource path name, shown by the caller, on
    // the main window's screen and no larger than its free part. It goes
    // when it is closed or hidden, and at once when the project closes. Last,
    // so that the methods before it keep their indices.
    Q_INVOKABLE QQuickWindow *createWindow(const QString &name);
    // A file of the project archive under "resources" of the session folder
    // (".qml" added to a name without suffix) as a local-file URL; empty
    // for a name that is not a plain relative path, a missing file or one
    // that lies elsewhere once links are resolved.
    static QUrl projectResourceUrl(const QString &name);

private:
    QQuickItem *createFromUrl(const QString &url, const QVariantMap &options);
    QObject *createObjectFromUrl(const QString &url, const QVariantMap &options);
    static ModalBar *asBar(QQuickItem *item);

    Logic::Entities::Project *m_project = nullptr;
    SubgStatesVec m_subgStates;
    int m_currentLocId = -1;
    int m_currentArr = 0;
};

} // namespace Quor::Ferlo::Engine
