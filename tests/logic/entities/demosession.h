#pragma once

// The embedded demo project loaded through a controller session, and the
// client-side live model built from the archive the session received: the
// family demo tests run their objects against the demo couples with it.

#include "bam/projectindex.h"
#include "bam/root.h"
#include "logic/entities/frlentities.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkirosession.h"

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

// The start parameters of a session reading the archive at path.
inline QByteArray pathParams(const QString &path)
{
    QByteArray block;
    QDataStream stream(&block, QIODevice::WriteOnly);
    stream << path;
    return block;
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
