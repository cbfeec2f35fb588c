// "Distrib" (".txt"): lines of fields separated by ";", read one byte a
// character. The point code is field 2 of the first line; the lines of
// record type 2 are the document's. Prices come in cents.

#include "data/distribuidor/Arquivo.h"

namespace distribuidor {

namespace {

// Both files share the reading: the point code on the first line, rows on
// the lines of record type 2, mapped by `linha`.
template <class Mapear>
LeituraNota ler(const QByteArray &dados, const Contexto &contexto, Mapear &&mapear)
{
    int item = 0;
    bool primeira = true;
    return LerCadaLinha(Tipo::Distrib, dados, contexto,
                        [&](const QString &linha, LeituraNota &leitura) -> std::optional<ItemNota> {
                            if (std::exchange(primeira, false)) {
                                leitura.ponto = Campo(linha, 2, u';');
                            }
                            if (Campo(linha, 1, u';') != u"2") {
                                return std::nullopt;
                            }
                            ItemNota i;
                            i.item = ++item;
                            i.fornecedor = contexto.fornecedor;
                            mapear(
                                i, [&linha](int c) { return Campo(linha, c, u';'); }, linha);
                            AssuntoECapaPadrao(i);
                            return i;
                        });
}

} // namespace

LeituraNota LerNotaDistrib(const QByteArray &dados, const Contexto &contexto)
{
    const int nota = Ddmmyy(contexto.data).value_or(1);
    return ler(dados, contexto, [&](ItemNota &i, const auto &campo, const QString &) {
        i.notaCodigof = nota;
        i.produtoCodigof = Inteiro(campo(4), QStringLiteral("Produto"));
        i.edicaoCodigof = Inteiro(campo(5), QStringLiteral("Edição"));
        i.edicaoCapa = Cortar(campo(5), 6);
        i.produtoNome = Cortar(Obrigatorio(campo(6), QStringLiteral("Nome do produto")), 30);
        i.preco = Centavos(campo(7), QStringLiteral("Preço"));
        i.desconto = Decimal(campo(9), QStringLiteral("Desconto"));
        i.remessa = Inteiro(campo(10), QStringLiteral("Remessa"));
        i.lancamento = contexto.data;
        i.recolhimento = contexto.data.addDays(30);
        i.tipoRecolhimento = QStringLiteral("T");
    });
}

LeituraNota LerChamadaDistrib(const QByteArray &dados, const Contexto &contexto)
{
    const int chamada = Ddmmyy(contexto.data).value_or(1);
    return ler(dados, contexto, [&](ItemNota &i, const auto &campo, const QString &linha) {
        campo(13); // every line has all of its fields
        i.ceCodigof = chamada;
        i.produtoCodigof = Inteiro(campo(4), QStringLiteral("Produto"));
        i.edicaoCodigof = Inteiro(campo(5), QStringLiteral("Edição"));
        i.edicaoCapa = Cortar(campo(5), 6);
        i.produtoNome = Cortar(Obrigatorio(campo(6), QStringLiteral("Nome do produto")), 30);
        // The launch date sits at fixed characters of the line: day, month and year.
        const QString dia = Posicoes(linha, 47, 54);
        i.lancamento = DataCompacta(dia.mid(4, 4) + dia.mid(2, 2) + dia.left(2), QStringLiteral("Lançamento"));
        i.preco = Centavos(campo(8), QStringLiteral("Preço"));
        i.desconto = Decimal(campo(10), QStringLiteral("Desconto"));
        i.remessa = Inteiro(campo(11), QStringLiteral("Remessa"));
        i.tipoRecolhimento = campo(13) == u"F" ? QStringLiteral("T") : QStringLiteral("P");
        i.recolhimento = contexto.data;
    });
}

} // namespace distribuidor
