/*
 * Sends one e-mail over SMTP with libcurl. Each `EnviarEmail` overload ends in the `ConfigEmail`
 * form. That form prepares the recipients, the To header, the encoded subject and the CRLF body
 * once, then calls `tentar` up to three times. Each call of `tentar` builds a new curl handle and
 * sets its transport, envelope, headers and MIME body. Unique pointers with `CurlFree` hold every
 * curl object, so each early return frees them. `umaLinha`, `asciiImprimivel` and
 * `CodificarCabecalho` keep header values on one line and encode non-ASCII text.
 */
#include "data/Email.h"

#include "data/ModuloDados.h"
#include "base/Progresso.h"
#include "base/Ui.h"
#include "data/Web.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>
#include <QThread>

#include <curl/curl.h>

#include <exception>
#include <memory>

namespace {

// The static is set on the first call only, so `curl_global_init` runs once per process; a failed
// init is remembered, and every later attempt reports it.
bool iniciarCurl()
{
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// Header values must not carry line breaks of their own.
QString umaLinha(const QString &s)
{
    // Line breaks become blanks rather than being dropped, so "a\r\nb" gives "a  b".
    QString r = s;
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

bool asciiImprimivel(const QString &s)
{
    for (QChar c : s) {
        // Tab, DEL and every non-ASCII character count as not printable, so a name with "é" is
        // encoded.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}

// "Name" <address>, the name quoted or encoded as needed.
QByteArray enderecoComNome(const QString &nome, const QString &email)
{
    const QByteArray endereco = "<" + umaLinha(email).trimmed().toUtf8() + ">";
    const QString n = umaLinha(nome).trimmed();
    if (n.isEmpty()) {
        return endereco;
    }
    QByteArray exibido;
    // Every character is below 0x7f here, so `toLatin1` is exact; a backslash or double quote is
    // escaped, so Ana "A" becomes "Ana \"A\"".
    if (asciiImprimivel(n)) {
        QByteArray q = n.toLatin1();
        q.replace("\\", "\\\\");
        q.replace("\"", "\\\"");
        exibido = "\"" + q + "\"";
    } else {
        exibido = CodificarCabecalho(n);
    }
    return exibido + " " + endereco;
}

// The bare addresses of a recipients text: "a@x, B <b@y>" gives a@x and b@y.
QStringList enderecos(const QString &destinatarios)
{
    QStringList r;
    for (const QString &item : umaLinha(destinatarios).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString a = item.trimmed();
        // The last '<' and '>' are used, so "x<y <c@d>" gives c@d; an item without a proper pair
        // is taken whole.
        const qsizetype abre = a.lastIndexOf(QLatin1Char('<'));
        const qsizetype fecha = a.lastIndexOf(QLatin1Char('>'));
        if (abre >= 0 && fecha > abre) {
            a = a.mid(abre + 1, fecha - abre - 1).trimmed();
        }
        if (!a.isEmpty()) {
            r << a;
        }
    }
    return r;
}

QByteArray linhasCrLf(const QString &texto)
{
    QString t = texto;
    // CR is removed before LF is expanded, so both "a\r\nb" and "a\nb" end as "a\r\nb", and a lone
    // CR disappears.
    t.remove(QLatin1Char('\r'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

// One functor serves all three unique pointers; the overload is picked by the pointer type.
struct CurlFree {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime *m) const { curl_mime_free(m); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// One attempt; empty on success, otherwise the client's message.
QString tentar(const ConfigEmail &cfg, const QStringList &para, const QByteArray &cabecalhoPara, const QByteArray &assunto,
               const QByteArray &corpo, const QString &anexo)
{
    if (!iniciarCurl()) {
        return QStringLiteral("curl_global_init failed");
    }
    // Each attempt gets a new handle, so no state from a failed attempt carries over.
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        return QStringLiteral("curl_easy_init failed");
    }
    CURL *c = curl.get();
    // Starts zeroed, so an empty text after a failure means curl wrote no detail;
    // `curl_easy_strerror` is used then.
    char erro[CURL_ERROR_SIZE] = {};

    QString host = cfg.servidor.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))) {
        host = QLatin1Char('[') + host + QLatin1Char(']'); // IPv6 literal
    }
    const QByteArray url = "smtp://" + host.toUtf8() + ":" + QByteArray::number(cfg.porta);
    const QByteArray de = "<" + umaLinha(cfg.emailRemetente).trimmed().toUtf8() + ">";
    const QByteArray login = cfg.login.toUtf8();
    const QByteArray senha = cfg.senha.toUtf8();
    const QByteArray ca = QFile::encodeName(cfg.arquivoCA);

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // This stops libcurl from using signals for its timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    PermitirInterromper(c);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // The connection must be set up within 30 seconds.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    // A server that stops answering ends the attempt instead of freezing the program.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The attempt is cut when fewer than 1 byte per second passes for 60 seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // Without a login the password is never sent.
    if (!cfg.login.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, login.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    // Only emptiness of `ssl` is tested; the text itself is not read. CURLUSESSL_ALL makes a
    // refused STARTTLS end the attempt.
    if (!cfg.ssl.trimmed().isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        // `ConfigEmailDe` leaves `arquivoCA` empty, so sends made with the data module's settings
        // use the system store.
        if (!cfg.arquivoCA.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        }
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());

    // `curl_slist_append` returns null and leaves the old list untouched on failure. Release
    // before reset is needed because the returned head can equal the old one, and reset would then
    // free the list in use.
    std::unique_ptr<curl_slist, CurlFree> rcpt;
    for (const QString &a : para) {
        curl_slist *l = curl_slist_append(rcpt.get(), ("<" + a.toUtf8() + ">").constData());
        if (!l) {
            return QStringLiteral("out of memory");
        }
        (void)rcpt.release();
        rcpt.reset(l);
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    // The current local time as an RFC 2822 date; it is taken again on each attempt.
    const QByteArray data = QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    const QByteArray linhas[] = {
        "Date: " + data,
        "From: " + enderecoComNome(cfg.nomeRemetente, cfg.emailRemetente),
        "To: " + cabecalhoPara,
        "Subject: " + assunto,
    };
    // For SMTP with a MIME body, libcurl sends this list as the mail's header lines.
    std::unique_ptr<curl_slist, CurlFree> cabecalhos;
    for (const QByteArray &h : linhas) {
        curl_slist *l = curl_slist_append(cabecalhos.get(), h.constData());
        if (!l) {
            return QStringLiteral("out of memory");
        }
        (void)cabecalhos.release();
        cabecalhos.reset(l);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());

    // Declared after `curl`, so it is destroyed before the handle it was made for, like the two
    // lists.
    std::unique_ptr<curl_mime, CurlFree> mime(curl_mime_init(c));
    curl_mimepart *texto = curl_mime_addpart(mime.get());
    curl_mime_data(texto, corpo.constData(), static_cast<size_t>(corpo.size()));
    curl_mime_type(texto, "text/plain; charset=UTF-8");
    // Quoted-printable keeps UTF-8 text and long lines within what SMTP carries.
    curl_mime_encoder(texto, "quoted-printable");
    if (!anexo.isEmpty()) {
        const QFileInfo info(anexo);
        // The file is checked here, so a missing attachment fails before any connection is made.
        if (!info.isFile() || !info.isReadable()) {
            return QStringLiteral("Arquivo anexo não encontrado: ") + anexo;
        }
        curl_mimepart *arquivo = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(arquivo, QFile::encodeName(anexo).constData()) != CURLE_OK) {
            return QStringLiteral("Arquivo anexo não encontrado: ") + anexo;
        }
        // The file name is encoded like a header, so non-ASCII names survive.
        curl_mime_filename(arquivo, CodificarCabecalho(info.fileName()).constData());
        // The type is guessed from the file, e.g. a PDF gives application/pdf.
        curl_mime_type(arquivo, QMimeDatabase().mimeTypeForFile(info).name().toLatin1().constData());
        curl_mime_encoder(arquivo, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        return {};
    }
    const QString msg = QString::fromUtf8(erro).trimmed();
    // Curl's detailed message comes first; the generic text for the code is used only when the
    // buffer stayed empty.
    return msg.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : msg;
}

} // namespace

QByteArray CodificarCabecalho(const QString &valor)
{
    if (asciiImprimivel(valor)) {
        return valor.toLatin1();
    }
    // Encoded words of at most 45 bytes of text (60 of Base64), cut between
    // characters, never inside one.
    QByteArray r;
    QByteArray pedaco;
    // Adds the pending chunk as one encoded word, with a space before every word but the first; an
    // empty chunk adds nothing, so the last call is harmless.
    auto fechar = [&] {
        if (!pedaco.isEmpty()) {
            if (!r.isEmpty()) {
                r += ' ';
            }
            r += "=?UTF-8?B?" + pedaco.toBase64() + "?=";
            pedaco.clear();
        }
    };
    const QString v = umaLinha(valor);
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A surrogate pair is taken whole, so a character beyond the BMP is never split; a lone
        // high surrogate at the end is taken alone.
        qsizetype n = (v.at(i).isHighSurrogate() && i + 1 < v.size()) ? 2 : 1;
        const QByteArray ch = v.mid(i, n).toUtf8();
        // 45 bytes make 60 Base64 characters, which gives 72-character words with the prefix and
        // "?=". Thirty "é" (2 bytes each) give words of 22, 22 and 1 characters.
        if (pedaco.size() + ch.size() > 45) {
            fechar();
        }
        pedaco += ch;
        i += n - 1;
    }
    fechar();
    return r;
}

int PortaNumero(const QString &porta)
{
    bool ok = false;
    const int p = porta.trimmed().toInt(&ok);
    // " 587 " gives 587; "587a" or an empty text gives 0.
    return ok ? p : 0;
}

ConfigEmail ConfigEmailDe(const TdmA &dm)
{
    ConfigEmail c;
    c.nomeRemetente = dm.config.NomeBanca;
    c.emailRemetente = dm.config.Email;
    c.servidor = dm.config.ServidorSMTP;
    c.login = dm.config.ServidorSMTPLogin;
    c.senha = dm.config.ServidorSMTPSenha;
    c.ssl = dm.config.SSL;
    c.porta = PortaNumero(dm.config.Porta);
    return c;
}

void EnviarEmail(const ConfigEmail &config, const QString &destinatarios, const QString &assunto, const QString &corpo,
                 const QString &anexo, QString &resultado)
{
    ui::CursorEspera espera;
    QString falha;
    try {
        // These are prepared once, so every attempt sends the same recipients, subject and body.
        const QStringList para = enderecos(destinatarios);
        // The To header is the recipients text as typed, only flattened to one line.
        const QByteArray cabecalhoPara = umaLinha(destinatarios).trimmed().toUtf8();
        const QByteArray assuntoCodificado = CodificarCabecalho(assunto);
        const QByteArray texto = linhasCrLf(corpo);
        for (int tentativa = 1; tentativa <= 3; ++tentativa) {
            falha = tentar(config, para, cabecalhoPara, assuntoCodificado, texto, anexo);
            if (falha.isEmpty()) {
                resultado.clear();
                return;
            }
            if (ui::interrompido()) {
                break; // the user cancelled the task: no more attempts
            }
            // No wait follows the third attempt.
            if (tentativa < 3) {
                QThread::msleep(500);
            }
        }
    } catch (const std::exception &e) {
        // An exception ends the retries at once.
        falha = QString::fromLocal8Bit(e.what());
    } catch (...) {
        falha = QStringLiteral("falha inesperada");
    }
    // Reached after three failures, a cancel or an exception; `falha` holds the last message.
    resultado = QStringLiteral("Erro: ") + assunto + QStringLiteral("   ") + destinatarios + QStringLiteral("   ") + falha;
}

void EnviarEmail(const QString &nomeRemetente, const QString &emailRemetente, const QString &servidor, const QString &login,
                 const QString &senha, const QString &ssl, const QString &destinatarios, const QString &assunto,
                 const QString &corpo, const QString &anexo, int porta, QString &resultado)
{
    // `arquivoCA` stays empty, so the system store is used.
    ConfigEmail c;
    c.nomeRemetente = nomeRemetente;
    c.emailRemetente = emailRemetente;
    c.servidor = servidor;
    c.login = login;
    c.senha = senha;
    c.ssl = ssl;
    c.porta = porta;
    EnviarEmail(c, destinatarios, assunto, corpo, anexo, resultado);
}

void EnviarEmail(const TdmA &dm, const QString &destinatarios, const QString &assunto, const QString &corpo,
                 const QString &anexo, QString &resultado)
{
    EnviarEmail(ConfigEmailDe(dm), destinatarios, assunto, corpo, anexo, resultado);
}
