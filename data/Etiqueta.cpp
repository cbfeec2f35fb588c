/*
 * Reads, checks and writes the eight label-geometry settings kept in row 1 of CONFIGURAR.
 * `membros` lists the fields of `GeometriaEtiqueta` in one fixed order. That order matches the
 * names in `CamposEtiqueta`, the SELECT columns and the parameters :CODIGO1 to :CODIGO8, so index
 * i means the same field everywhere. `SalvarEtiqueta` passes the texts through
 * `GeometriaDosTextos` first, so a bad field throws before anything is written.
 */
#include "data/Etiqueta.h"

#include "data/ModuloDados.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QVariantMap>

#include <array>

namespace {

// The members in the order of the configuration columns.
std::array<int *, 8> membros(GeometriaEtiqueta &g)
{
    // Reordering this breaks every index-based mapping in the file.
    return {&g.MargemEsquerda, &g.MargemDireita, &g.MargemSuperior, &g.MargemInferior,
            &g.Largura,        &g.Altura,        &g.Espaco,         &g.Fonte};
}

} // namespace

const QStringList &CamposEtiqueta()
{
    // Built once on first use and shared by every caller.
    static const QStringList campos = {QStringLiteral("Margem Esquerda"), QStringLiteral("Margem Direita"),
                                       QStringLiteral("Margem Superior"), QStringLiteral("Margem Inferior"),
                                       QStringLiteral("Largura"),         QStringLiteral("Altura"),
                                       QStringLiteral("Espaço"),          QStringLiteral("Fonte")};
    return campos;
}

QStringList TextosEtiqueta(GeometriaEtiqueta g)
{
    QStringList textos;
    for (const int *valor : membros(g)) {
        textos << QString::number(*valor);
    }
    return textos;
}

GeometriaEtiqueta LerEtiqueta(TdmA &dm)
{
    const auto rs = dm.Pesquisar(QStringLiteral(
        "SELECT ETIQUETA_MARGEM_ESQUERDA, ETIQUETA_MARGEM_DIREITA, ETIQUETA_MARGEM_SUPERIOR, ETIQUETA_MARGEM_INFERIOR, "
        "ETIQUETA_LARGURA, ETIQUETA_ALTURA, ETIQUETA_ESPACO, ETIQUETA_FONTE FROM CONFIGURAR WHERE ID = 1"));
    GeometriaEtiqueta g;
    // With no row 1, the geometry keeps its default values.
    if (!rs->isEmpty()) {
        const auto m = membros(g);
        // Column i of the query goes into member i.
        for (int i = 0; i < int(m.size()); ++i) {
            *m[i] = rs->field(i).asInteger();
        }
    }
    return g;
}

GeometriaEtiqueta GeometriaDosTextos(const QStringList &textos)
{
    GeometriaEtiqueta g;
    const auto m = membros(g);
    for (int i = 0; i < int(m.size()); ++i) {
        // `value` gives an empty text past the end of the list, so a short list fails as
        // "Preencher" at its first missing field.
        const QString texto = textos.value(i).trimmed();
        const QString &campo = CamposEtiqueta().at(i);
        if (texto.isEmpty()) {
            // The field's index goes with the error, so the caller can point at the field.
            throw ErroCampoEtiqueta(i, QStringLiteral("Preencher o campo %1.").arg(campo));
        }
        bool ok = false;
        *m[i] = texto.toInt(&ok);
        if (!ok) {
            // Letters, or more digits than a whole number holds.
            throw ErroCampoEtiqueta(i, QStringLiteral("O campo %1 não é um número inteiro: %2").arg(campo, texto));
        }
    }
    return g;
}

void SalvarEtiqueta(TdmA &dm, const QStringList &textos)
{
    // Throws on the first invalid text, and then no UPDATE runs.
    GeometriaEtiqueta g = GeometriaDosTextos(textos);
    const auto m = membros(g);
    QVariantMap parametros;
    for (int i = 0; i < int(m.size()); ++i) {
        // Member i becomes parameter CODIGO(i+1), e.g. Largura becomes CODIGO5.
        parametros.insert(QStringLiteral("CODIGO%1").arg(i + 1), *m[i]);
    }
    // Only row ID 1 is updated; without that row nothing changes.
    dm.Conexao().execute(
        QStringLiteral("UPDATE CONFIGURAR SET ETIQUETA_MARGEM_ESQUERDA = :CODIGO1, ETIQUETA_MARGEM_DIREITA = :CODIGO2, "
                       "ETIQUETA_MARGEM_SUPERIOR = :CODIGO3, ETIQUETA_MARGEM_INFERIOR = :CODIGO4, "
                       "ETIQUETA_LARGURA = :CODIGO5, ETIQUETA_ALTURA = :CODIGO6, ETIQUETA_ESPACO = :CODIGO7, "
                       "ETIQUETA_FONTE = :CODIGO8 WHERE ID = 1"),
        parametros);
}
