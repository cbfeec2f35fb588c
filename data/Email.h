#pragma once

#include <QByteArray>
#include <QString>

class TdmA;

// Sending one e-mail through an SMTP server. Nothing here throws: a failed
// send leaves its description in `resultado` and an empty `resultado` means
// the message was accepted by the server.

// What the SMTP client needs to know besides the message itself.
struct ConfigEmail {
    QString nomeRemetente;  // display name of the sender (the shop's name)
    QString emailRemetente; // sender's address
    QString servidor;       // SMTP host name
    QString login;          // empty: no authentication
    QString senha;          // plain text, never written anywhere
    // Empty: plain connection. Anything else: the connection is upgraded with
    // STARTTLS (refused when the server does not offer it) to the best TLS
    // version both sides support, at least 1.2, and the server's certificate
    // is checked against the system's trusted certificates.
    QString ssl;
    int porta = 0;
    // Certificate file (PEM) to trust instead of the system's store; empty for
    // the system's store.
    QString arquivoCA;
};

// The settings of the data module; the port text becomes 0 when it is not a
// number.
ConfigEmail ConfigEmailDe(const TdmA &dm);
int PortaNumero(const QString &porta);

// Sends `corpo` (lines separated by LF) with `assunto` to `destinatarios` (one
// address or several separated by commas) and, when `anexo` is not empty,
// that file attached. Up to three attempts 500 ms apart; after the third
// failure `resultado` is "Erro: " + subject + three blanks + recipients +
// three blanks + the client's message. The wait cursor shows meanwhile.
void EnviarEmail(const ConfigEmail &config, const QString &destinatarios, const QString &assunto, const QString &corpo,
                 const QString &anexo, QString &resultado);

// The same with the settings given one by one, in the order the callers use.
void EnviarEmail(const QString &nomeRemetente, const QString &emailRemetente, const QString &servidor, const QString &login,
                 const QString &senha, const QString &ssl, const QString &destinatarios, const QString &assunto,
                 const QString &corpo, const QString &anexo, int porta, QString &resultado);

// The same with the settings of the data module.
void EnviarEmail(const TdmA &dm, const QString &destinatarios, const QString &assunto, const QString &corpo,
                 const QString &anexo, QString &resultado);

// A header value as RFC 2047 encoded words (UTF-8, Base64) when it holds
// anything but printable ASCII; otherwise the value itself.
QByteArray CodificarCabecalho(const QString &valor);
