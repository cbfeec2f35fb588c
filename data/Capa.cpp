/*
 * Builds cover file paths and request addresses from an edition's CAPA, and downloads the missing
 * covers. BaixarCapas drives the rest. For each edition it checks the name with NomeCapaValido and
 * derives the file with ArquivoCapa. It then tries the two services in order through UrlCapa1 and
 * UrlCapa2, whose hosts come from HostCapa1 and HostCapa2 once per call. Each request runs inside
 * progresso, which also decides when the loop stops.
 */
#include "data/Capa.h"

#include "base/Progresso.h"
#include "data/Web.h"

#include <QFileInfo>
#include <QUrl>

namespace {

const QString HostCapa1Padrao = QStringLiteral("https://imagens.lumentra.com.br");
const QString HostCapa2Padrao = QStringLiteral("https://capas.distrib.com.br");

// Every JPEG file begins with the start-of-image marker.
const QByteArray InicioJpeg("\xFF\xD8", 2);

// Percent-encodes every value placed in an address, so a blank, "&" or "/" in CAPA cannot change
// the path or add a query parameter.
QString codificar(const QString &valor)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

} // namespace

bool NomeCapaValido(const QString &capa)
{
    // These checks come before the character loop because that loop alone would accept "..", a
    // leading dot and a trailing dot or blank, all made of permitted characters.
    if (capa.isEmpty() || capa.contains(QStringLiteral("..")) || capa.startsWith(u'.') || capa.endsWith(u'.')
        || capa.endsWith(u' ')) {
        return false;
    }
    static const QString permitidos = QStringLiteral(" -_.()");
    for (const QChar c : capa) {
        if (!c.isLetterOrNumber() && !permitidos.contains(c)) {
            return false;
        }
    }
    return true;
}

QString ArquivoCapa(const QString &pasta, const QString &capa)
{
    return pasta + capa + QStringLiteral(".jpg");
}

QString HostCapa1()
{
    return HostServico(QStringLiteral("Servicos/Capa1"), HostCapa1Padrao);
}

QString HostCapa2()
{
    return HostServico(QStringLiteral("Servicos/Capa2"), HostCapa2Padrao);
}

QString UrlCapa1(const QString &host, const QString &capa)
{
    // Example: capa "123456780001" gives codProduto=12345678 and numEdicao=0001, while a capa of
    // eight characters or fewer gives an empty numEdicao.
    return host
           + QStringLiteral("/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=%1&numEdicao=%2")
                 .arg(codificar(capa.left(8)), codificar(capa.mid(8, 4)));
}

QString UrlCapa2(const QString &host, const QString &capa)
{
    return host + QStringLiteral("/capas/%1.jpg").arg(codificar(capa));
}

QStringList BaixarCapas(const QString &pasta, const QList<EdicaoCapa> &edicoes, ui::Progresso &progresso,
                        const std::function<void(const QString &texto)> &aoComecar)
{
    // The hosts are read from the settings once per call, not once per edition.
    const QString servicos[] = {HostCapa1(), HostCapa2()};
    const auto url = [&](int servico, const QString &capa) {
        return servico == 0 ? UrlCapa1(servicos[0], capa) : UrlCapa2(servicos[1], capa);
    };
    QStringList faltas;
    for (qsizetype i = 0; i < edicoes.size(); ++i) {
        // Trimmed before the check, so a trailing blank in the stored CAPA does not make
        // NomeCapaValido refuse it.
        const QString capa = edicoes.at(i).capa.trimmed();
        const QString texto = capa + QStringLiteral(".jpg ") + edicoes.at(i).nome;
        // When passo returns false the loop ends and the misses found so far are returned.
        if (!progresso.passo(int(i), texto)) {
            break;
        }
        if (aoComecar) {
            aoComecar(texto);
        }
        if (!NomeCapaValido(capa)) {
            faltas << texto
                          + (capa.isEmpty() ? QStringLiteral(" (sem nome de capa)")
                                            : QStringLiteral(" (nome de arquivo inválido)"));
            continue;
        }
        const QString arquivo = ArquivoCapa(pasta, capa);
        // Stops as soon as the file exists, so an existing file makes no request and the second
        // service is asked only when the first left no file.
        for (int servico = 0; servico < 2 && !QFileInfo::exists(arquivo) && !progresso.cancelado(); ++servico) {
            progresso.aguardar([&] { BaixarArquivo(url(servico, capa), arquivo, InicioJpeg); });
        }
        // The break comes before the existence test so that the interrupted edition and those
        // after it are left out of faltas.
        if (progresso.cancelado()) {
            break;
        }
        if (!QFileInfo::exists(arquivo)) {
            faltas << texto;
        }
    }
    return faltas;
}
