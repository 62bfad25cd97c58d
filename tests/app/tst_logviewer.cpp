// The viewer page in a real browser: headless Chromium loads "/fmtLog" from
// the server and the test drives it through the DevTools protocol.
#include "app/ferlohttpserver.h"
#include "app/filelog.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QProcess>
#include <QTimer>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;

namespace {

// One page target of a browser, spoken to over its DevTools WebSocket.
class DevTools
{
public:
    // The reply handler is connected before the socket opens, so no message can arrive unseen. The
    // wait runs the event loop and ends on connection or after 20 s, and the state then tells
    // which of the two happened.
    bool open(const QUrl &url)
    {
        // Replies are filed by id because DevTools also sends events, which carry no id and are
        // dropped here. That way m_replies holds nothing but answers to call().
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.contains(QLatin1String("id")))
                m_replies.insert(message.value(QLatin1String("id")).toInt(), message);
        });
        m_socket.open(url);
        QElapsedTimer timer;
        timer.start();
        while (m_socket.state() != QAbstractSocket::ConnectedState && timer.elapsed() < 20000)
            QTest::qWait(20);
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }

    // Sends one command and blocks until the reply with the same id is in. A timeout and an error
    // reply, which has no "result", both come back as an empty object, so callers see missing
    // values instead of hanging.
    QJsonObject call(const QString &method, const QJsonObject &params = {})
    {
        const int id = ++m_lastId;
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{
            {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}})
                                                      .toJson(QJsonDocument::Compact)));
        QElapsedTimer timer;
        timer.start();
        // qWait() runs the event loop, and only there can the handler set up in open() fill
        // m_replies. A plain sleep would never see the reply.
        while (!m_replies.contains(id) && timer.elapsed() < 20000)
            QTest::qWait(10);
        return m_replies.take(id).value(QLatin1String("result")).toObject();
    }

    // The value of a script expression, passed back as JSON text.
    QJsonValue evaluate(const QString &expression)
    {
        const QJsonObject result = call(QStringLiteral("Runtime.evaluate"),
                                        {{QStringLiteral("expression"), QStringLiteral("JSON.stringify(%1)").arg(expression)},
                                         {QStringLiteral("returnByValue"), true}});
        const QString text = result.value(QLatin1String("result")).toObject().value(QLatin1String("value")).toString();
        // The brackets are needed because the text may be a bare value such as true, while
        // QJsonDocument is read from an array or an object: [true] parses, and at(0) takes the
        // value out again. An undefined expression leaves the text empty, and the undefined value
        // that results reads as false, 0 or an empty string.
        return QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8()).array().at(0);
    }

    // Polls about every 50 ms until the expression is true. The limit is looked at only between
    // polls, so a single evaluate() waiting out its own 20 s can carry the whole wait past ms.
    bool waitUntil(const QString &expression, int ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (evaluate(expression).toBool())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private:
    QWebSocket m_socket;
    QHash<int, QJsonObject> m_replies;
    int m_lastId = 0;
};

// A plain GET over a socket of this thread (no helper threads of a network manager).
QJsonArray getJson(quint16 port, const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // One timer covers both connecting and reading, so the 10 s limit is for the request as a
    // whole.
    QElapsedTimer timer;
    timer.start();
    while (socket.state() != QAbstractSocket::ConnectedState && timer.elapsed() < 10000)
        QTest::qWait(20);
    // The browser builds its WebSocket addresses from this Host.
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                 + "\r\nConnection: close\r\n\r\n");
    QByteArray response;
    // The reply is whole once the head has ended and the body has the announced length. With the
    // head ending at 100 and a Content-Length of 50, that takes 154 bytes, 4 of them for the blank
    // line. Without the header it is never whole, and the loop below then ends on the closed
    // connection or the timeout.
    const auto complete = [&response] {
        const int headEnd = response.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const QRegularExpressionMatch length =
            QRegularExpression(QStringLiteral("content-length:\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption)
                .match(QString::fromLatin1(response.left(headEnd)));
        return length.hasMatch() && response.size() - headEnd - 4 >= length.captured(1).toInt();
    };
    while (!complete() && socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        QTest::qWait(20);
        response += socket.readAll();
    }
    // Takes what is still buffered if the server had closed the connection before the loop's first
    // pass.
    response += socket.readAll();
    // An empty or cut-off reply does not parse and gives an empty array, which pageTarget() treats
    // as a page not listed yet.
    return QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4)).array();
}

