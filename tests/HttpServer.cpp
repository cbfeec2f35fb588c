/*
 * Serves canned replies to test clients from its own thread. The constructor starts the thread and
 * blocks on m_ready until run() has tried to listen and wired its handlers, so m_port is set (or
 * still 0 if listen failed) when construction returns. Each connection buffers bytes until the
 * blank line ending the headers, then answer() logs the target and looks up its route under
 * m_mutex, since route() and requests() are called from the test's thread.
 */
#include "HttpServer.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

// Reason phrase for the status line; any status not listed gets the placeholder "Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

HttpServer::Reply HttpServer::Reply::ok(const QByteArray &body, const QByteArray &contentType)
{
    Reply r;
    r.contentType = contentType;
    r.body = body;
    return r;
}

HttpServer::Reply HttpServer::Reply::redirect(const QByteArray &location, int status)
{
    Reply r;
    r.status = status;
    r.location = location;
    return r;
}

HttpServer::Reply HttpServer::Reply::silent()
{
    Reply r;
    r.kind = Kind::Silent;
    return r;
}

HttpServer::Reply HttpServer::Reply::truncated(const QByteArray &body)
{
    Reply r;
    r.contentType = "application/octet-stream";
    r.body = body;
    r.kind = Kind::Truncated;
    return r;
}

HttpServer::HttpServer()
{
    start();
    m_ready.acquire();
}

HttpServer::~HttpServer()
{
    quit();
    wait();
}

void HttpServer::route(const QByteArray &path, const Reply &reply)
{
    const QMutexLocker lock(&m_mutex);
    m_routes.insert(path, reply);
}

QString HttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port.load()).arg(path);
}

QList<QByteArray> HttpServer::requests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

void HttpServer::run()
{
    QTcpServer server; // lives in this thread, with its sockets
    if (server.listen(QHostAddress::LocalHost, 0)) {
        m_port = server.serverPort();
    }
    // Sockets from nextPendingConnection are children of server, so their handlers also run in
    // this thread; each socket gets its own request buffer, shared with its readyRead handler.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                // Once the headers are complete the request has been dispatched, so any later
                // bytes, such as a request body, are ignored.
                if (request->contains("\r\n\r\n")) {
                    return; // already answered (or deliberately not)
                }
                request->append(socket->readAll());
                if (!request->contains("\r\n\r\n")) {
                    return; // headers incomplete
                }
                // The target is the second space-separated token: "GET /a?b=1 HTTP/1.1" gives
                // "/a?b=1"; a line with fewer tokens gives an empty target.
                const QList<QByteArray> requestLine = request->left(request->indexOf("\r\n")).split(' ');
                answer(socket, requestLine.value(1));
            });
        }
    });
    m_ready.release();
    exec();
}

void HttpServer::answer(QTcpSocket *socket, const QByteArray &target)
{
    Reply reply;
    {
        const QMutexLocker lock(&m_mutex);
        m_requests.append(target);
        const auto it = m_routes.constFind(target);
        if (it != m_routes.constEnd()) {
            reply = *it;
        } else {
            reply.status = 404;
            reply.contentType = "text/plain";
            reply.body = "not found";
        }
    }
    // A silent reply writes nothing and leaves the connection open until the client closes it,
    // which deletes the socket.
    if (reply.kind == Reply::Kind::Silent) {
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty()) {
        head += "Content-Type: " + reply.contentType + "\r\n";
    }
    if (!reply.location.isEmpty()) {
        head += "Location: " + reply.location + "\r\n";
    }
    // Content-Length always announces the full body, even for redirects, where it is 0.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    // Truncated writes the first half: a 10-byte body is announced as 10 and 5 bytes are sent,
    // then the connection closes.
    socket->write(reply.kind == Reply::Kind::Truncated ? reply.body.left(reply.body.size() / 2) : reply.body);
    socket->disconnectFromHost(); // after the bytes are written
}
