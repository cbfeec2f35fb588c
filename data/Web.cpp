#include "data/Web.h"

#include "base/Progresso.h"
#include "base/Ui.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr int ConectarPadraoMs = 5000;
constexpr int TotalPadraoMs = 15000;
constexpr long MaxRedirecionamentos = 5;
// A JSON answer larger than this is not what a look-up service sends.
constexpr qsizetype LimiteJson = 16 * 1024 * 1024;

std::atomic<int> conectarMs{ConectarPadraoMs};
std::atomic<int> totalMs{TotalPadraoMs};

const QString HostMapaPadrao = QStringLiteral("https://www.google.com");

bool iniciarCurl()
{
    // libcurl's global set-up is not thread-safe; a function-local static is.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

using Curl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

bool ehHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// A handle for a GET of `url` with the program's limits, or null when the
// address is not an http(s) address or libcurl cannot start.
Curl novaConsulta(const QString &url, QByteArray &encodedUrl)
{
    Curl curl(nullptr, &curl_easy_cleanup);
    const QUrl parsed(url.trimmed());
    if (!ehHttp(parsed) || !iniciarCurl()) {
        return curl;
    }
    curl.reset(curl_easy_init());
    if (!curl) {
        return curl;
    }
    encodedUrl = parsed.toEncoded();
    CURL *h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, encodedUrl.constData());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, MaxRedirecionamentos);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(conectarMs.load()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(totalMs.load()));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);        // timeouts without SIGALRM: safe in any thread
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, ""); // whatever compression libcurl can decode
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Velto/" VELTO_VERSION);
    PermitirInterromper(h);
    return curl;
}

int seInterrompido(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return ui::interrompido() ? 1 : 0;
}

// Runs the request; true when it completed with status 200.
bool executar(CURL *h)
{
    if (curl_easy_perform(h) != CURLE_OK) {
        return false;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status == 200;
}

size_t paraMemoria(char *data, size_t size, size_t count, void *user)
{
    auto *body = static_cast<QByteArray *>(user);
    const size_t length = size * count;
    if (body->size() + qsizetype(length) > LimiteJson) {
        return 0; // libcurl stops with a write error
    }
    body->append(data, qsizetype(length));
    return length;
}

// A download's file and its first bytes, as many as the expected beginning.
struct Destino {
    QSaveFile &file;
    const QByteArray &inicio;
    QByteArray lido;
};

size_t paraArquivo(char *data, size_t size, size_t count, void *user)
{
    auto *destino = static_cast<Destino *>(user);
    const size_t length = size * count;
    const qsizetype falta = destino->inicio.size() - destino->lido.size();
    if (falta > 0) {
        destino->lido.append(data, std::min(falta, qsizetype(length)));
    }
    return destino->file.write(data, qint64(length)) == qint64(length) ? length : 0;
}

// The charset parameter of a Content-Type header, empty when there is none.
QByteArray charset(const char *contentType)
{
    if (contentType == nullptr) {
        return QByteArray();
    }
    const QList<QByteArray> params = QByteArray(contentType).split(';');
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray param = params.at(i).trimmed();
        if (param.toLower().startsWith("charset=")) {
            QByteArray name = param.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) {
                name = name.mid(1, name.size() - 2);
            }
            return name;
        }
    }
    return QByteArray();
}

QString decodificar(const QByteArray &body, const QByteArray &charsetName)
{
    if (!charsetName.isEmpty()) {
        QStringDecoder decoder(charsetName.constData());
        if (decoder.isValid()) {
            return decoder.decode(body);
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8.decode(body);
}

QString textoRota(const QStringList &origem, const QStringList &destino)
{
    return QStringLiteral(" from: ") + origem.join(u' ') + QStringLiteral(" to: ") + destino.join(u' ');
}

} // namespace

void PermitirInterromper(void *curl)
{
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &seInterrompido);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

void DefinirTemposWeb(int conectar, int total)
{
    conectarMs = conectar >= 1 ? conectar : ConectarPadraoMs;
    totalMs = total >= 1 ? total : TotalPadraoMs;
}

QString ConsultarJson(const QString &url)
{
    QByteArray encodedUrl;
    const Curl curl = novaConsulta(url, encodedUrl);
    if (!curl) {
        return QString();
    }
    QByteArray body;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &paraMemoria);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    if (!executar(curl.get())) {
        return QString();
    }
    const char *contentType = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &contentType);

    // The parser reads UTF-8: decode with the answer's charset first.
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(decodificar(body, charset(contentType)).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !(json.isObject() || json.isArray())) {
        return QString();
    }
    return QString::fromUtf8(json.toJson(QJsonDocument::Indented)); // indented by 4 blanks
}

bool BaixarArquivo(const QString &url, const QString &localPath)
{
    return BaixarArquivo(url, localPath, QByteArray());
}

bool BaixarArquivo(const QString &url, const QString &localPath, const QByteArray &inicio)
{
    QByteArray encodedUrl;
    const Curl curl = novaConsulta(url, encodedUrl);
    if (!curl || localPath.isEmpty()) {
        return false;
    }
    // Written to a temporary file beside the target and renamed over it only
    // after a complete download; otherwise the temporary file is discarded.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    Destino destino{file, inicio, QByteArray()};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &paraArquivo);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &destino);
    if (!executar(curl.get()) || destino.lido != inicio) {
        file.cancelWriting();
        return false;
    }
    // Flushed first: a failure of the last buffered bytes must not reach
    // commit, which would keep a truncated download.
    return file.flush() && file.commit();
}

QString HostServico(const QString &chave, const QString &padrao)
{
    const QSettings settings(QStringLiteral("Velto"), QStringLiteral("Velto"));
    QString host = settings.value(chave).toString().trimmed();
    while (host.endsWith(u'/')) {
        host.chop(1);
    }
    const QUrl url(host, QUrl::StrictMode);
    if (!ehHttp(url) || url.hasQuery() || url.hasFragment()) {
        return padrao;
    }
    return host;
}

QString HostMapa()
{
    return HostServico(QStringLiteral("Servicos/Mapa"), HostMapaPadrao);
}

QUrl UrlMapa(const QString &host, const QStringList &partes)
{
    QString base = host;
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    const QString query = partes.join(u' ');
    return QUrl(base + QStringLiteral("/maps?f=q&source=s_q&hl=pt-BR&geocode=&q=")
                + QString::fromLatin1(QUrl::toPercentEncoding(query)));
}

QUrl UrlRota(const QString &host, const QStringList &origem, const QStringList &destino)
{
    // The same search page with the route text as query.
    return UrlMapa(host, {textoRota(origem, destino)});
}

void MostrarMapa(const QString &endereco, const QString &numero, const QString &cidade, const QString &uf, const QString &cep)
{
    ui::openUrl(UrlMapa(HostMapa(), {endereco, numero, cidade, uf, cep}));
}

void MostrarRota(const QString &endereco1, const QString &numero1, const QString &cidade1, const QString &uf1,
                 const QString &cep1, const QString &endereco2, const QString &numero2, const QString &cidade2,
                 const QString &uf2, const QString &cep2)
{
    ui::openUrl(UrlRota(HostMapa(), {endereco1, numero1, cidade1, uf1, cep1}, {endereco2, numero2, cidade2, uf2, cep2}));
}
