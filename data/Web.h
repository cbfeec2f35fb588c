#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Web services and the map page. Nothing here throws: a failure is an empty
// answer or false.

// Time limits of every request, in milliseconds: for the connection and for
// the whole request, so that a dead service cannot freeze the counter.
// Defaults 5000 and 15000; values below 1 restore the defaults. Process-wide.
void DefinirTemposWeb(int conectarMs, int totalMs);

// GET request, following up to 5 redirects. With status 200 and a JSON object
// or array as body (decoded with the charset of the answer, UTF-8 when none is
// named), the JSON re-formatted with an indentation of 4; otherwise empty.
QString ConsultarJson(const QString &url);

// Lets a libcurl transfer (a CURL handle) give up as soon as the user cancels
// the long task it runs in (ui::interrompido()).
void PermitirInterromper(void *curl);

// Downloads `url` (status 200 only) into `localPath`, whose folder must exist.
// The file is replaced only when the whole download succeeded; on failure an
// existing file stays as it was and no partial file is left behind.
bool BaixarArquivo(const QString &url, const QString &localPath);
// The same, keeping the file only when its content begins with `inicio`
// (a JPEG picture: FF D8), so that an error page served with status 200 is
// never taken for the file.
bool BaixarArquivo(const QString &url, const QString &localPath, const QByteArray &inicio);

// The map service's host, from the user's settings (Servicos/Mapa), an
// http(s) address; "https://www.google.com" when unset or unusable.
// The address of a web service from the setting `chave`; `padrao` when the
// setting is missing or is not a plain http(s) address with a host.
QString HostServico(const QString &chave, const QString &padrao);
QString HostMapa();

// Search page of the map service for an address: the parts joined by single
// blanks. The address is percent-encoded into the "q" parameter, so that no
// character of it can change the rest of the address.
QUrl UrlMapa(const QString &host, const QStringList &partes);
// Route page: " from: " + origin parts + " to: " + destination parts, each
// side joined by single blanks.
QUrl UrlRota(const QString &host, const QStringList &origem, const QStringList &destino);

// Open those pages in the default browser. The callers pass street, number,
// city, state and postal code.
void MostrarMapa(const QString &endereco, const QString &numero, const QString &cidade, const QString &uf,
                 const QString &cep);
void MostrarRota(const QString &endereco1, const QString &numero1, const QString &cidade1, const QString &uf1,
                 const QString &cep1, const QString &endereco2, const QString &numero2, const QString &cidade2,
                 const QString &uf2, const QString &cep2);
