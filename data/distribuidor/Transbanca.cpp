// "Transbanca" (".lct"): fixed-width lines; positions below are 1-based
// character positions. The point code is on the first line; prices come as
// units and cents in separate positions.

#include "data/distribuidor/Arquivo.h"

namespace distribuidor {

namespace {

// The bar code as the file pads it: five leading zeros pad a 13-digit code,
// three pad a shorter one.
QString codigoBarras(QString codigo)
{
    if (codigo.startsWith(QLatin1String("00000"))) {
        codigo = codigo.mid(5, 13);
    }
    if (codigo.startsWith(QLatin1String("000"))) {
        codigo.remove(0, 3);
    }
    return codigo.trimmed();
}

// Units in eight positions and cents in the two after them, each a whole
// number: cents written " 5" are five cents, not fifty, and a sign is refused.
Currency valor(const QString &linha, int unidades, const QString &campo)
{
    const qint64 inteiros = Inteiro(Posicoes(linha, unidades, unidades + 7), campo);
    const qint64 centavos = Inteiro(Posicoes(linha, unidades + 8, unidades + 9), campo);
    return Currency::fromScaled(inteiros * 100 + centavos, 2);
}

// Both files share the layout; in a return call positions 28–35 are the
// call's number and 189–196 the collection date.
LeituraNota ler(const QByteArray &dados, const Contexto &contexto, bool chamada)
{
    int item = 0;
    return LerCadaLinha(
        Tipo::Transbanca, dados, contexto, [&](const QString &linha, LeituraNota &leitura) -> std::optional<ItemNota> {
            ++item;
            if (item == 1) {
                leitura.ponto = Posicoes(linha, 23, 27);
            }
            Posicoes(linha, 189, 196); // the whole line is there
            ItemNota i;
            i.item = item;
            i.fornecedor = contexto.fornecedor;
            if (chamada) {
                i.ceCodigof = Inteiro(Posicoes(linha, 28, 35), QStringLiteral("Chamada encalhe"));
            } else {
                i.notaCodigof = Inteiro(Posicoes(linha, 28, 35), QStringLiteral("Nota"));
            }
            i.produtoCodigof = Inteiro(Posicoes(linha, 36, 43), QStringLiteral("Produto"));
            i.edicaoCodigof = Inteiro(Posicoes(linha, 44, 47), QStringLiteral("Edição"));
            i.edicaoCapa = Obrigatorio(Posicoes(linha, 44, 47), QStringLiteral("Edição capa"));
            i.codigoBarras = codigoBarras(Posicoes(linha, 48, 65));
            i.produtoNome = Obrigatorio(Posicoes(linha, 66, 95), QStringLiteral("Nome do produto")).replace(u';', u' ');
            i.remessa = Inteiro(Posicoes(linha, 96, 103), QStringLiteral("Remessa"));
            i.preco = valor(linha, 139, QStringLiteral("Preço"));
            i.desconto = DescontoInteiro(i.preco, valor(linha, 149, QStringLiteral("Custo")));
            i.tituloCapa = Posicoes(linha, 159, 188).replace(u';', u' ');
            if (chamada) {
                i.recolhimento = DataCompacta(Posicoes(linha, 189, 196), QStringLiteral("Recolhimento"));
                i.lancamento = QDate(1899, 12, 30); // the file has none
            } else {
                i.lancamento = DataCompacta(Posicoes(linha, 189, 196), QStringLiteral("Lançamento"));
                i.recolhimento = i.lancamento.addDays(30);
            }
            i.tipoRecolhimento = QStringLiteral("T");
            AssuntoECapaPadrao(i);
            return i;
        });
}

} // namespace

LeituraNota LerNotaTransbanca(const QByteArray &dados, const Contexto &contexto)
{
    return ler(dados, contexto, false);
}

LeituraNota LerChamadaTransbanca(const QByteArray &dados, const Contexto &contexto)
{
    return ler(dados, contexto, true);
}

} // namespace distribuidor
