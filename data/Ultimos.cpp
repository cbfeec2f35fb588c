#include "data/Ultimos.h"

#include "dataset/Field.h"
#include "dataset/RecordSet.h"

namespace {

// Catalogue references a line inherits: the table prefix and the module's values.
struct Catalogo {
    const char *tabela;
    int Ultimos::*id;
    int Ultimos::*codigo;
    QString Ultimos::*nome;
};

// The document a line belongs to: the line's fields of that prefix and the
// module's values. A line has the fields of one of them.
struct Documento {
    const char *prefixo;
    int Ultimos::*id;
    int Ultimos::*codigo;
    int Ultimos::*codigof;
};

const Documento Documentos[] = {
    {"NOTA", &Ultimos::NotaID, &Ultimos::NotaCodigo, &Ultimos::NotaCodigof},
    {"CE", &Ultimos::CEID, &Ultimos::CECodigo, &Ultimos::CECodigof},
};

const Catalogo Catalogos[] = {
    {"EDITORA", &Ultimos::EditoraID, &Ultimos::EditoraCodigo, &Ultimos::EditoraNome},
    {"AUTOR", &Ultimos::AutorID, &Ultimos::AutorCodigo, &Ultimos::AutorNome},
    {"ASSUNTO", &Ultimos::AssuntoID, &Ultimos::AssuntoCodigo, &Ultimos::AssuntoNome},
    {"GRUPO", &Ultimos::GrupoID, &Ultimos::GrupoCodigo, &Ultimos::GrupoNome},
};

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

void Ultimos::zerar(QDate hoje)
{
    *this = Ultimos();
    m_hoje = hoje;
    Lancamento = hoje;
    Recolhimento = hoje;
}

void Ultimos::herdar(RecordSet &linha) const
{
    for (const Documento &d : Documentos) {
        const QString p = QString::fromLatin1(d.prefixo);
        if (linha.findField(p + QStringLiteral("_ID"))) {
            seAcimaDeZero(linha.fieldByName(p + QStringLiteral("_ID")), this->*d.id);
            seAcimaDeZero(linha.fieldByName(p + QStringLiteral("_CODIGO")), this->*d.codigo);
            seAcimaDeZero(linha.fieldByName(p + QStringLiteral("_CODIGOF")), this->*d.codigof);
        }
    }
    linha.fieldByName(QStringLiteral("ITEM")).setValue(Item + 1);
    seAcimaDeZero(linha.fieldByName(QStringLiteral("FORNECEDOR_ID")), FornecedorID);
    seAcimaDeZero(linha.fieldByName(QStringLiteral("FORNECEDOR_CODIGO")), FornecedorCodigo);
    seAcimaDeZero(linha.fieldByName(QStringLiteral("FORNECEDOR_CODIGOF")), FornecedorCodigof);
    seNaoVazio(linha.fieldByName(QStringLiteral("FORNECEDOR_NOME")), FornecedorNome);
    for (const Catalogo &c : Catalogos) {
        const QString t = QString::fromLatin1(c.tabela);
        seAcimaDeZero(linha.fieldByName(t + QStringLiteral("_ID")), this->*c.id);
        seAcimaDeZero(linha.fieldByName(t + QStringLiteral("_CODIGO")), this->*c.codigo);
        seNaoVazio(linha.fieldByName(t + QStringLiteral("_NOME")), this->*c.nome);
    }
    linha.fieldByName(QStringLiteral("LANCAMENTO")).setValue(Lancamento.isValid() ? Lancamento : m_hoje);
    linha.fieldByName(QStringLiteral("RECOLHIMENTO")).setValue(Recolhimento.isValid() ? Recolhimento : m_hoje);
    linha.fieldByName(QStringLiteral("DESCONTO")).setValue(QVariant::fromValue(Desconto));
}

void Ultimos::lembrar(const RecordSet &linha)
{
    const auto inteiro = [&linha](const QString &n) { return linha.fieldByName(n).asInteger(); };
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
    FornecedorNome = linha.fieldByName(QStringLiteral("FORNECEDOR_NOME")).asString();
    for (const Catalogo &c : Catalogos) {
        const QString t = QString::fromLatin1(c.tabela);
        this->*c.id = inteiro(t + QStringLiteral("_ID"));
        this->*c.codigo = inteiro(t + QStringLiteral("_CODIGO"));
        this->*c.nome = linha.fieldByName(t + QStringLiteral("_NOME")).asString();
    }
    Lancamento = linha.fieldByName(QStringLiteral("LANCAMENTO")).asDate();
    Recolhimento = linha.fieldByName(QStringLiteral("RECOLHIMENTO")).asDate();
    Desconto = linha.fieldByName(QStringLiteral("DESCONTO")).asCurrency();
}
