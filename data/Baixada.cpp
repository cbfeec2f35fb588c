/*
 * Builds the settlement file of a return call: the fixed header, then one line per record with its
 * 27 columns taken, in order, from the Colunas table, each value formatted by its type, cleared of
 * separators and padded to its width, each line ended by CR LF, and the whole text encoded as
 * Windows-1252. GravarBaixada writes those bytes to a file, and ExportarBaixada first reads the
 * call's items from the database into a record set and then writes them.
 */
#include "data/Baixada.h"

#include "data/Consultas.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "data/Rotinas.h"
#include "dataset/Field.h"
#include "dataset/Provider.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/Win1252.h"


namespace {

const QString FimLinha = QStringLiteral("\r\n");

// Each padded name is as wide as its column in Colunas, so the header lines up with the data lines
// and, like them, ends with ";".
const QString Cabecalho = QStringLiteral(
    "R;     Ponto;Fornecedor;      Nota;        CE;      CodigoBarras;   Produto;  ProdutoF;"
    "NomeProduto                   ;    Edicao;   EdicaoF;TituloCapa                    ;"
    "E.Capa;   Remessa; Devolucao;     Venda;             Preco;  Desconto;Lancamento;Recolhimet;R;"
    "FD ;    Padrao;   Assunto;Nome Assunto                  ;      Item;Capa                          ;");

// What each column holds.
enum class Tipo {
    Fixo,    // the text given
    Inteiro, // empty when null
    Quantia, // "0" when null
    Decimal, // "0.00"
    Data,    // dd/MM/yyyy
    Texto,
};

struct Coluna {
    const char *campo; // field, or the fixed text
    Tipo tipo;
    int largura; // 0: as it is
    bool direita;
};

// The file's column order; Fixo entries read no field and print their text, padded like any other
// column.
const Coluna Colunas[] = {
    {"3", Tipo::Fixo, 0, false},
    {"FORNECEDOR_CODIGOF", Tipo::Inteiro, 10, true},
    {"FORNECEDOR_CODIGO", Tipo::Inteiro, 10, true},
    {"CE_CODIGOF", Tipo::Inteiro, 10, true}, // the note column carries the call too
    {"CE_CODIGOF", Tipo::Inteiro, 10, true},
    {"CODIGO_BARRAS", Tipo::Texto, 18, false},
    {"PRODUTO_CODIGOF", Tipo::Inteiro, 10, true},
    {"PRODUTO_CODIGO", Tipo::Inteiro, 10, true},
    {"PRODUTO_NOME", Tipo::Texto, 30, false},
    {"EDICAO_CODIGOF", Tipo::Inteiro, 10, true},
    {"EDICAO_CODIGO", Tipo::Inteiro, 10, true},
    {"TITULO_CAPA", Tipo::Texto, 30, false},
    {"EDICAO_CAPA", Tipo::Texto, 6, false},
    {"REMESSA", Tipo::Quantia, 10, true},
    {"ENCALHE", Tipo::Quantia, 10, true},
    {"VENDA", Tipo::Quantia, 10, true},
    {"PRECO", Tipo::Decimal, 18, true},
    {"DESCONTO", Tipo::Decimal, 10, true},
    {"LANCAMENTO", Tipo::Data, 10, false},
    {"RECOLHIMENTO", Tipo::Data, 10, false},
    {"TIPO_RECOLHIMENTO", Tipo::Texto, 1, false},
    {"I", Tipo::Fixo, 3, false},
    {"0", Tipo::Fixo, 10, true},
    {"ASSUNTO_CODIGO", Tipo::Inteiro, 10, true},
    {"ASSUNTO_NOME", Tipo::Texto, 30, false},
    {"ITEM", Tipo::Inteiro, 10, true},
    {"CAPA", Tipo::Texto, 30, false},
};

// Each replaced character becomes one blank, so the length, and with it the padding, is unchanged.
QString limpo(QString texto)
{
    for (QChar &c : texto) {
        if (c == u';' || c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    return texto;
}

// A null gives an empty text for integers, dates and texts, but "0" for quantities and a zero
// amount for decimals; a Fixo column ignores the value.
QString valor(const Coluna &c, const QVariant &v)
{
    switch (c.tipo) {
    case Tipo::Fixo:
        return QString::fromLatin1(c.campo);
    case Tipo::Inteiro:
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    case Tipo::Quantia:
        return QString::number(v.isNull() ? 0 : v.toLongLong());
    case Tipo::Decimal:
        return fmt::numero(u"0.00", v.isNull() ? Currency() : v.value<Currency>());
    case Tipo::Data:
        return v.isNull() ? QString() : fmt::data(v.toDate());
    case Tipo::Texto:
        return v.isNull() ? QString() : v.toString();
    }
    return QString();
}

} // namespace

QByteArray TextoBaixada(const RecordSet &itens)
{
    QString saida = Cabecalho + FimLinha;
    QVector<int> indices;
    // Field positions are found once by name before the rows; -1 marks a fixed column, which then
    // gets a null value.
    for (const Coluna &c : Colunas) {
        indices.append(c.tipo == Tipo::Fixo ? -1 : itens.fieldByName(QString::fromLatin1(c.campo)).index());
    }
    // Rows are read by position from 0, so the record set's current record plays no part.
    for (int pos = 0; pos < itens.recordCount(); ++pos) {
        for (std::size_t i = 0; i < std::size(Colunas); ++i) {
            const Coluna &c = Colunas[i];
            const QString v = limpo(valor(c, indices[qsizetype(i)] < 0 ? QVariant()
                                                                       : itens.valueAt(pos, indices[qsizetype(i)])));
            // Numbers are padded on the left, texts on the right: a REMESSA of 5 in width 10
            // becomes nine blanks and "5".
            saida += c.direita ? CompletarEsquerda(v, c.largura) : CompletarDireita(v, c.largura);
            saida += u';';
        }
        saida += FimLinha;
    }
    return toWin1252(saida);
}

void GravarBaixada(const RecordSet &itens, const QString &arquivo)
{
    GravarArquivo(arquivo, TextoBaixada(itens));
}

int ExportarBaixada(db::Connection &conexao, int codigo, const QString &arquivo)
{
    const Consulta *c = consulta(QStringLiteral("cdsCEItem"));
    Provider provedor(conexao, QString());
    RecordSet itens(QStringLiteral("cdsCEItem"));
    // The item query of cdsCEItem narrowed to one call, in item then ID order; the code is passed
    // as its only parameter.
    itens.commandText = c->base + QStringLiteral("WHERE C.CODIGO = :CODIGO ORDER BY I.ITEM, I.ID");
    provedor.open(itens, {codigo});
    // With no items, the CE table is counted to tell a call without items, which gives a
    // header-only file and a return of 0, from a call that does not exist, which raises Erro
    // before anything is written.
    if (itens.isEmpty()
        && conexao.scalar(QStringLiteral("SELECT COUNT(*) FROM CE WHERE CODIGO = :CODIGO"),
                          {{QStringLiteral("CODIGO"), codigo}})
                   .toInt()
               == 0) {
        throw Erro(QStringLiteral("Chamada de encalhe %1 não encontrada").arg(codigo));
    }
    GravarBaixada(itens, arquivo);
    return itens.recordCount();
}