// Counts exact matches only, so blended pixels at the edges of letters are left out. The mask
// drops the alpha byte: 0xFFA00000 and 0x00A00000 are the same colour here. A null image counts 0.
int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

// Headless Chromium on a page, with a DevTools port of its own.
class Browser
{
public:
    // Port 0 lets Chromium pick a free DevTools port, which it writes into its profile folder for
    // pageTarget() to find. True means only that the process runs, not that the page has loaded.
    bool start(const QString &browser, const QStringList &extra, const QString &url)
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(browser, QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                             "--no-first-run", "--disable-background-networking",
                                             "--disable-component-update", "--disable-sync",
                                             "--user-data-dir=" + m_profile.path(), "--remote-debugging-port=0",
                                             "--window-size=900,600", "--hide-scrollbars"}
                             + extra + QStringList{url});
        return m_process.waitForStarted();
    }
    // The browser must be gone before m_profile removes the folder it writes to. The destructor
    // body runs before the members are destroyed, so waiting here keeps that order.
    ~Browser()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    // The DevTools address of the page whose address starts with prefix.
    QUrl pageTarget(const QString &prefix)
    {
        QFile portFile(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
        QElapsedTimer timer;
        timer.start();
        // The size is checked too, as the file can exist before its text is in it. The first line
        // holds the port.
        while (!(portFile.exists() && portFile.size() > 0) && timer.elapsed() < 20000)
            QTest::qWait(50);
        if (!portFile.open(QIODevice::ReadOnly))
            return QUrl();
        const int devPort = portFile.readLine().trimmed().toInt();
        // The timer runs on from the wait for the file: if that took 12 s, 18 s are left for the
        // page to show up in the list.
        while (timer.elapsed() < 30000) {
            for (const QJsonValue &target : getJson(quint16(devPort), "/json/list")) {
                const QJsonObject t = target.toObject();
                // The list can hold targets other than pages, and a page may not have reached its
                // address yet, so both type and address must fit before the target is taken.
                if (t.value(QLatin1String("type")).toString() == QLatin1String("page")
                    && t.value(QLatin1String("url")).toString().startsWith(prefix))
                    return QUrl(t.value(QLatin1String("webSocketDebuggerUrl")).toString());
            }
            QTest::qWait(100);
        }
        return QUrl();
    }

private:
    QTemporaryDir m_profile;
    QProcess m_process;
};

} // namespace

