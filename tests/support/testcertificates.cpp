/*
 * Runs openssl three times in one folder: for a self-signed authority, for a server key and
 * request, and to sign that request with the authority's key. The paths are handed out only once
 * every run succeeds.
 */
#include "support/testcertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace TestSupport {

namespace {

bool run(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Merged, so that what openssl writes to standard error is in the readAll() of the warning.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // A tool that cannot be started ends here too, since waitForFinished() then returns false.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("openssl %s failed: %s", qPrintable(arguments.value(0)), process.readAll().constData());
        return false;
    }
    return true;
}

} // namespace

bool makeTestCertificates(const QString &folder, TestCertificates *certificates)
{
    // With -nodes the keys are written unencrypted, so no run waits for a passphrase.
    const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile ext(QDir(folder).filePath("ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ext.close();
    // The order matters: signing reads ca.crt, ca.key and server.csr from the earlier runs.
    const bool made =
        run(QStringList{"req", "-x509"} + key
                + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Pavik Test CA"},
            folder)
        && run(QStringList{"req"} + key + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"},
               folder)
        && run({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                "server.crt", "-days", "2", "-extfile", "ext.cnf"},
               folder);
    if (!made)
        return false;
    const QDir dir(folder);
    *certificates = {dir.filePath("ca.crt"), dir.filePath("server.crt"), dir.filePath("server.key")};
    return true;
}

} // namespace TestSupport
