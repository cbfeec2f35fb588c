#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ui {
class Progresso;
}

// Cover pictures of editions. An edition's CAPA names a JPEG file in the
// cover folder (the configuration's PASTA_CAPA, a prefix ending with a path
// separator): the folder followed by CAPA and ".jpg".

// Whether a CAPA value can name a file inside the cover folder: not empty,
// made of letters, digits, blanks and "-", "_", ".", "(", ")" only, without
// "..", not beginning with "." and not ending with "." or a blank. CAPA comes
// from distributor files too; a value with a path separator or a drive would
// name a file elsewhere.
bool NomeCapaValido(const QString &capa);

// The cover file of a (trimmed) CAPA: folder + capa + ".jpg".
QString ArquivoCapa(const QString &pasta, const QString &capa);

// The two distributors' image services, from the user's settings
// Servicos/Capa1 and Servicos/Capa2 (http(s) addresses), with defaults.
QString HostCapa1();
QString HostCapa2();

// The picture's address at each service; every value is percent-encoded.
// First: "/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=<capa 1-8>&numEdicao=<capa 9-12>".
// Second: "/capas/<capa>.jpg".
QString UrlCapa1(const QString &host, const QString &capa);
QString UrlCapa2(const QString &host, const QString &capa);

// One edition of the list: its CAPA and product name.
struct EdicaoCapa {
    QString capa;
    QString nome;
};

// Downloads the missing cover pictures of `edicoes`, in order: for each, when
// the file is not in the folder, from the first service, then from the
// second. A download is kept only when the answer has status 200 and is a
// JPEG picture, and it is written through a temporary file renamed into
// place; otherwise nothing is left behind. A CAPA that cannot name a file in
// the folder is never used for a file nor for a request.
//
// `progresso` gets (position, file + " " + name) before each edition and
// runs each request (its "Cancelar" stops the loop, a pending request gives
// up at once); `aoComecar` sees the same text (the window's caption).
// Returns the misses, one line each: file + " " + name, followed by the
// reason when the name was refused. A cancelled edition is no miss.
QStringList BaixarCapas(const QString &pasta, const QList<EdicaoCapa> &edicoes, ui::Progresso &progresso,
                        const std::function<void(const QString &texto)> &aoComecar = {});