class TestLogViewer : public QObject
{
    Q_OBJECT

private slots:
    // Follows log lines from pushLogLine() through the page's WebSocket into its elements, then
    // checks them twice: as classes, text and styles read by script, and as colours in a
    // screenshot.
    void viewerShowsColouredFilterableLines()
    {
        const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (browser.isEmpty())
            QSKIP("chromium is not installed");

        // Held by pointer so that the server can be destroyed in the middle of the test while the
        // page stays open. The reference must not be used after owned.reset().
        auto owned = std::make_unique<FerloHttpServer>(nullptr, logMutex(), false, 0);
        FerloHttpServer &server = *owned;
        QVERIFY(server.isListening());

        Browser chromium;
        const QString address = QStringLiteral("http://127.0.0.1:%1/fmtLog").arg(server.serverPort());
        QVERIFY(chromium.start(browser, {}, address));

        // The page connects its WebSocket once loaded.
        QElapsedTimer timer;
        timer.start();
        while (server.clientCount(QStringLiteral("/logData")) == 0 && timer.elapsed() < 30000)
            QTest::qWait(50);
        QCOMPARE(server.clientCount(QStringLiteral("/logData")), 1);

        const QUrl pageUrl = chromium.pageTarget(address);
        QVERIFY(pageUrl.isValid());
        DevTools page;
        QVERIFY(page.open(pageUrl));

        QCOMPARE(page.evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("Client main log"));
        // Connected: the status dot is green.
        QVERIFY(page.waitUntil(QStringLiteral(
            "Array.from(document.getElementById('status').getContext('2d').getImageData(20, 20, 1, 1).data).join() == '0,128,0,255'")));

        // Six of these seven lines are expected on the page. The sixth has no blank after its tag
        // and must be left out, and the last carries markup that must show as plain characters.
        const QStringList lines = {
            QStringLiteral("(DD) debug line"),
            QStringLiteral("(WW) warning line"),
            QStringLiteral("(CC) critical line"),
            QStringLiteral("(FF) fatal line"),
            QStringLiteral("(II) info line"),
            QStringLiteral("(DD)no blank, not shown"),
            QStringLiteral("(WW) <b id=\"injected\">markup</b> stays text"),
        };
        for (int round = 0; round < 3; ++round)
            for (const QString &line : lines)
                server.pushLogLine(line);

        // Three rounds of six shown lines make 18. The lines travel through the socket and the
        // page's script, so the count has to be waited for.
        QVERIFY(page.waitUntil(QStringLiteral("document.querySelectorAll('#log div').length == 18")));
        QVERIFY(page.evaluate(QStringLiteral("document.getElementById('injected') === null")).toBool());

        // Only the first round is looked at: for each row its class, text, computed colour and
        // number of child elements.
        const QJsonArray items = page.evaluate(QStringLiteral(
            "Array.from(document.querySelectorAll('#log div')).slice(0, 6).map(function (d) {"
            "  return [d.className, d.textContent, getComputedStyle(d).color, d.children.length]; })")).toArray();
        QCOMPARE(items.size(), 6);
        const QStringList expectedClasses = {"DD", "WW", "CC", "FF", "II", "WW"};
        QSet<QString> colours;
        for (int i = 0; i < items.size(); ++i) {
            const QJsonArray item = items.at(i).toArray();
            QCOMPARE(item.at(0).toString(), expectedClasses.at(i));
            QCOMPARE(item.at(1).toString(), lines.at(i < 5 ? i : 6));
            // A child element would mean that the markup in the last line had been parsed.
            QCOMPARE(item.at(3).toInt(), 0);
            colours.insert(item.at(2).toString());
        }
        // WW occurs twice among the six rows, so a colour of its own for each level gives five.
        QCOMPARE(colours.size(), 5);

        const QString outputDir = qEnvironmentVariable("PAVIK_BINARY_DIR", QDir::tempPath());
        // Saves the picture under the output folder for a person to look at, and returns it
        // whether or not saving worked.
        const auto screenshot = [&](const QString &name) {
            const QByteArray png = QByteArray::fromBase64(
                page.call(QStringLiteral("Page.captureScreenshot")).value(QLatin1String("data")).toString().toLatin1());
            QImage image = QImage::fromData(png, "PNG");
            image.save(outputDir + QLatin1Char('/') + name);
            return image;
        };

        const QImage all = screenshot(QStringLiteral("logviewer-all.png"));
        QVERIFY(!all.isNull());
        // How many pixels a row covers depends on fonts and layout, so these checks ask only for a
        // lower bound of each exact colour.
        QVERIFY(countColour(all, qRgb(0xFF, 0xE6, 0xE6)) > 100); // critical rows
        QVERIFY(countColour(all, qRgb(0xA0, 0x00, 0x00)) > 100); // fatal rows
        QVERIFY(countColour(all, qRgb(0xFF, 0xF4, 0xDC)) > 100); // warning rows
        QVERIFY(countColour(all, qRgb(0xF0, 0xFC, 0xE8)) > 1000); // boxes

        // Unticking a level hides its lines, new ones included; ticking shows them again.
        page.evaluate(QStringLiteral("document.getElementById('CC').click()"));
        page.evaluate(QStringLiteral("document.getElementById('WW').click()"));
        server.pushLogLine(QStringLiteral("(CC) arrives hidden"));
        // 18 rows and the new one make 19: a hidden line is still added to the document, and only
        // its display style keeps it out of sight.
        QVERIFY(page.waitUntil(QStringLiteral("document.querySelectorAll('#log div').length == 19")));
        // Each round put DD, WW, CC, FF, II, WW on the page. Without CC and WW that leaves DD, FF,
        // II three times, and the late CC line must not appear after them.
        QCOMPARE(page.evaluate(QStringLiteral(
                         "Array.from(document.querySelectorAll('#log div')).filter(function (d) {"
                         "  return getComputedStyle(d).display != 'none'; }).map(function (d) { return d.className; })"
                         ".join()"))
                     .toString(),
                 QStringLiteral("DD,FF,II,DD,FF,II,DD,FF,II"));
        const QImage filtered = screenshot(QStringLiteral("logviewer-filtered.png"));
        QCOMPARE(countColour(filtered, qRgb(0xFF, 0xE6, 0xE6)), 0);
        QCOMPARE(countColour(filtered, qRgb(0xFF, 0xF4, 0xDC)), 0);
        // The fatal rows also show that the screenshot is a real one, since an empty image would
        // pass the two zero counts above.
        QVERIFY(countColour(filtered, qRgb(0xA0, 0x00, 0x00)) > 100);

        // WW stays off. The check covers all CC rows, including the one that arrived while its
        // level was hidden.
        page.evaluate(QStringLiteral("document.getElementById('CC').click()"));
        QCOMPARE(page.evaluate(QStringLiteral(
                         "Array.from(document.getElementsByClassName('CC')).every(function (d) {"
                         "  return getComputedStyle(d).display != 'none'; })"))
                     .toBool(),
                 true);

        // The server going away turns the dot orange.
        owned.reset();
        // DevTools talks to Chromium and not to the server, so the page can still be asked after
        // the server is gone.
        QVERIFY(page.waitUntil(QStringLiteral(
            "Array.from(document.getElementById('status').getContext('2d').getImageData(20, 20, 1, 1).data).join() == '255,165,0,255'")));
    }

