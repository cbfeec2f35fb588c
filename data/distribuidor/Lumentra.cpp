// "Lumentra": lines of 27 fields separated by ";", the columns of the
// return-call settlement file. Record types 1, 2 and 3 are read; the point
// code and the supplier come from the first of them.

#include "data/distribuidor/Arquivo.h"

namespace distribuidor {

namespace {

// The layout's columns read here, from 1.
enum Coluna {
    Registro = 1,
    Ponto = 2,
    Fornecedor = 3,
    Nota = 4,
    Chamada = 5,
    CodigoBarras = 6,
    Produto = 7,
    ProdutoNome = 9,
    Edicao = 10,
    TituloCapa = 12,
    EdicaoCapa = 13,
    Remessa = 14,
    Preco = 17,
    Desconto = 18,
    Lancamento = 19,
    Recolhimento = 20,
    TipoRecolhimento = 21,
    Assunto = 24,
    AssuntoNome = 25,
    Item = 26,
    Capa = 27
};

QString campo(const QString &linha, Coluna c)
{
    return Campo(linha, c, u';');
}

// The record type of a line that is read ("1", "2", "3"); empty for the
// others, which are skipped (a header, a total, a blank line).
QString registro(const QString &linha)
{
    const QString tipo = Campo(linha, 1, u';');
    return tipo == u"1" || tipo == u"2" || tipo == u"3" ? tipo : QString();
}

// Both files share the layout; a return call also reads its call number and
// takes the file's own item numbers.
LeituraNota ler(const QByteArray &dados, const Contexto &contexto, bool chamada)
{
    int item = 0;
    return LerCadaLinha(
        Tipo::Lumentra, dados, contexto, [&](const QString &linha, LeituraNota &leitura) -> std::optional<ItemNota> {
            const QString tipo = registro(linha);
            if (tipo.isEmpty()) {
                return std::nullopt;
            }
            ++item;
            if (item == 1) {
                leitura.chamadaEncalhe = tipo == u"3";
                leitura.registro = tipo;
                leitura.ponto = campo(linha, Ponto);
                const QString fornecedor = campo(linha, Fornecedor);
                leitura.fornecedorPrimeiraLinha = fornecedor.toInt();
            }
            ItemNota i;
            i.item = item;
            i.fornecedor = contexto.fornecedor > 0 ? contexto.fornecedor
                                                   : Inteiro(campo(linha, Fornecedor), QStringLiteral("Fornecedor"));
            i.notaCodigof = Inteiro(campo(linha, Nota), QStringLiteral("Nota"));
            if (chamada) {
                i.ceCodigof = Inteiro(campo(linha, Chamada), QStringLiteral("Chamada encalhe"));
                i.item = Inteiro(campo(linha, Item), QStringLiteral("Item"));
            }
            i.produtoCodigof = Inteiro(campo(linha, Produto), QStringLiteral("Produto"));
            i.produtoNome = Cortar(Obrigatorio(campo(linha, ProdutoNome), QStringLiteral("Nome do produto")), 30);
            i.edicaoCodigof = Inteiro(campo(linha, Edicao), QStringLiteral("Edição"));
            i.edicaoCapa = Cortar(Obrigatorio(campo(linha, EdicaoCapa), QStringLiteral("Edição capa")), 6);
            i.tituloCapa = Cortar(campo(linha, TituloCapa), 30);
            i.remessa = Inteiro(campo(linha, Remessa), QStringLiteral("Remessa"));
            i.preco = Decimal(campo(linha, Preco), QStringLiteral("Preço"));
            i.desconto = Decimal(campo(linha, Desconto), QStringLiteral("Desconto"));
            i.lancamento = DataBarra(campo(linha, Lancamento), QStringLiteral("Lançamento"));
            i.recolhimento = DataBarra(campo(linha, Recolhimento), QStringLiteral("Recolhimento"));
            i.tipoRecolhimento = campo(linha, TipoRecolhimento).toUpper();
            if (i.tipoRecolhimento != u"P" && i.tipoRecolhimento != u"T") {
                throw Recusa{
                    QStringLiteral("Tipo de recolhimento inválido: \"%1\" (P ou T)").arg(campo(linha, TipoRecolhimento))};
            }
            i.codigoBarras = Cortar(campo(linha, CodigoBarras), 18);
            if (const QString assunto = campo(linha, Assunto); !assunto.isEmpty()) {
                i.assuntoCodigo = Inteiro(assunto, QStringLiteral("Assunto"));
            }
            i.assuntoNome = Cortar(campo(linha, AssuntoNome), 30);
            i.capa = Cortar(campo(linha, Capa), 30);
            return i;
        });
}

} // namespace

LeituraNota LerNotaLumentra(const QByteArray &dados, const Contexto &contexto)
{
    return ler(dados, contexto, false);
}

LeituraNota LerChamadaLumentra(const QByteArray &dados, const Contexto &contexto)
{
    return ler(dados, contexto, true);
}

} // namespace distribuidor
