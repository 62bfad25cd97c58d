#pragma once

// The embedded demo project loaded through a controller session, and the
// client-side live model built from the archive the session received: the
// family demo tests run their objects against the demo couples with it.

#include "bam/projectindex.h"
#include "bam/root.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"

#include "support/tempenvironment.h"

#include <QDataStream>
#include <QEventLoop>
#include <QFile>
#include <QSharedPointer>

namespace DemoSession {

inline QByteArray demoArchive()
{
    QFile file(QStringLiteral(":/Project1"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a demo test case holds for its whole run: private XDG folders and
// the gateway-side creators; it takes back the hooks a case may have set.
class Environment
{
public:
    Environment() { Quor::Ferlo::Logic::Entities::LbkEntities::install(); }
    ~Environment()
    {
        Quor::Ferlo::Synchronizer::QZlxService::setGatewayModelFactory(nullptr);
        Quor::Ferlo::Synchronizer::KpzDataLoader::setAfterLoadHook(nullptr);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    // The options a case chose, back to the settings' own.
    static void resetOptions()
    {
        Quor::Ferlo::Logic::Entities::EntityOptions::setProvider(nullptr);
        Quor::Ferlo::Synchronizer::SessionOptions::setProvider(nullptr);
    }

private:
    TestSupport::TempEnvironment m_folders;
};

// The start parameters of a session reading the archive at path.
inline QByteArray pathParams(const QString &path)
{
    QByteArray block;
    QDataStream stream(&block, QIODevice::WriteOnly);
    stream << path;
    return block;
}

// The embedded demo, loaded by session as the program loads it.
inline void startDemo(Quor::Ferlo::Synchronizer::LKiroSession &session)
{
    session.kpzStart(Quor::Ferlo::Synchronizer::ProjectType::embedded, pathParams(QStringLiteral(":/Project1")),
                     QString());
}

// Built when the session reports its archive loaded; alerts go to events.
struct ClientModel
{
    explicit ClientModel(Quor::Ferlo::Synchronizer::LKiroSession &session,
                         Quor::Ferlo::Logic::IAlertController *events = nullptr)
        : session(session), events(events)
    {
        QObject::connect(&session, &Quor::Ferlo::Synchronizer::LKiroSession::kpzLoaded, &session,
                         [this](const QByteArray &data, bool ok) {
                             if (ok)
                                 build(data);
                         });
    }

    void build(const QByteArray &bytes)
    {
        namespace S = Quor::Ferlo::Synchronizer;
        QEventLoop loop;
        const S::FirmwarePartFlags parts = S::FirmwarePartFlags(S::FirmwareParts::Equipment)
                                           | S::FirmwareParts::Hardware | S::FirmwareParts::Other;
        S::KpzDataLoader loader(&loop, &bytes, parts, false);
        if (!loader.readArchive())
            return;
        root = loader.root();
        const Quor::Ferlo::Bam::ProjectIndex index(root, QString());
        entities = QSharedPointer<Quor::Ferlo::Logic::Entities::FRLEntities>::create(&session, events, nullptr,
                                                                                     root->projectId());
        entities->build(*root, index);
    }

    Quor::Ferlo::Logic::Entities::EngineryObject *object(int id) const
    {
        return entities ? entities->findEnginery(id) : nullptr;
    }
    template<typename T>
    T *as(int id) const
    {
        return dynamic_cast<T *>(object(id));
    }

    Quor::Ferlo::Synchronizer::LKiroSession &session;
    Quor::Ferlo::Logic::IAlertController *events;
    QSharedDataPointer<Quor::Ferlo::Bam::Root> root;
    QSharedPointer<Quor::Ferlo::Logic::Entities::FRLEntities> entities;
};

} // namespace DemoSession
