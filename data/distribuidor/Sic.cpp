// "SIC" (".rtx"): every line holds its fields separated by "|". The
// document is numbered by the working date; the discount comes from the
// price and the cost.

#include "data/distribuidor/Arquivo.h"

namespace distribuidor {

LeituraNota LerNotaSic(const QByteArray &dados, const Contexto &contexto)
{
    const int nota = Ddmmyy(contexto.data).value_or(1);
    int item = 0;
    return LerCadaLinha(Tipo::Sic, dados, contexto, [&](const QString &linha, LeituraNota &) -> std::optional<ItemNota> {
        ++item;
        const auto campo = [&linha](int c) { return Campo(linha, c, u'|'); };
        campo(14); // every line has all of its fields
        ItemNota i;
        i.item = item;
        i.fornecedor = contexto.fornecedor;
        i.notaCodigof = nota;
        i.produtoCodigof = Inteiro(campo(2), QStringLiteral("Produto"));
        i.edicaoCodigof = Inteiro(campo(1), QStringLiteral("Edição"));
        i.edicaoCapa = Cortar(Obrigatorio(campo(6), QStringLiteral("Edição capa")), 6);
        i.produtoNome = Cortar(Obrigatorio(campo(3), QStringLiteral("Nome do produto")).replace(u';', u' '), 30);
        const QString chamada = campo(4);
        i.tituloCapa = Cortar(chamada.isEmpty() ? campo(5) : chamada + u' ' + campo(5), 30);
        // The subject is the letter of its first character (an "R" is 82);
        // a line without one proposes none and takes the first subject.
        if (const QString assunto = campo(7); !assunto.isEmpty()) {
            i.assuntoCodigo = assunto.at(0).unicode();
        }
        i.assuntoNome = Cortar(campo(8), 30);
        i.remessa = Inteiro(campo(9), QStringLiteral("Remessa"));
        i.preco = Decimal(campo(12), QStringLiteral("Preço"));
        i.desconto = DescontoDecimal(i.preco, Decimal(campo(10), QStringLiteral("Custo")));
        i.codigoBarras = Cortar(campo(14), 18);
        i.lancamento = contexto.data;
        i.recolhimento = contexto.data.addDays(30);
        i.tipoRecolhimento = QStringLiteral("T");
        i.capa = QStringLiteral("%1").arg(i.edicaoCodigof, 6, 10, QLatin1Char('0'));
        return i;
    });
}

LeituraNota LerChamadaSic(const QByteArray &dados, const Contexto &contexto)
{
    const int chamada = Ddmmyy(contexto.data).value_or(1);
    int item = 0;
    return LerCadaLinha(Tipo::Sic, dados, contexto, [&](const QString &linha, LeituraNota &) -> std::optional<ItemNota> {
        ++item;
        const auto campo = [&linha](int c) { return Campo(linha, c, u'|'); };
        campo(13); // every line has all of its fields
        ItemNota i;
        i.item = item;
        i.fornecedor = contexto.fornecedor;
        i.ceCodigof = chamada;
        i.produtoCodigof = Inteiro(campo(3), QStringLiteral("Produto"));
        i.produtoNome = Cortar(Obrigatorio(campo(4), QStringLiteral("Nome do produto")).replace(u';', u' '), 30);
        i.edicaoCodigof = Inteiro(campo(2), QStringLiteral("Edição"));
        i.edicaoCapa = Cortar(Obrigatorio(campo(6), QStringLiteral("Edição capa")), 6);
        i.codigoBarras = Cortar(campo(10), 18);
        const QString chamadaCapa = campo(5);
        i.tituloCapa = Cortar(chamadaCapa.isEmpty() ? campo(13) : chamadaCapa + u' ' + campo(13), 30);
        if (const QString assunto = campo(11); !assunto.isEmpty()) {
            i.assuntoCodigo = assunto.at(0).unicode();
        }
        i.assuntoNome = Cortar(campo(12), 30);
        i.remessa = Inteiro(campo(7), QStringLiteral("Remessa"));
        i.preco = Decimal(campo(9), QStringLiteral("Preço"));
        // The cost is the line's total: the unit cost is it over the copies.
        const Currency custo = Decimal(campo(8), QStringLiteral("Custo"));
        if (i.remessa == 0) {
            i.erro = QStringLiteral("Remessa 0: desconto não calculado");
        } else {
            i.desconto = DescontoDecimal(i.preco, custo / i.remessa);
        }
        i.lancamento = contexto.data;
        i.recolhimento = contexto.data.addDays(30);
        i.tipoRecolhimento = QStringLiteral("T");
        i.capa = QStringLiteral("%1").arg(i.edicaoCodigof, 6, 10, QLatin1Char('0'));
        return i;
    });
}

} // namespace distribuidor
