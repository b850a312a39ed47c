// The stream tap's relay over the loopback interface, between a client standing in for the engine
// and a station of the test's own.
#include "station/StreamTap.h"
#include "station/RecorderFolder.h"
#include "station/SongSpool.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace sora;

namespace {

// The https station's key and its certificate for 127.0.0.1 and localhost, signed by itself, valid
// from 2000 to 2100: kept here rather than made at each run, so the test needs no tool and no
// machine's clock fails it. Only the test trusts it.
constexpr char kStationKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgRDnEtPIqhwbeFL3L
QW0ZRFXimgCV5keEYiejEEU6PSShRANCAARsIApw+edXNmopbye6gJ4gW1uVvIfF
8wELkKDrjjPHGqCuTfB9f2Sc3YeKl0pBBf2gBMikV1L1kMlYtkNXlJa8
-----END PRIVATE KEY-----)";
constexpr char kStationCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBZjCCAQ2gAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABGwgCnD551c2ailv
J7qAniBbW5W8h8XzAQuQoOuOM8caoK5N8H1/ZJzdh4qXSkEF/aAEyKRXUvWQyVi2
Q1eUlryjTjBMMA8GA1UdEwEB/wQFMAMBAf8wGgYDVR0RBBMwEYcEfwAAAYIJbG9j
YWxob3N0MB0GA1UdDgQWBBSBVjymqDecoytJb4o3aauUKKJjSTAKBggqhkjOPQQD
AgNHADBEAiAI65LvaA/vEld/F9+d1l9wc5u5PL4Lks/x9Fv23/grXQIgPstTNlEa
Iq277Jv+boatSd+zZp394GkHGFq+JFBCMZc=
-----END CERTIFICATE-----)";

QByteArray block(const QByteArray& text)
{
    QByteArray b = text;
    b.resize((text.size() + 15) / 16 * 16, '\0');
    return char(b.size() / 16) + b;
}

// A station answering each request by its path; it keeps its connections open. With a TLS
// configuration, an https one.
struct Station
{
    std::unique_ptr<QTcpServer> server;
    QHash<QByteArray, QByteArray> answers; // by path
    QList<QByteArray> requests;
    QList<QPointer<QTcpSocket>> listeners;

    explicit Station(const std::optional<QSslConfiguration>& tls = std::nullopt)
    {
        if (tls) {
            auto* https = new QSslServer;
            https->setSslConfiguration(*tls);
            server.reset(https);
        } else {
            server = std::make_unique<QTcpServer>();
        }
        server->listen(QHostAddress::LocalHost);
        // A TLS connection is pending once its handshake is done.
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            QTcpSocket* socket = server->nextPendingConnection();
            listeners.append(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                requests.append(request);
                socket->write(answers.value(request.split(' ').value(1)));
            });
        });
    }
    QUrl url(const QString& path) const
    {
        const auto scheme =
            qobject_cast<QSslServer*>(server.get()) ? QStringLiteral("https") : QStringLiteral("http");
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(server->serverPort()).arg(path));
    }
    int open() const
    {
        return int(std::count_if(listeners.begin(), listeners.end(), [](const QPointer<QTcpSocket>& s) {
            return s && s->state() == QAbstractSocket::ConnectedState;
        }));
    }
};

// The engine's request for `address`, and what came back.
struct Engine
{
    QTcpSocket socket;
    QByteArray received;

    explicit Engine(const QUrl& address, const QByteArray& path = QByteArray())
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(address.port()));
        socket.write("GET " + (path.isNull() ? address.path(QUrl::FullyEncoded).toLatin1() : path) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-\r\n\r\n");
    }
    QByteArray body() const { return received.mid(received.indexOf("\r\n\r\n") + 4); }
};

} // namespace

TEST(StreamTap, RelayFollowsARedirectionHandsOnTheAudioAloneAndTellsEachTitle)
{
    Station station;
    station.answers["/old"] = "HTTP/1.0 302 Found\r\nLocation: /live\r\n\r\n";
    station.answers["/live"] = "ICY 200 OK\r\ncontent-type: audio/mpeg\r\nicy-metaint: 4\r\n\r\nabcd" +
                               block("StreamTitle='A - One';") + "efgh" + block("") + "ijkl" +
                               block("StreamTitle='B - Two';") + "mn";
    StreamTap tap;
    QSignalSpy serving(&tap, &StreamTap::Serving);
    QSignalSpy titles(&tap, &StreamTap::Title);
    const QUrl stream = station.url(QStringLiteral("/old"));
    const QUrl relay = tap.relayAddress(stream);
    ASSERT_EQ(relay.host(), "127.0.0.1");
    EXPECT_EQ(tap.relayAddress(stream), relay); // one token per stream
    EXPECT_FALSE(relay.path().contains(QStringLiteral("old")));

    {
        Engine engine(relay);
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.body() == "abcdefghijklmn"; }))
            << engine.received.data();
        EXPECT_TRUE(engine.received.startsWith("HTTP/1.1 200 OK\r\n"));
        EXPECT_TRUE(engine.received.contains("Content-Type: audio/mpeg\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return titles.size() == 2; }));
        EXPECT_EQ(titles[0], QVariantList({stream, QStringLiteral("A - One")}));
        EXPECT_EQ(titles[1], QVariantList({stream, QStringLiteral("B - Two")}));
        EXPECT_EQ(serving.value(0), QVariantList({stream, true}));
        ASSERT_EQ(station.requests.size(), 2);
        EXPECT_TRUE(station.requests[1].contains("Icy-MetaData: 1\r\n"));
        EXPECT_EQ(station.open(), 1);
    }
    // The engine went: so does the relay's one connection to the station.
    ASSERT_TRUE(QTest::qWaitFor([&] { return serving.size() == 2; }));
    EXPECT_EQ(serving[1], QVariantList({stream, false}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return station.open() == 0; }));
}

