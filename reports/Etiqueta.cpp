#include "reports/Etiqueta.h"

#include "base/Erro.h"
#include "data/Etiqueta.h"
#include "base/Formatos.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "reports/ModuloRelatorio.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// Four lines to a label.
constexpr int LinhasPorEtiqueta = 4;

QString milimetros(double mm)
{
    return QString::number(std::floor(mm + 1e-6), 'f', 0);
}

} // namespace

QStringList LinhasEtiqueta(const EnderecoEtiqueta &e)
{
    const auto juntar = [](const QStringList &partes, const QString &separador) {
        QStringList presentes;
        for (const QString &p : partes) {
            if (!p.trimmed().isEmpty()) {
                presentes << p.trimmed();
            }
        }
        return presentes.join(separador);
    };
    const QString cep = e.cep.trimmed().isEmpty() ? QString() : fmt::aplicarMascara(fmt::MascaraCEP, e.cep.trimmed());
    return {juntar({e.nome, e.codigo}, QStringLiteral(" ")), juntar({e.endereco, e.numero}, QStringLiteral(", ")),
            e.bairro.trimmed(), juntar({cep, juntar({e.cidade, e.uf}, QStringLiteral(" - "))}, QStringLiteral(" "))};
}

QList<QStringList> EtiquetasDe(const RecordSet &rs)
{
    QList<QStringList> etiquetas;
    if (!rs.active()) {
        return etiquetas;
    }
    const auto coluna = [&rs](const char *nome) {
        const Field *f = rs.findField(QString::fromLatin1(nome));
        return f ? f->index() : -1;
    };
    const int codigo = rs.fieldByName(QStringLiteral("CODIGO")).index();
    const int campos[] = {coluna("NOME"),   codigo,        coluna("ENDERECO"), coluna("NUMERO"),
                          coluna("BAIRRO"), coluna("CEP"), coluna("CIDADE"),   coluna("UF")};
    // The rows as the list shows them; a list without an order is read by code.
    std::vector<int> posicoes(std::size_t(rs.recordCount()));
    std::iota(posicoes.begin(), posicoes.end(), 0);
    if (rs.currentIndex().fields.isEmpty()) {
        std::stable_sort(posicoes.begin(), posicoes.end(), [&rs, codigo](int a, int b) {
            return rs.valueAt(a, codigo).toLongLong() < rs.valueAt(b, codigo).toLongLong();
        });
    }
    for (const int pos : posicoes) {
        QString v[std::size(campos)];
        for (std::size_t i = 0; i < std::size(campos); ++i) {
            v[i] = campos[i] < 0 ? QString() : rs.valueAt(pos, campos[i]).toString();
        }
        const EnderecoEtiqueta e{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
        // Nowhere to send it: no street, or neither district, city nor postcode.
        if (e.endereco.trimmed().isEmpty()
            || (e.bairro.trimmed().isEmpty() && e.cidade.trimmed().isEmpty() && e.cep.trimmed().isEmpty())) {
            continue;
        }
        etiquetas << LinhasEtiqueta(e);
    }
    return etiquetas;
}

void PrepararEtiquetas(TdmR &dmR, const GeometriaEtiqueta &g, const QList<QStringList> &etiquetas)
{
    if (etiquetas.isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou registro"));
    }
    dmR.MargemEsquerda = g.MargemEsquerda;
    dmR.MargemDireita = g.MargemDireita;
    dmR.MargemSuperior = g.MargemSuperior;
    dmR.MargemInferior = g.MargemInferior;
    dmR.Largura = g.Largura;
    dmR.Altura = g.Altura;
    dmR.Espaco = g.Espaco;
    dmR.Fonte = g.Fonte;
    rel::Impressao &imp = dmR.rvsRelatorio;
    imp.Titulo = QStringLiteral("Etiqueta");
    imp.aoCabecalho = nullptr;
    imp.aoCorpo = [&dmR, etiquetas](rel::Impressao &p) { dmR.EtiquetaPrint(p, etiquetas); };
}

void TdmR::EtiquetaPrint(rel::Impressao &r, const QList<QStringList> &etiquetas)
{
    // Refused before anything is drawn: each of these would print labels
    // outside the page or over one another.
    const int medidas[] = {MargemEsquerda, MargemDireita, MargemSuperior, MargemInferior, Largura, Altura, Espaco, Fonte};
    if (std::any_of(std::begin(medidas), std::end(medidas), [](int m) { return m < 0; })) {
        throw Erro(QStringLiteral("As medidas da etiqueta não podem ser negativas."));
    }
    if (Fonte == 0) {
        throw Erro(QStringLiteral("O tamanho da fonte da etiqueta deve ser maior que zero."));
    }
    if (Largura == 0 || Altura == 0) {
        throw Erro(QStringLiteral("A largura e a altura da etiqueta devem ser maiores que zero."));
    }
    const double largura = r.PageWidth();
    const double altura = r.PageHeight();
    if (double(MargemEsquerda) + MargemDireita >= largura) {
        throw Erro(QStringLiteral("As margens esquerda e direita não deixam espaço na página (largura de %1 mm).")
                       .arg(milimetros(largura)));
    }
    const double livre = altura - MargemSuperior - MargemInferior;
    if (Altura > livre) {
        throw Erro(QStringLiteral("A etiqueta não cabe na página: a altura da etiqueta é %1 mm e a página tem %2 mm "
                                  "entre as margens superior e inferior.")
                       .arg(Altura)
                       .arg(milimetros(std::max(0.0, livre))));
    }
    // A font whose size alone is taller than a quarter of the label is refused
    // before it is measured (an absurd size never reaches the font engine).
    const QString naoCabem = QStringLiteral("As quatro linhas da etiqueta não cabem na altura de %1 mm com a fonte "
                                            "de tamanho %2.")
                                 .arg(Altura)
                                 .arg(Fonte);
    if (LinhasPorEtiqueta * rel::MmPorPonto * Fonte > Altura) {
        throw Erro(naoCabem);
    }
    r.SetFont(ImpressoraMatricial() ? QStringLiteral("Draft 12cpi") : QStringLiteral("Arial"), Fonte);
    if (LinhasPorEtiqueta * r.LineHeight() > Altura + 1e-6) {
        throw Erro(naoCabem);
    }

    double x = MargemEsquerda;
    double y = MargemSuperior;
    for (const QStringList &linhas : etiquetas) {
        // A new row when the label does not fit in this one; a label wider
        // than the space between the margins gets a row of its own, starting
        // with the first row of the page.
        if (Largura > largura - x - MargemDireita && x > MargemEsquerda) {
            y += Altura + Espaco;
            x = MargemEsquerda;
        }
        if (Altura > altura - y - MargemInferior) {
            r.NewPage();
            y = MargemSuperior;
        }
        // The first line's top at the label's top edge.
        r.GotoXY(x, y + r.Ascendente());
        for (const QString &linha : linhas) {
            r.PrintLeft(linha, x);
            r.NewLine();
        }
        x += Largura + Espaco;
    }
}
