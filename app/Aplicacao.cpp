#include "app/Aplicacao.h"

#include "base/Erro.h"
#include "base/Prompt.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <exception>

Aplicacao::Aplicacao(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool Aplicacao::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ErroSilencioso &) {
        // Already shown where it happened.
    } catch (const Erro &e) {
        mostrar(e.message());
    } catch (const std::bad_alloc &) {
        mostrar(QStringLiteral("Memória insuficiente."));
    } catch (const std::exception &e) {
        mostrar(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        mostrar(QStringLiteral("Erro inesperado."));
    }
    return false;
}

void Aplicacao::mostrar(const QString &texto)
{
    // A wait cursor left behind by the failed handler would make the program
    // look busy for good.
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
    if (m_prompt) {
        m_prompt->erro(texto);
    }
}

namespace {

const QByteArray kMostrar = QByteArrayLiteral("mostrar\n");

} // namespace

CanalDoBanco::CanalDoBanco() = default;

CanalDoBanco::~CanalDoBanco()
{
    delete m_servidor;
}

QString CanalDoBanco::nome(const QString &banco)
{
    const QString caminho = QFileInfo(banco.trimmed()).canonicalFilePath();
    const QByteArray chave = (caminho.isEmpty() ? QFileInfo(banco.trimmed()).absoluteFilePath() : caminho).toUtf8();
    return QStringLiteral("velto-")
           + QString::fromLatin1(QCryptographicHash::hash(chave, QCryptographicHash::Sha1).toHex().left(20));
}

void CanalDoBanco::escutar(const QString &banco, std::function<void()> mostrar)
{
    delete m_servidor;
    m_mostrar = std::move(mostrar);
    m_servidor = new QLocalServer;
    const QString canal = nome(banco);
    // A channel left by a Velto that ended without closing it: the file is
    // ours now, so is its channel.
    QLocalServer::removeServer(canal);
    if (!m_servidor->listen(canal)) {
        return; // the program works without it; a second start is only told
    }
    QObject::connect(m_servidor, &QLocalServer::newConnection, m_servidor, [this] {
        while (QLocalSocket *s = m_servidor->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
                if (s->readAll().contains(kMostrar) && m_mostrar) {
                    m_mostrar();
                }
            });
        }
    });
}

bool CanalDoBanco::pedirParaMostrar(const QString &banco)
{
    QLocalSocket s;
    s.connectToServer(nome(banco));
    if (!s.waitForConnected(1000)) {
        return false;
    }
    s.write(kMostrar);
    const bool enviado = s.waitForBytesWritten(1000);
    s.disconnectFromServer();
    return enviado;
}