TEST(StreamTap, RequestsWithoutTheirTokenAreRefusedAndTheStationIsNotAsked)
{
    Station station;
    StreamTap tap;
    const QUrl relay = tap.relayAddress(station.url(QStringLiteral("/live")));
    for (const QByteArray& path :
         {QByteArray("/"), QByteArray("/0123456789abcdef"), QByteArray("/../live")}) {
        Engine engine(relay, path);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return engine.socket.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_TRUE(engine.received.startsWith("HTTP/1.1 403 ")) << engine.received.data();
    }
    EXPECT_TRUE(station.requests.isEmpty());
}

TEST(StreamTap, WhatIsNoStreamGoesBackToTheStationOnceForTheEngineToTry)
{
    Station station;
    station.answers["/page"] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html>";
    StreamTap tap;
    QSignalSpy passed(&tap, &StreamTap::Passed);
    const QUrl gone(QStringLiteral("http://127.0.0.1:1/live")); // nothing listens there
    for (const QUrl& stream : {station.url(QStringLiteral("/page")), gone}) {
        Engine engine(tap.relayAddress(stream));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return engine.socket.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_TRUE(engine.received.startsWith("HTTP/1.1 307 ")) << engine.received.data();
        EXPECT_TRUE(engine.received.contains("\r\nLocation: " + stream.toEncoded() + "\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !passed.isEmpty(); }));
        EXPECT_EQ(passed.takeFirst().value(0), stream);
        // The engine's own request goes to the station; the next one of a reload to the tap again.
        EXPECT_TRUE(tap.relayAddress(stream).isEmpty());
        EXPECT_FALSE(tap.relayAddress(stream).isEmpty());
    }
}

TEST(StreamTap, HttpsStationsAreTappedOverTlsAndASongHeardWholeIsSaved)
{
    const QSslCertificate certificate{QByteArray(kStationCertificate)};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(QByteArray(kStationKey), QSsl::Ec));
    Station station(tls);
    station.answers["/mount"] = "ICY 200 OK\r\ncontent-type: audio/mpeg\r\nicy-metaint: 4\r\n\r\nabcd" +
                                block("StreamTitle='A - One';") + "efgh";
    const QUrl https = station.url(QStringLiteral("/mount"));
    Station moved; // an http address sending its listeners on to TLS
    moved.answers["/live"] = "HTTP/1.1 301 Moved Permanently\r\nLocation: " + https.toEncoded() + "\r\n\r\n";
    const QUrl stream = moved.url(QStringLiteral("/live"));
    QTemporaryDir dir;
    const auto spool = std::make_shared<SongSpool>(dir.filePath(QStringLiteral("spool")));
    StreamTap tap(spool);
    QSignalSpy titles(&tap, &StreamTap::Title);
    QSignalSpy passed(&tap, &StreamTap::Passed);

    // A certificate nobody vouches for: the engine is sent to the station, to judge it itself.
    {
        Engine engine(tap.relayAddress(https));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return engine.socket.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_TRUE(engine.received.startsWith("HTTP/1.1 307 ")) << engine.received.data();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !passed.isEmpty(); }));
        EXPECT_EQ(passed[0].value(0), https);
    }

    // The machine's authorities, as the program reads them, with the station's among them.
    const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(system); });
    QSslConfiguration trusting = system;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);

    Engine engine(tap.relayAddress(stream));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.body() == "abcdefgh" && titles.size() == 1; }))
        << engine.received.data();
    EXPECT_EQ(titles[0], QVariantList({stream, QStringLiteral("A - One")}));
    ASSERT_EQ(station.open(), 1);
    // The next songs, as the station plays on: each title at its change.
    station.listeners.last()->write(block("StreamTitle='B - Two';") + "ijkl" + block("") + "mnop" +
                                    block("StreamTitle='C - Three';") + "qr");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.body() == "abcdefghijklmnopqr" && titles.size() == 3; }));
    EXPECT_EQ(titles[1].value(1), QStringLiteral("B - Two"));

    const QList<SongSpool::Song> songs = spool->songs();
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(songs[1].fromStart && songs[1].toEnd);
    EXPECT_EQ(songs[1].stream, stream);
    const QString target =
        dir.filePath(QStringLiteral("station/") + TrackFileName(songs[1].title, songs[1].extension));
    EXPECT_FALSE(spool->save(songs[1].id, target));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "ijklmnop");
}