    // A page of another site whose name the browser resolves to this machine
    // (DNS rebinding) is refused, and neither its own WebSocket nor one to
    // the loopback address gets a line.
    void rebindingPageGetsNoLine()
    {
        const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (browser.isEmpty())
            QSKIP("chromium is not installed");

        FerloHttpServer server(nullptr, logMutex(), false, 0);
        QVERIFY(server.isListening());
        const QString port = QString::number(server.serverPort());
        // Lines keep coming every 50 ms for the whole test. Without them, sockets that received
        // nothing would prove nothing.
        QTimer chatter;
        connect(&chatter, &QTimer::timeout, &server, [&server] { server.pushLogLine(QStringLiteral("(II) secret line")); });
        chatter.start(50);

        Browser chromium;
        const QString address = "http://evil.example:" + port + "/fmtLog";
        // The rule applies inside this browser only. The request reaches the local server, but its
        // Host and the page's origin carry the foreign name.
        QVERIFY(chromium.start(browser, {"--host-resolver-rules=MAP evil.example 127.0.0.1"}, address));
        const QUrl pageUrl = chromium.pageTarget(address);
        QVERIFY(pageUrl.isValid());
        DevTools page;
        QVERIFY(page.open(pageUrl));
        // The address is compared as well, because a failed load also ends in a complete document,
        // the browser's own error page.
        QVERIFY(page.waitUntil(QStringLiteral("location.href == '%1' && document.readyState == 'complete'").arg(address)));
        // 421 is Misdirected Request, the HTTP status for a request sent to a server that does not
        // answer for that host.
        QCOMPARE(page.evaluate(QStringLiteral("performance.getEntriesByType('navigation')[0].responseStatus")).toInt(), 421);

        // The two sockets differ in what gives them away: the first carries the foreign name as
        // its Host, while the second has a proper loopback Host and only its Origin is foreign.
        // arg() fills in the port at both places of %1.
        page.evaluate(QStringLiteral(
                          "(function () { window.received = []; window.ended = 0;"
                          "  ['ws://evil.example:%1/logData', 'ws://127.0.0.1:%1/logData'].forEach(function (url) {"
                          "    var socket = new WebSocket(url);"
                          "    socket.onmessage = function (event) { window.received.push(event.data); };"
                          "    socket.onclose = function () { window.ended += 1; }; });"
                          "  return true; })()")
                          .arg(port));
        // A close event follows a refused connection too, so two of them mean that both attempts
        // are over and the count of received lines is final.
        QVERIFY(page.waitUntil(QStringLiteral("window.ended == 2")));
        QCOMPARE(page.evaluate(QStringLiteral("window.received.length")).toInt(), 0);
        QVERIFY(!page.evaluate(QStringLiteral("document.documentElement.outerHTML")).toString().contains("secret line"));
        // The same result seen from the server: no socket is left registered under either path.
        QCOMPARE(server.clientCount(QStringLiteral("/logData")), 0);
        QCOMPARE(server.clientCount(QStringLiteral("/rawLog")), 0);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestLogViewer)
#include "tst_logviewer.moc"
