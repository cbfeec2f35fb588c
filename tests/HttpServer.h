#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>

// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests of web
// clients. It runs in its own thread, since the clients under test block the
// test's thread. Every answer closes the connection. Paths without a route
// get 404.
class HttpServer : public QThread
{
public:
    struct Reply {
        enum class Kind {
            Normal,    // status line, headers and the whole body
            Silent,    // reads the request and never answers
            Truncated, // announces the whole body, sends half of it and closes
        };
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QByteArray location; // Location header, when not empty
        Kind kind = Kind::Normal;

        static Reply ok(const QByteArray &body, const QByteArray &contentType = "application/json");
        static Reply redirect(const QByteArray &location, int status = 302);
        static Reply silent();
        static Reply truncated(const QByteArray &body);
    };

    HttpServer(); // listening when it returns
    ~HttpServer() override;

    // Routes by exact path (the query included); may change while running.
    void route(const QByteArray &path, const Reply &reply);
    // "http://127.0.0.1:<port>" + path
    QString url(const QString &path) const;
    quint16 port() const { return m_port; }
    // The request targets received so far, in order.
    QList<QByteArray> requests() const;

protected:
    void run() override;

private:
    void answer(class QTcpSocket *socket, const QByteArray &target);

    mutable QMutex m_mutex;
    QHash<QByteArray, Reply> m_routes;
    QList<QByteArray> m_requests;
    QSemaphore m_ready;
    std::atomic<quint16> m_port{0};
};
