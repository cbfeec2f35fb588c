/*
 * Turns a column name into a display label: it splits the name at underscores, looks each word up
 * in a fixed table of Portuguese spellings, capitalizes unknown words, and joins the results with
 * blanks. A whole column that is one of the acronyms comes back exactly as passed. One record-set
 * and column pair has a fixed label of its own.
 */
#include "data/Rotulos.h"

#include <QHash>
#include <QStringList>

namespace {

const QHash<QString, QString> &palavras()
{
    // The table is built once, on first use; keys are upper-case Latin-1, and values are read as
    // UTF-8 because they hold accented letters.
    static const QHash<QString, QString> tabela = [] {
        static const char *const pares[][2] = {
            {"ALTERACAO", "Alteração"},
            {"ARQUIVO", "Arquivo"},
            {"ASSUNTO", "Assunto"},
            {"ATIVO", "Ativo"},
            {"AUTOR", "Autor"},
            {"BAIRRO", "Bairro"},
            {"BARRAS", "Barras"},
            {"BRUTO", "Bruto"},
            {"CADASTRO", "Cadastro"},
            {"CAPA", "Capa"},
            {"CE", "CE"},
            {"CIDADE", "Cidade"},
            {"CLIENTE", "Cliente"},
            {"CODIGO", "Código"},
            {"CODIGOF", "Códigof"},
            {"COMISSAO", "Comissão"},
            {"COMPLEMENTO", "Complemento"},
            {"CONTATO", "Contato"},
            {"CREDITO", "Crédito"},
            {"DATA", "Data"},
            {"DEBITO", "Débito"},
            {"DESCONTO", "Desconto"},
            {"EDICAO", "Edição"},
            {"EDITORA", "Editora"},
            {"EMAIL", "Email"},
            {"EMISSAO", "Emissão"},
            {"ENCALHE", "Encalhe"},
            {"ENDERECO", "Endereço"},
            {"ENTREGA", "Entrega"},
            {"ERRO", "Erro"},
            {"ESTOQUE", "Estoque"},
            {"FECHADA", "Fechada"},
            {"FONE1", "Fone1"},
            {"FONE2", "Fone2"},
            {"FONE3", "Fone3"},
            {"FORNECEDOR", "Fornecedor"},
            {"GRUPO", "Grupo"},
            {"HISTORICO", "Histórico"},
            {"HORA", "Hora"},
            {"ITEM", "Item"},
            {"JANELA", "Janela"},
            {"LANCAMENTO", "Lançamento"},
            {"LIMITE", "Limite"},
            {"LIQUIDO", "Líquido"},
            {"LOCALIZACAO", "Localização"},
            {"MINIMO", "Mínimo"},
            {"NASCIMENTO", "Nascimento"},
            {"NOME", "Nome"},
            {"NOTA", "Nota"},
            {"NUMERO", "Número"},
            {"OBSERVACAO", "Observação"},
            {"PAGAMENTO", "Pagamento"},
            {"PAGO", "Pago"},
            {"PEDIDO", "Pedido"},
            {"PERDIDO", "Perdido"},
            {"PERMITE", "Permite"},
            {"PRECO", "Preço"},
            {"PRODUTO", "Produto"},
            {"QUANTIDADE", "Quantidade"},
            {"RECOLHIMENTO", "Recolhimento"},
            {"REMESSA", "Remessa"},
            {"SALDO", "Saldo"},
            {"SITE", "Site"},
            {"TIPO", "Tipo"},
            {"TITULO", "Título"},
            {"TOTAL", "Total"},
            {"USUARIO", "Usuário"},
            {"VALOR", "Valor"},
            {"VENCIMENTO", "Vencimento"},
            {"VENDA", "Venda"},
            {"VENDEDOR", "Vendedor"},
            // Acronyms: unlabelled on their own, kept as written inside a name.
            {"ID", "ID"},
            {"UF", "UF"},
            {"CEP", "CEP"},
            {"CNPJ", "CNPJ"},
            {"IE", "IE"},
            {"ISBN", "ISBN"},
            {"SQL", "SQL"},
        };
        QHash<QString, QString> h;
        for (const auto &p : pares)
            h.insert(QString::fromLatin1(p[0]), QString::fromUtf8(p[1]));
        return h;
    }();
    return tabela;
}

QString palavra(const QString &w)
{
    // The upper-cased key makes the lookup case-insensitive: "preco" gives "Preço", while an
    // unlisted "xyz" gives "Xyz".
    const QString chave = w.toUpper();
    const auto it = palavras().constFind(chave);
    if (it != palavras().constEnd())
        return *it;
    return chave.left(1) + chave.mid(1).toLower();
}

} // namespace

QString RotuloCampo(const QString &recordSet, const QString &column)
{
    // A whole-column acronym keeps the caller's case, so "cnpj" stays "cnpj"; inside a longer name
    // it takes the table's form, as in "CLIENTE_CNPJ" giving "Cliente CNPJ".
    static const QStringList semRotulo = {"ID", "UF", "CEP", "CNPJ", "IE", "ISBN", "SQL"};
    if (semRotulo.contains(column, Qt::CaseInsensitive))
        return column;
    // For cdsCEItem this column returns the fixed text instead of the label built below.
    if (recordSet.compare(QLatin1String("cdsCEItem"), Qt::CaseInsensitive) == 0
        && column.compare(QLatin1String("FORNECEDOR_NOME"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Fernecedor Nome");

    // Empty pieces are skipped: "DATA_EMISSAO" gives "Data Emissão", "__X" gives "X", and a name
    // of only underscores gives empty text.
    QStringList partes;
    for (const QString &w : column.split(QLatin1Char('_'), Qt::SkipEmptyParts))
        partes.append(palavra(w));
    return partes.join(QLatin1Char(' '));
}
