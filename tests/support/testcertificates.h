#pragma once

#include <QString>

namespace TestSupport {

// A throwaway certificate authority and a server certificate for 127.0.0.1
// and localhost signed by it, made with the openssl tool in folder:
// ca.crt, server.crt and server.key (PEM, EC P-256, valid two days).
struct TestCertificates
{
    QString caFile;
    QString certFile;
    QString keyFile;
};

// False (with a warning) when the tool is missing or fails.
bool makeTestCertificates(const QString &folder, TestCertificates *certificates);

} // namespace TestSupport
