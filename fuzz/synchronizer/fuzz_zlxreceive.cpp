// Feeds arbitrary broker messages to the gateway service's receive path, as
// a broker (or anyone who can publish on it) could: the first byte picks the
// protocol family and the state of the service, the bytes up to the first
// newline are the topic, the rest is the payload. Whatever packet comes out
// is read back as the session would.
#include "fuzzsupport.h"

#include "synchronizer/lkiroframe.h"
#include "synchronizer/packetio.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/zlxreceivepath.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdint>
#include <ios>

using namespace Quor::Ferlo::Synchronizer;

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        FuzzSupport::silenceQtMessages();
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(app);
}

bool s_tolvex = false;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    s_tolvex = mode & 1;
    static const bool provided = (SessionOptions::setProvider([] {
        SessionOptions options;
        options.useTolvexProto = s_tolvex;
        return options;
    }), true);
    Q_UNUSED(provided);

    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const int newline = rest.indexOf('\n');
    const QString topic = QString::fromUtf8(newline < 0 ? rest : rest.left(newline));
    const QByteArray payload = newline < 0 ? QByteArray() : rest.mid(newline + 1);

    ZlxRelayState state;
    state.broker = !(mode & 2);
    state.hasProject = !(mode & 4);
    state.projectId = 77;
    state.session = QUuid(QStringLiteral("{6f1c2e7a-0d4b-4c55-9a39-2b1f0c4e8d11}"));
    state.archiveCrc = 0x1234;
    state.entityTypeName = [](int id) { return id == 12 ? QStringLiteral("DimmingLight") : QString(); };
    bool hashSignalled = mode & 8;

    QByteArray packet;
    {
        QBuffer out(&packet);
        out.open(QIODevice::WriteOnly);
        PacketIO writer;
        writer.setDevice(&out);
        FuzzSupport::QtLeaksNotCounted parsing; // the payloads are JSON
        ZlxReceivePath::recvMessage(writer, state, hashSignalled, topic, payload);
    }

    QBuffer in(&packet);
    in.open(QIODevice::ReadOnly);
    PacketIO reader;
    reader.setDevice(&in);
    try {
        while (in.bytesAvailable() > 0) {
            if (LKiroFrame::read(reader).status != LKiroFrame::Complete)
                break;
        }
    } catch (const std::ios_base::failure &) {
        // What the service writes must read back whole.
        __builtin_trap();
    }
    return 0;
}
