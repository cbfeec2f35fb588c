// The last values typed on item lines, which the next line inherits.

#include "data/ModuloDados.h"

#include "dataset/Field.h"
#include "dataset/RecordSet.h"

namespace {

// Catalogue references a line inherits: the table prefix and the module's values.
struct Catalogo {
    const char *tabela;
    int TdmA::*id;
    int TdmA::*codigo;
    QString TdmA::*nome;
};

// The document a line belongs to: the line's fields of that prefix and the
// module's values. A line has the fields of one of them.
struct Documento {
    const char *prefixo;
    int TdmA::*id;
    int TdmA::*codigo;
    int TdmA::*codigof;
};

const Documento Documentos[] = {
    {"NOTA", &TdmA::NotaID, &TdmA::NotaCodigo, &TdmA::NotaCodigof},
    {"CE", &TdmA::CEID, &TdmA::CECodigo, &TdmA::CECodigof},
};

const Catalogo Catalogos[] = {
    {"EDITORA", &TdmA::EditoraID, &TdmA::EditoraCodigo, &TdmA::EditoraNome},
    {"AUTOR", &TdmA::AutorID, &TdmA::AutorCodigo, &TdmA::AutorNome},
    {"ASSUNTO", &TdmA::AssuntoID, &TdmA::AssuntoCodigo, &TdmA::AssuntoNome},
    {"GRUPO", &TdmA::GrupoID, &TdmA::GrupoCodigo, &TdmA::GrupoNome},
};

Field &campo(const RecordSet &rs, const QString &nome)
{
    return rs.fieldByName(nome);
}

// Keys and codes not above 0 mean "none": the field stays empty.
void seAcimaDeZero(Field &f, int valor)
{
    if (valor > 0) {
        f.setValue(valor);
    }
}

void seNaoVazio(Field &f, const QString &valor)
{
    if (!valor.isEmpty()) {
        f.setValue(valor);
    }
}

} // namespace

void TdmA::HerdarUltimos(RecordSet &linha) const
{
    for (const Documento &d : Documentos) {
        const QString p = QString::fromLatin1(d.prefixo);
        if (linha.findField(p + QStringLiteral("_ID"))) {
            seAcimaDeZero(campo(linha, p + QStringLiteral("_ID")), this->*d.id);
            seAcimaDeZero(campo(linha, p + QStringLiteral("_CODIGO")), this->*d.codigo);
            seAcimaDeZero(campo(linha, p + QStringLiteral("_CODIGOF")), this->*d.codigof);
        }
    }
    campo(linha, QStringLiteral("ITEM")).setValue(Item + 1);
    seAcimaDeZero(campo(linha, QStringLiteral("FORNECEDOR_ID")), FornecedorID);
    seAcimaDeZero(campo(linha, QStringLiteral("FORNECEDOR_CODIGO")), FornecedorCodigo);
    seAcimaDeZero(campo(linha, QStringLiteral("FORNECEDOR_CODIGOF")), FornecedorCodigof);
    seNaoVazio(campo(linha, QStringLiteral("FORNECEDOR_NOME")), FornecedorNome);
    for (const Catalogo &c : Catalogos) {
        const QString t = QString::fromLatin1(c.tabela);
        seAcimaDeZero(campo(linha, t + QStringLiteral("_ID")), this->*c.id);
        seAcimaDeZero(campo(linha, t + QStringLiteral("_CODIGO")), this->*c.codigo);
        seNaoVazio(campo(linha, t + QStringLiteral("_NOME")), this->*c.nome);
    }
    campo(linha, QStringLiteral("LANCAMENTO")).setValue(Lancamento.isValid() ? Lancamento : Data);
    campo(linha, QStringLiteral("RECOLHIMENTO")).setValue(Recolhimento.isValid() ? Recolhimento : Data);
    campo(linha, QStringLiteral("DESCONTO")).setValue(QVariant::fromValue(Desconto));
}

void TdmA::LembrarUltimos(const RecordSet &linha)
{
    const auto inteiro = [&linha](const QString &n) { return campo(linha, n).asInteger(); };
    for (const Documento &d : Documentos) {
        const QString p = QString::fromLatin1(d.prefixo);
        if (linha.findField(p + QStringLiteral("_ID"))) {
            this->*d.id = inteiro(p + QStringLiteral("_ID"));
            this->*d.codigo = inteiro(p + QStringLiteral("_CODIGO"));
            this->*d.codigof = inteiro(p + QStringLiteral("_CODIGOF"));
        }
    }
    Item = inteiro(QStringLiteral("ITEM"));
    FornecedorID = inteiro(QStringLiteral("FORNECEDOR_ID"));
    FornecedorCodigo = inteiro(QStringLiteral("FORNECEDOR_CODIGO"));
    FornecedorCodigof = inteiro(QStringLiteral("FORNECEDOR_CODIGOF"));
    FornecedorNome = campo(linha, QStringLiteral("FORNECEDOR_NOME")).asString();
    for (const Catalogo &c : Catalogos) {
        const QString t = QString::fromLatin1(c.tabela);
        this->*c.id = inteiro(t + QStringLiteral("_ID"));
        this->*c.codigo = inteiro(t + QStringLiteral("_CODIGO"));
        this->*c.nome = campo(linha, t + QStringLiteral("_NOME")).asString();
    }
    Lancamento = campo(linha, QStringLiteral("LANCAMENTO")).asDate();
    Recolhimento = campo(linha, QStringLiteral("RECOLHIMENTO")).asDate();
    Desconto = campo(linha, QStringLiteral("DESCONTO")).asCurrency();
}
