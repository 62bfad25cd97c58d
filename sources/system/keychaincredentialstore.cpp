/*
 * Keeps all secrets as one JSON text in a single entry of the system keychain, with a credential
 * file as fallback. Both load() and save() try the keychain first, through jobs that block the
 * caller until they finish or time out. The first failed read in load() or failed write in save()
 * clears m_keychain, and from then on both go straight to the file. A load that reaches the
 * keychain also moves secrets left in the file into it.
 */
#include "system/keychaincredentialstore.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

#include <qt5keychain/keychain.h>

namespace Quor::Ferlo::System {

namespace {

const QString s_service = QStringLiteral("pavik");
const QString s_key = QStringLiteral("pavik.conf");

// Runs a keychain job and waits for it at most timeoutMs. A job that does not
// finish in time is left to delete itself whenever it ends.
// The text of a read job is taken when it finishes, before it can go away.
QKeychain::Error runJob(QKeychain::Job *job, int timeoutMs, bool *timedOut, QString *text = nullptr)
{
    job->setAutoDelete(true);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QKeychain::Error error = QKeychain::OtherError;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        error = done->error();
        if (text && error == QKeychain::NoError)
            if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                *text = read->textData();
        finished = true;
        loop.quit();
    });
    job->start();
    // If the job finished inside start(), its quit() came before exec() and would have no effect,
    // so the loop would wait out the whole timeout. While it waits, user input is held back but
    // timers and other events still run.
    if (!finished) {
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The handler writes to locals of this call, so a job that ends late must not reach it.
    if (!finished)
        QObject::disconnect(job, &QKeychain::Job::finished, &loop, nullptr);
    *timedOut = !finished;
    return error;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &fallbackFileName, int timeoutMs)
    : m_file(fallbackFileName)
    , m_timeoutMs(timeoutMs)
{
}

KeychainCredentialStore::Result KeychainCredentialStore::readKeychain(QString *data) const
{
    auto *job = new QKeychain::ReadPasswordJob(s_service);
    job->setKey(s_key);
    bool timedOut = false;
    const QKeychain::Error error = runJob(job, m_timeoutMs, &timedOut, data);
    if (timedOut)
        return Result::Failed;
    // A missing entry shows that the keychain answers, so load() stays with it instead of turning
    // to the file.
    if (error == QKeychain::EntryNotFound)
        return Result::NotFound;
    if (error != QKeychain::NoError)
        return Result::Failed;
    return Result::Ok;
}

KeychainCredentialStore::Result KeychainCredentialStore::writeKeychain(const QString &data) const
{
    QKeychain::Job *job = nullptr;
    if (data.isEmpty()) {
        auto *remove = new QKeychain::DeletePasswordJob(s_service);
        remove->setKey(s_key);
        job = remove;
    } else {
        auto *write = new QKeychain::WritePasswordJob(s_service);
        write->setKey(s_key);
        write->setTextData(data);
        job = write;
    }
    bool timedOut = false;
    const QKeychain::Error error = runJob(job, m_timeoutMs, &timedOut);
    if (timedOut)
        return Result::Failed;
    // Deleting an entry that does not exist counts as success, since the wanted state is already
    // reached.
    if (error == QKeychain::NoError || (data.isEmpty() && error == QKeychain::EntryNotFound))
        return Result::Ok;
    return Result::Failed;
}

QString KeychainCredentialStore::toText(const Secrets &secrets)
{
    return QString::fromUtf8(QJsonDocument(secretsToJson(secrets)).toJson(QJsonDocument::Compact));
}

CredentialStore::Secrets KeychainCredentialStore::load()
{
    if (m_keychain) {
        QString data;
        const Result result = readKeychain(&data);
        if (result != Result::Failed) {
            // For a missing entry data is still empty; it parses to a null document, whose object
            // is empty, and so gives an empty map.
            Secrets secrets = secretsFromJson(QJsonDocument::fromJson(data.toUtf8()).object());
            // Secrets kept in the file while no service answered move into it.
            const Secrets fromFile = m_file.load();
            if (!fromFile.isEmpty()) {
                for (auto it = fromFile.begin(); it != fromFile.end(); ++it) {
                    // The keychain wins for a key found in both: a=1 there with a=2 and b=3 in the
                    // file gives a=1 and b=3.
                    if (!secrets.contains(it.key()))
                        secrets.insert(it.key(), it.value());
                }
                // Saving an empty map removes the file, so this waits until the merged map is
                // stored. After a failed write the file stays, and the next load that reads the
                // keychain merges it again.
                if (writeKeychain(toText(secrets)) == Result::Ok)
                    m_file.save({});
            }
            return secrets;
        }
        qInfo(" no secret service answers; passwords are kept in %s", qPrintable(m_file.fileName()));
        m_keychain = false;
    }
    return m_file.load();
}

bool KeychainCredentialStore::save(const Secrets &secrets)
{
    if (m_keychain) {
        // An empty map must be passed as an empty string to delete the entry; toText() would give
        // "{}", which would be stored.
        if (writeKeychain(secrets.isEmpty() ? QString() : toText(secrets)) == Result::Ok)
            return true;
        qInfo(" the secret service failed; passwords are kept in %s", qPrintable(m_file.fileName()));
        m_keychain = false;
    }
    return m_file.save(secrets);
}

} // namespace Quor::Ferlo::System
